/*
 * Converts staff JSON to records and back, driven by the fields() table each record type declares.
 * Answers arrive wrapped under one key, so their readers go through an envelope struct and hand
 * back only its content; the manager's input is read directly as a record. Readers return nullopt
 * when the value does not fit.
 */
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

}  // namespace

std::optional<StaffAccount> read_staff_one(const nlohmann::json& value) {
  return records::read_carried(value, &AccountEnvelope::account);
}

std::optional<std::vector<StaffAccount>> read_staff_list(const nlohmann::json& value) {
  return records::read_carried(value, &StaffEnvelope::staff);
}

nlohmann::ordered_json to_json(const StaffAccount& a) { return records::write_record(a); }

nlohmann::ordered_json to_json(const std::vector<StaffAccount>& accounts) { return records::write_value(accounts); }

std::optional<NewStaff> read_new_staff(const nlohmann::json& value) { return records::read_record<NewStaff>(value); }

// Runs the full reader and drops the record, so the test and the reader cannot disagree.
bool is_new_staff(const nlohmann::json& value) { return read_new_staff(value).has_value(); }

nlohmann::ordered_json to_body(const NewStaff& s) { return records::write_record(s); }

std::optional<StaffPatch> read_staff_patch(const nlohmann::json& value) {
  return records::read_record<StaffPatch>(value);
}

bool is_staff_patch(const nlohmann::json& value) { return read_staff_patch(value).has_value(); }

nlohmann::ordered_json to_body(const StaffPatch& p) { return records::write_record(p); }

}  // namespace tavrena
