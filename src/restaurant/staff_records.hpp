// The staff account records: an account as the platform keeps it, the platform's two answer
// envelopes, and the manager's input for a new account or a change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

namespace tavrena {

struct StaffAccount {
  std::string id;
  std::string full_name;
  std::optional<std::string> login;
  std::optional<std::string> phone;
  std::string restaurant_role;  // "MANAGER" or "STAFF" as the platform says; never checked
  std::string status;           // "ACTIVE" or "INACTIVE" as the platform says; never checked
  std::string created_at;
  std::optional<std::string> last_active_at;
  std::uint64_t active_sessions = 0;
  bool is_self = false;
  bool operator==(const StaffAccount&) const = default;
  static constexpr auto fields() {
    using R = StaffAccount;
    using records::field;
    return std::tuple{field("id", &R::id),
                      field("fullName", &R::full_name),
                      field("login", &R::login),
                      field("phone", &R::phone),
                      field("restaurantRole", &R::restaurant_role),
                      field("status", &R::status),
                      field("createdAt", &R::created_at),
                      field("lastActiveAt", &R::last_active_at),
                      field("activeSessions", &R::active_sessions),
                      field("isSelf", &R::is_self)};
  }
};

// {"account": StaffAccount}, the answer to a creation or a change.
std::optional<StaffAccount> read_staff_one(const nlohmann::json& value);
// {"staff": [StaffAccount…]}, the answer to the list.
std::optional<std::vector<StaffAccount>> read_staff_list(const nlohmann::json& value);
// All ten keys in their fixed order.
nlohmann::ordered_json to_json(const StaffAccount& a);
nlohmann::ordered_json to_json(const std::vector<StaffAccount>& accounts);

// A new account. The password is only carried to the request; nothing keeps it.
struct NewStaff {
  std::string full_name;
  std::string login;
  std::string password;
  std::optional<std::string> phone;
  static constexpr auto fields() {
    using R = NewStaff;
    using records::field, records::required;
    return std::tuple{required("fullName", &R::full_name), required("login", &R::login),
                      required("password", &R::password), field("phone", &R::phone)};
  }
};
// The `input` argument: `fullName`, `login`, `password` required texts, `phone` text, null or
// absent; nullopt for anything else.
std::optional<NewStaff> read_new_staff(const nlohmann::json& value);
bool is_new_staff(const nlohmann::json& value);
// The request body: all four keys, `phone` null when there is none.
nlohmann::ordered_json to_body(const NewStaff& s);

// A change of an account: a field that is absent or null is not given.
struct StaffPatch {
  std::optional<std::string> full_name;
  std::optional<std::string> phone;
  std::optional<std::string> status;
  std::optional<std::string> password;
  bool gives_nothing() const { return !full_name && !phone && !status && !password; }
  static constexpr auto fields() {
    using R = StaffPatch;
    using records::field;
    return std::tuple{
        records::omitted_when_absent("fullName", &R::full_name), records::omitted_when_absent("phone", &R::phone),
        records::omitted_when_absent("status", &R::status), records::omitted_when_absent("password", &R::password)};
  }
};
// The `patch` argument: an object whose four fields are each text, null or absent; nullopt for
// anything else.
std::optional<StaffPatch> read_staff_patch(const nlohmann::json& value);
bool is_staff_patch(const nlohmann::json& value);
// The request body: only the given fields, with their values exactly as received.
nlohmann::ordered_json to_body(const StaffPatch& p);

}  // namespace tavrena
