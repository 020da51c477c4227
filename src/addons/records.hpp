// The add-on groups and options of a dish as the platform keeps them: the published
// configuration customers see, at most one proposal under review, and the dish they belong
// to. The same keys travel on the wire, in these records and to the interface.
//
// Every record is read from a JSON object or from a JSON array of its values in the order of
// its fields (values missing at the end take their defaults). A missing required field, null
// where the field takes none, a value of another type or an inexact whole number makes the
// whole answer unreadable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

namespace tavrena::addons {

inline constexpr std::string_view kSingleSelection = "SINGLE";

// The title, the two translations and the three descriptions a group and an option share.
template <class R>
constexpr auto text_fields() {
  using records::field, records::required;
  return std::tuple{field("id", &R::id),
                    required("title", &R::title),
                    field("titleUzCyrl", &R::title_uz_cyrl),
                    field("titleRu", &R::title_ru),
                    field("description", &R::description),
                    field("descriptionUzCyrl", &R::description_uz_cyrl),
                    field("descriptionRu", &R::description_ru)};
}

struct AddOnOption {
  std::optional<std::string> id;
  std::string title;
  std::optional<std::string> title_uz_cyrl;
  std::optional<std::string> title_ru;
  std::optional<std::string> description;
  std::optional<std::string> description_uz_cyrl;
  std::optional<std::string> description_ru;
  std::int64_t price_delta = 0;
  std::optional<std::string> image;
  bool is_default = false;
  std::optional<bool> is_available;
  bool operator==(const AddOnOption&) const = default;
  static constexpr bool kArrayForm = true;
  static constexpr auto fields() {
    using R = AddOnOption;
    using records::field, records::required;
    return std::tuple_cat(text_fields<R>(), std::tuple{required("priceDelta", &R::price_delta),
                                                       field("image", &R::image), field("isDefault", &R::is_default),
                                                       records::omitted_when_absent("isAvailable", &R::is_available)});
  }
};

struct AddOnGroup {
  std::optional<std::string> id;
  std::string title;
  std::optional<std::string> title_uz_cyrl;
  std::optional<std::string> title_ru;
  std::optional<std::string> description;
  std::optional<std::string> description_uz_cyrl;
  std::optional<std::string> description_ru;
  std::string selection_mode = std::string(kSingleSelection);
  bool is_required = false;
  std::int64_t min_selections = 0;
  std::int64_t max_selections = 1;
  std::vector<AddOnOption> options;
  bool operator==(const AddOnGroup&) const = default;
  static constexpr bool kArrayForm = true;
  static constexpr auto fields() {
    using R = AddOnGroup;
    using records::field, records::required;
    return std::tuple_cat(
        text_fields<R>(),
        std::tuple{field("selectionMode", &R::selection_mode), required("isRequired", &R::is_required),
                   field("minSelections", &R::min_selections), field("maxSelections", &R::max_selections),
                   required("options", &R::options)});
  }
};

struct AddOnConfig {
  std::vector<AddOnGroup> groups;
  bool operator==(const AddOnConfig&) const = default;
  static constexpr bool kArrayForm = true;
  static constexpr auto fields() {
    using R = AddOnConfig;
    using records::field, records::required;
    return std::tuple{required("groups", &R::groups)};
  }
};

struct AddOnFood {
  std::string id;
  std::string name;
  std::int64_t price = 0;
  std::optional<std::string> image;
  std::optional<std::string> approval_status;
  bool operator==(const AddOnFood&) const = default;
  static constexpr bool kArrayForm = true;
  static constexpr auto fields() {
    using R = AddOnFood;
    using records::field, records::required;
    return std::tuple{required("id", &R::id), required("name", &R::name), field("price", &R::price),
                      field("image", &R::image), field("approvalStatus", &R::approval_status)};
  }
};

struct AddOnProposal {
  std::string id;
  std::string status;
  AddOnConfig config;
  nlohmann::json diff;  // the platform's summary, kept as it came; null when none
  std::int64_t base_version = 0;
  std::optional<std::string> submitted_at;
  std::optional<std::string> submitted_by_name;
  std::optional<std::string> reviewed_at;
  std::optional<std::string> reviewed_by_name;
  std::optional<std::string> rejection_reason;
  std::optional<std::string> updated_at;
  bool operator==(const AddOnProposal&) const = default;
  static constexpr bool kArrayForm = true;
  static constexpr auto fields() {
    using R = AddOnProposal;
    using records::field, records::required;
    return std::tuple{required("id", &R::id),
                      required("status", &R::status),
                      required("config", &R::config),
                      field("diff", &R::diff),
                      field("baseVersion", &R::base_version),
                      field("submittedAt", &R::submitted_at),
                      field("submittedByName", &R::submitted_by_name),
                      field("reviewedAt", &R::reviewed_at),
                      field("reviewedByName", &R::reviewed_by_name),
                      field("rejectionReason", &R::rejection_reason),
                      field("updatedAt", &R::updated_at)};
  }
};

// The add-on state of one dish.
struct AddOnEditor {
  AddOnFood food;
  std::int64_t version = 0;
  std::vector<AddOnGroup> published;
  std::optional<AddOnProposal> proposal;
  std::optional<std::string> last_approved_at;
  std::optional<std::string> last_approved_by_name;
  bool operator==(const AddOnEditor&) const = default;
  static constexpr bool kArrayForm = true;
  static constexpr auto fields() {
    using R = AddOnEditor;
    using records::field, records::required;
    return std::tuple{required("food", &R::food),
                      required("version", &R::version),
                      required("published", &R::published),
                      field("proposal", &R::proposal),
                      field("lastApprovedAt", &R::last_approved_at),
                      field("lastApprovedByName", &R::last_approved_by_name)};
  }
};

// One option's sale state after a switch.
struct OptionAvailability {
  std::string id;
  bool is_available = false;
  bool operator==(const OptionAvailability&) const = default;
  static constexpr bool kArrayForm = true;
  static constexpr auto fields() {
    using R = OptionAvailability;
    using records::field, records::required;
    return std::tuple{required("id", &R::id), required("isAvailable", &R::is_available)};
  }
};

std::optional<AddOnEditor> read_editor(const nlohmann::json& value);
std::optional<AddOnConfig> read_config(const nlohmann::json& value);
std::optional<AddOnGroup> read_group(const nlohmann::json& value);
std::optional<AddOnOption> read_option(const nlohmann::json& value);
// {option: {id, isAvailable}}
std::optional<OptionAvailability> read_option_answer(const nlohmann::json& value);

// Towards the interface: every field in the order above, none as null, except an option's
// `isAvailable`, which is left out when none.
nlohmann::ordered_json to_json(const AddOnEditor& e);
nlohmann::ordered_json to_json(const AddOnGroup& g);
nlohmann::ordered_json to_json(const AddOnOption& o);
nlohmann::ordered_json to_json(const OptionAvailability& a);

}  // namespace tavrena::addons
