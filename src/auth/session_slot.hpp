// The signed-in user, in memory.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "base/records.hpp"

namespace tavrena {

// As the interface receives it; the platform's answer is read by its own rules (read_me_response).
struct SessionUser {
  std::string id;
  std::string role;
  std::string full_name;
  std::optional<std::string> phone;
  std::string restaurant_id;  // empty only until admitted: a signed-in user always has one
  std::string restaurant_role = "MANAGER";
  bool operator==(const SessionUser&) const = default;
  static constexpr auto fields() {
    using R = SessionUser;
    using records::field;
    return std::tuple{field("id", &R::id),
                      field("role", &R::role),
                      field("fullName", &R::full_name),
                      field("phone", &R::phone),
                      field("restaurantId", &R::restaurant_id),
                      field("restaurantRole", &R::restaurant_role)};
  }
};

class SessionSlot {
 public:
  std::optional<SessionUser> get() const {
    std::lock_guard lock(mu_);
    return user_;
  }
  void set(std::optional<SessionUser> user) {
    std::lock_guard lock(mu_);
    user_ = std::move(user);
  }

 private:
  mutable std::mutex mu_;
  std::optional<SessionUser> user_;
};

}  // namespace tavrena
