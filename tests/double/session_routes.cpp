/*
 * Keeps accounts and sessions in memory and signs requests in by cookie. A login checks the
 * password, stores a random token with its account's login and sends the token as a cookie; on
 * later requests the gate turns that cookie back into an account and checks it against the route's
 * access level. Sessions refer to accounts by login, so the account is looked up afresh for each
 * request. One non-recursive mutex guards the accounts, the sessions and the maximum age: methods
 * ending in _locked, and set_cookie, expect the caller to hold it, while the public ones that
 * touch this state take it themselves.
 */
#include "session_routes.hpp"

#include <algorithm>
#include <stdexcept>

#include "http_text.hpp"
#include "restaurant_routes.hpp"

namespace tavrena::testing {

Json Account::user_record() const {
  Json user = {
      {"id", id},
      {"role", role},
      {"fullName", full_name},
      {"phone", phone ? Json(*phone) : Json(nullptr)},
      {"restaurantId", restaurant_id ? Json(*restaurant_id) : Json(nullptr)},
      {"restaurantRole", restaurant_role ? Json(*restaurant_role) : Json(nullptr)},
  };
  // The extra fields go in last, so a key such as "phone" there replaces the value set above.
  // Anything but an object is ignored.
  if (extra.is_object()) {
    for (const auto& [key, value] : extra.items()) user[key] = value;
  }
  return user;
}

SessionRoutes::SessionRoutes(RouteTable& routes, const PlatformDoubleOptions& options,
                             const RestaurantRoutes& restaurant)
    : restaurant_(restaurant), signed_out_user_(options.signed_out_user), max_age_(options.session_max_age) {
  // The gate and the handlers capture this, so the object must stay where it is for as long as the
  // table can call them.
  routes.set_gate([this](Access access, const HeaderList& headers) { return admit(access, headers); });
  routes.add("POST", "/api/auth/login", Access::Anyone, [this](const Call& c) { return login(c); });
  routes.add("GET", "/api/auth/me", Access::SignedIn, [this](const Call& c) { return me(c); });
  routes.add("POST", "/api/auth/logout", Access::Anyone, [this](const Call& c) { return logout(c); });
}

void SessionRoutes::add_account(Account account) {
  std::lock_guard lock(mu_);
  // Erasing first keeps logins unique. Sessions are left alone, so those of a replaced account go
  // on with the new record.
  std::erase_if(accounts_, [&](const Account& a) { return a.login == account.login; });
  accounts_.push_back(std::move(account));
}

bool SessionRoutes::remove_account(const std::string& login) {
  std::lock_guard lock(mu_);
  return std::erase_if(accounts_, [&](const Account& a) { return a.login == login; }) > 0;
}

std::vector<Account> SessionRoutes::accounts() const {
  std::lock_guard lock(mu_);
  return accounts_;
}

std::string SessionRoutes::issue(const std::string& login) {
  std::lock_guard lock(mu_);
  if (!account_locked(login)) throw std::invalid_argument("no account " + login);
  return issue_locked(login);
}

void SessionRoutes::revoke(const std::string& token) {
  std::lock_guard lock(mu_);
  sessions_.erase(token);
}

void SessionRoutes::revoke_all() {
  std::lock_guard lock(mu_);
  sessions_.clear();
}

std::size_t SessionRoutes::count() const {
  std::lock_guard lock(mu_);
  const auto now = Clock::now();
  return static_cast<std::size_t>(std::count_if(sessions_.begin(), sessions_.end(), [&](const auto& entry) {
    // A session without an expiry counts for good. One that expires exactly now no longer counts,
    // the same boundary user_of uses.
    return !entry.second.expires || *entry.second.expires > now;
  }));
}

std::size_t SessionRoutes::sessions_of(const std::string& login) const {
  std::lock_guard lock(mu_);
  const auto now = Clock::now();
  return static_cast<std::size_t>(std::count_if(sessions_.begin(), sessions_.end(), [&](const auto& entry) {
    return entry.second.login == login && (!entry.second.expires || *entry.second.expires > now);
  }));
}

void SessionRoutes::end_sessions_of(const std::string& login) {
  std::lock_guard lock(mu_);
  std::erase_if(sessions_, [&](const auto& entry) { return entry.second.login == login; });
}

void SessionRoutes::set_max_age(std::optional<std::chrono::seconds> max_age) {
  std::lock_guard lock(mu_);
  // Only sessions issued from now on get the new age; those already stored keep the expiry they
  // were given.
  max_age_ = max_age;
}

std::optional<Account> SessionRoutes::user_of(const HeaderList& headers) {
  if (auto token = cookie_from(headers, kSessionCookie)) {
    std::lock_guard lock(mu_);
    auto it = sessions_.find(*token);
    // An expired session is deleted when its cookie is next presented; nothing else here sweeps
    // them out. With an age of 60 seconds, a session is refused from the 60th second on.
    if (it != sessions_.end() && it->second.expires && *it->second.expires <= Clock::now()) {
      sessions_.erase(it);
    } else if (it != sessions_.end()) {
      // Returns a copy, since the pointer is only good under the lock. A session whose account was
      // removed falls through to the signed-out user.
      if (const Account* account = account_locked(it->second.login)) return *account;
    }
  }
  return signed_out_user_;
}

std::variant<Account, Answer> SessionRoutes::admit(Access access, const HeaderList& headers) {
  auto user = user_of(headers);
  if (!user) return unauthorized();
  // Only staff routes ask the restaurant; for other levels, having a user is enough. No user gives
  // unauthorized, the wrong user forbidden.
  if (access == Access::Staff && !restaurant_.serves(*user)) return forbidden();
  return *user;
}

const Account* SessionRoutes::account_locked(const std::string& login) const {
  for (const auto& account : accounts_) {
    if (account.login == login) return &account;
  }
  return nullptr;
}

std::string SessionRoutes::issue_locked(const std::string& login) {
  auto token = random_token();
  Session session{login, std::nullopt};
  if (max_age_) session.expires = Clock::now() + *max_age_;
  sessions_[token] = session;
  return token;
}

std::string SessionRoutes::set_cookie(const std::string& token) const {
  std::string cookie = std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly";
  if (max_age_) cookie += "; Max-Age=" + std::to_string(max_age_->count());
  return cookie;
}

Answer SessionRoutes::login(const Call& call) {
  auto request = Json::parse(call.body, nullptr, false);
  // Parsing is told not to throw, so broken JSON arrives here as a discarded value. The type
  // checks must precede the get calls below, which throw on a non-string.
  if (request.is_discarded() || !request.is_object() || !request.contains("login") || !request.contains("password") ||
      !request["login"].is_string() || !request["password"].is_string()) {
    return bad_request("Login va parolni kiriting.");
  }
  const auto login = request["login"].get<std::string>();
  const auto password = request["password"].get<std::string>();
  std::lock_guard lock(mu_);
  const Account* account = account_locked(login);
  // An unknown login and a wrong password get the same answer.
  if (!account || account->password != password) {
    return error_answer(401, "Login yoki parol noto'g'ri.", "INVALID_CREDENTIALS");
  }
  auto answer = json_answer(200, Json{{"user", account->user_record()}});
  answer.headers.emplace_back("Set-Cookie", set_cookie(issue_locked(login)));
  return answer;
}

// Dereferences call.user unchecked, which relies on the route being registered as SignedIn.
Answer SessionRoutes::me(const Call& call) { return json_answer(200, Json{{"user", call.user->user_record()}}); }

Answer SessionRoutes::logout(const Call& call) {
  // revoke takes the mutex itself, so this handler must not hold it. An unknown token erases
  // nothing and the answer is still 200.
  if (auto token = cookie_from(call.headers, kSessionCookie)) revoke(*token);
  auto answer = json_answer(200, Json{{"ok", true}});
  // The same name and path as at login, with Max-Age=0, make the client drop its cookie.
  answer.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=; Path=/; HttpOnly; Max-Age=0");
  return answer;
}

}  // namespace tavrena::testing
