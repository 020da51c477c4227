// Sign-in, the current user and sign-out: the platform's accounts and the sessions it issued.
//   POST /api/auth/login    {"login","password"} → {"user"} and the session cookie
//   GET  /api/auth/me       → {"user"} of the session
//   POST /api/auth/logout   ends the session (also without one)
// Sign-in also admits the requests to every other area's routes: a route for the signed-in needs
// a valid session, one for the staff an account that works for the restaurant.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "double_core.hpp"

namespace tavrena::testing {

class RestaurantRoutes;

class SessionRoutes {
 public:
  // Adds the routes and the gate to the table; `restaurant` tells who works for it.
  SessionRoutes(RouteTable& routes, const PlatformDoubleOptions& options, const RestaurantRoutes& restaurant);

  void add_account(Account account);  // replaces the account with the same login
  bool remove_account(const std::string& login);
  std::vector<Account> accounts() const;
  // A session for the account as a login would issue it; answers the cookie value.
  std::string issue(const std::string& login);
  void revoke(const std::string& token);
  void revoke_all();
  std::size_t count() const;                                // sessions that are still valid
  std::size_t sessions_of(const std::string& login) const;  // valid sessions of one account
  void end_sessions_of(const std::string& login);
  void set_max_age(std::optional<std::chrono::seconds> max_age);

  // The signed-in account of a request (by its session cookie); without a valid session, the
  // stand-in the options name, if any.
  std::optional<Account> user_of(const HeaderList& headers);

 private:
  struct Session {
    std::string login;
    std::optional<Clock::time_point> expires;
  };

  std::variant<Account, Answer> admit(Access access, const HeaderList& headers);
  Answer login(const Call& call);
  Answer me(const Call& call);
  Answer logout(const Call& call);
  const Account* account_locked(const std::string& login) const;
  std::string issue_locked(const std::string& login);
  std::string set_cookie(const std::string& token) const;

  const RestaurantRoutes& restaurant_;
  const std::optional<Account> signed_out_user_;
  mutable std::mutex mu_;
  std::vector<Account> accounts_;
  std::map<std::string, Session> sessions_;
  std::optional<std::chrono::seconds> max_age_;
};

}  // namespace tavrena::testing
