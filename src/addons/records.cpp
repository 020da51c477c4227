/*
 * Connects the add-on records to the shared reader and writer. No function here lists fields: the
 * keys, their order and which of them are required come from each record's fields(), so a field
 * added there is both read and written.
 */
#include "addons/records.hpp"

namespace tavrena::addons {

namespace {

// The answer of an option's switch: {"option": {id, isAvailable}}.
struct OptionAnswer {
  OptionAvailability option;
  static constexpr bool kArrayForm = true;
  static constexpr auto fields() { return std::tuple{records::required("option", &OptionAnswer::option)}; }
};

}  // namespace

std::optional<AddOnOption> read_option(const nlohmann::json& value) { return records::read_record<AddOnOption>(value); }

std::optional<AddOnGroup> read_group(const nlohmann::json& value) { return records::read_record<AddOnGroup>(value); }

std::optional<AddOnConfig> read_config(const nlohmann::json& value) { return records::read_record<AddOnConfig>(value); }

std::optional<AddOnEditor> read_editor(const nlohmann::json& value) { return records::read_record<AddOnEditor>(value); }

std::optional<OptionAvailability> read_option_answer(const nlohmann::json& value) {
  // Only the inner record is handed on; the wrapper serves to describe the answer's shape and goes
  // no further.
  return records::read_carried(value, &OptionAnswer::option);
}

nlohmann::ordered_json to_json(const AddOnOption& v) { return records::write_record(v); }
nlohmann::ordered_json to_json(const AddOnGroup& v) { return records::write_record(v); }
nlohmann::ordered_json to_json(const AddOnEditor& e) { return records::write_record(e); }
nlohmann::ordered_json to_json(const OptionAvailability& a) { return records::write_record(a); }

}  // namespace tavrena::addons
