// The signed-in user, in memory.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace tavrena {

struct SessionUser {
  std::string id;
  std::string role;
  std::optional<std::string> full_name;
  std::optional<std::string> phone;
  std::optional<std::string> restaurant_id;
  std::string restaurant_role = "MANAGER";
  bool operator==(const SessionUser&) const = default;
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
