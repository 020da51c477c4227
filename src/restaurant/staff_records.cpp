#include "restaurant/staff_records.hpp"

#include <string_view>

#include "base/strict_json.hpp"
#include "restaurant/reading.hpp"

namespace tavrena {

namespace {

std::optional<StaffAccount> read_account(const nlohmann::json& value) {
  strict_json::ObjectReader r(value);
  StaffAccount a;
  a.id = reading::text_or_empty(r, "id");
  a.full_name = reading::text_or_empty(r, "fullName");
  a.login = r.opt_text("login");
  a.phone = r.opt_text("phone");
  a.restaurant_role = reading::text_or_empty(r, "restaurantRole");
  a.status = reading::text_or_empty(r, "status");
  a.created_at = reading::text_or_empty(r, "createdAt");
  a.last_active_at = r.opt_text("lastActiveAt");
  if (r.has("activeSessions")) {
    // Whole and not negative: the reader keeps such a number unsigned.
    const auto* n = r.raw("activeSessions");
    if (n != nullptr && n->is_number_unsigned()) {
      a.active_sessions = n->get<std::uint64_t>();
    } else {
      r.fail();
    }
  }
  if (r.has("isSelf")) a.is_self = r.boolean("isSelf");
  if (!r.ok()) return std::nullopt;
  return a;
}

const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

bool text_or_absent(const nlohmann::json& object, std::string_view key, bool null_allowed) {
  const auto* v = member(object, key);
  if (v == nullptr) return null_allowed;
  return v->is_string() || (null_allowed && v->is_null());
}

std::optional<std::string> given_text(const nlohmann::json& object, std::string_view key) {
  const auto* v = member(object, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

}  // namespace

std::optional<StaffAccount> read_staff_one(const nlohmann::json& value) {
  const auto* account = member(value, "account");
  if (account == nullptr) return std::nullopt;
  return read_account(*account);
}

std::optional<std::vector<StaffAccount>> read_staff_list(const nlohmann::json& value) {
  const auto* staff = member(value, "staff");
  if (staff == nullptr) return std::nullopt;
  return reading::read_list(*staff, read_account);
}

nlohmann::ordered_json to_json(const StaffAccount& a) {
  using reading::or_null;
  nlohmann::ordered_json out;
  out["id"] = a.id;
  out["fullName"] = a.full_name;
  out["login"] = or_null(a.login);
  out["phone"] = or_null(a.phone);
  out["restaurantRole"] = a.restaurant_role;
  out["status"] = a.status;
  out["createdAt"] = a.created_at;
  out["lastActiveAt"] = or_null(a.last_active_at);
  out["activeSessions"] = a.active_sessions;
  out["isSelf"] = a.is_self;
  return out;
}

nlohmann::ordered_json to_json(const std::vector<StaffAccount>& accounts) {
  auto out = nlohmann::ordered_json::array();
  for (const auto& a : accounts) out.push_back(to_json(a));
  return out;
}

bool is_new_staff(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  for (std::string_view key : {"fullName", "login", "password"}) {
    if (!text_or_absent(value, key, false)) return false;
  }
  return text_or_absent(value, "phone", true);
}

NewStaff read_new_staff(const nlohmann::json& value) {
  NewStaff s;
  s.full_name = given_text(value, "fullName").value_or("");
  s.login = given_text(value, "login").value_or("");
  s.password = given_text(value, "password").value_or("");
  s.phone = given_text(value, "phone");
  return s;
}

nlohmann::ordered_json to_body(const NewStaff& s) {
  nlohmann::ordered_json out;
  out["fullName"] = s.full_name;
  out["login"] = s.login;
  out["password"] = s.password;
  out["phone"] = reading::or_null(s.phone);
  return out;
}

bool is_staff_patch(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  for (std::string_view key : {"fullName", "phone", "status", "password"}) {
    if (!text_or_absent(value, key, true)) return false;
  }
  return true;
}

StaffPatch read_staff_patch(const nlohmann::json& value) {
  StaffPatch p;
  p.full_name = given_text(value, "fullName");
  p.phone = given_text(value, "phone");
  p.status = given_text(value, "status");
  p.password = given_text(value, "password");
  return p;
}

nlohmann::ordered_json to_body(const StaffPatch& p) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (p.full_name) out["fullName"] = *p.full_name;
  if (p.phone) out["phone"] = *p.phone;
  if (p.status) out["status"] = *p.status;
  if (p.password) out["password"] = *p.password;
  return out;
}

}  // namespace tavrena
