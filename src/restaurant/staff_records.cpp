#include "restaurant/staff_records.hpp"

#include <string_view>

namespace tavrena {

namespace {

// The answers that carry one account or the list.
struct AccountEnvelope {
  StaffAccount account;
  static constexpr auto fields() { return std::tuple{records::required("account", &AccountEnvelope::account)}; }
};

struct StaffEnvelope {
  std::vector<StaffAccount> staff;
  static constexpr auto fields() { return std::tuple{records::required("staff", &StaffEnvelope::staff)}; }
};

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
  return records::read_carried(value, &AccountEnvelope::account);
}

std::optional<std::vector<StaffAccount>> read_staff_list(const nlohmann::json& value) {
  return records::read_carried(value, &StaffEnvelope::staff);
}

nlohmann::ordered_json to_json(const StaffAccount& a) { return records::write_record(a); }

nlohmann::ordered_json to_json(const std::vector<StaffAccount>& accounts) { return records::write_value(accounts); }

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

nlohmann::ordered_json to_body(const NewStaff& s) { return records::write_record(s); }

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

nlohmann::ordered_json to_body(const StaffPatch& p) { return records::write_record(p); }

}  // namespace tavrena
