#include "addons/records.hpp"

#include <array>
#include <string_view>

#include "base/strict_json.hpp"

namespace tavrena::addons {

namespace {

using strict_json::ObjectReader;
using Out = nlohmann::ordered_json;

constexpr std::array<std::string_view, 11> kOptionFields = {
    "id",         "title", "titleUzCyrl", "titleRu",    "description", "descriptionUzCyrl", "descriptionRu",
    "priceDelta", "image", "isDefault",   "isAvailable"};
constexpr std::array<std::string_view, 12> kGroupFields = {"id",
                                                           "title",
                                                           "titleUzCyrl",
                                                           "titleRu",
                                                           "description",
                                                           "descriptionUzCyrl",
                                                           "descriptionRu",
                                                           "selectionMode",
                                                           "isRequired",
                                                           "minSelections",
                                                           "maxSelections",
                                                           "options"};
constexpr std::array<std::string_view, 1> kConfigFields = {"groups"};
constexpr std::array<std::string_view, 5> kFoodFields = {"id", "name", "price", "image", "approvalStatus"};
constexpr std::array<std::string_view, 11> kProposalFields = {
    "id",         "status",         "config",          "diff",     "baseVersion", "submittedAt", "submittedByName",
    "reviewedAt", "reviewedByName", "rejectionReason", "updatedAt"};
constexpr std::array<std::string_view, 6> kEditorFields = {"food",     "version",        "published",
                                                           "proposal", "lastApprovedAt", "lastApprovedByName"};
constexpr std::array<std::string_view, 2> kAvailabilityFields = {"id", "isAvailable"};
constexpr std::array<std::string_view, 1> kOptionAnswerFields = {"option"};

template <class T>
Out or_null(const std::optional<T>& v) {
  return v ? Out(*v) : Out(nullptr);
}

template <class T, class Read>
bool read_each(const nlohmann::json* list, std::vector<T>& out, Read read) {
  if (list == nullptr) return false;
  out.reserve(list->size());
  for (const auto& element : *list) {
    auto record = read(element);
    if (!record) return false;
    out.push_back(std::move(*record));
  }
  return true;
}

template <class T>
Out each_to_json(const std::vector<T>& records) {
  Out out = Out::array();
  for (const auto& r : records) out.push_back(to_json(r));
  return out;
}

// The title, the two translations and the three descriptions a group and an option share.
template <class T>
void read_texts(ObjectReader& r, T& v) {
  v.id = r.opt_text("id");
  v.title = r.text("title");
  v.title_uz_cyrl = r.opt_text("titleUzCyrl");
  v.title_ru = r.opt_text("titleRu");
  v.description = r.opt_text("description");
  v.description_uz_cyrl = r.opt_text("descriptionUzCyrl");
  v.description_ru = r.opt_text("descriptionRu");
}

template <class T>
void write_texts(Out& o, const T& v) {
  o["id"] = or_null(v.id);
  o["title"] = v.title;
  o["titleUzCyrl"] = or_null(v.title_uz_cyrl);
  o["titleRu"] = or_null(v.title_ru);
  o["description"] = or_null(v.description);
  o["descriptionUzCyrl"] = or_null(v.description_uz_cyrl);
  o["descriptionRu"] = or_null(v.description_ru);
}

std::optional<AddOnFood> read_food(const nlohmann::json& value) {
  ObjectReader r(value, kFoodFields);
  AddOnFood f;
  f.id = r.text("id");
  f.name = r.text("name");
  f.price = r.integer_or("price", 0);
  f.image = r.opt_text("image");
  f.approval_status = r.opt_text("approvalStatus");
  if (!r.ok()) return std::nullopt;
  return f;
}

std::optional<AddOnProposal> read_proposal(const nlohmann::json& value) {
  ObjectReader r(value, kProposalFields);
  AddOnProposal p;
  p.id = r.text("id");
  p.status = r.text("status");
  const auto* config = r.raw("config");
  if (config == nullptr) {
    r.fail();
  } else if (auto read = read_config(*config)) {
    p.config = std::move(*read);
  } else {
    r.fail();
  }
  if (const auto* diff = r.raw("diff")) p.diff = *diff;
  p.base_version = r.integer_or("baseVersion", 0);
  p.submitted_at = r.opt_text("submittedAt");
  p.submitted_by_name = r.opt_text("submittedByName");
  p.reviewed_at = r.opt_text("reviewedAt");
  p.reviewed_by_name = r.opt_text("reviewedByName");
  p.rejection_reason = r.opt_text("rejectionReason");
  p.updated_at = r.opt_text("updatedAt");
  if (!r.ok()) return std::nullopt;
  return p;
}

Out to_json(const AddOnFood& f) {
  Out o;
  o["id"] = f.id;
  o["name"] = f.name;
  o["price"] = f.price;
  o["image"] = or_null(f.image);
  o["approvalStatus"] = or_null(f.approval_status);
  return o;
}

Out to_json(const AddOnConfig& c) {
  Out o;
  o["groups"] = each_to_json(c.groups);
  return o;
}

Out to_json(const AddOnProposal& p) {
  Out o;
  o["id"] = p.id;
  o["status"] = p.status;
  o["config"] = to_json(p.config);
  o["diff"] = Out(p.diff);
  o["baseVersion"] = p.base_version;
  o["submittedAt"] = or_null(p.submitted_at);
  o["submittedByName"] = or_null(p.submitted_by_name);
  o["reviewedAt"] = or_null(p.reviewed_at);
  o["reviewedByName"] = or_null(p.reviewed_by_name);
  o["rejectionReason"] = or_null(p.rejection_reason);
  o["updatedAt"] = or_null(p.updated_at);
  return o;
}

}  // namespace

std::optional<AddOnOption> read_option(const nlohmann::json& value) {
  ObjectReader r(value, kOptionFields);
  AddOnOption o;
  read_texts(r, o);
  o.price_delta = r.integer("priceDelta");
  o.image = r.opt_text("image");
  o.is_default = r.boolean_or("isDefault", false);
  o.is_available = r.opt_boolean("isAvailable");
  if (!r.ok()) return std::nullopt;
  return o;
}

std::optional<AddOnGroup> read_group(const nlohmann::json& value) {
  ObjectReader r(value, kGroupFields);
  AddOnGroup g;
  read_texts(r, g);
  g.selection_mode = r.text_or("selectionMode", kSingleSelection);
  g.is_required = r.boolean("isRequired");
  g.min_selections = r.integer_or("minSelections", 0);
  g.max_selections = r.integer_or("maxSelections", 1);
  if (!read_each(r.list("options"), g.options, read_option)) r.fail();
  if (!r.ok()) return std::nullopt;
  return g;
}

std::optional<AddOnConfig> read_config(const nlohmann::json& value) {
  ObjectReader r(value, kConfigFields);
  AddOnConfig c;
  if (!read_each(r.list("groups"), c.groups, read_group)) r.fail();
  if (!r.ok()) return std::nullopt;
  return c;
}

std::optional<AddOnEditor> read_editor(const nlohmann::json& value) {
  ObjectReader r(value, kEditorFields);
  AddOnEditor e;
  if (const auto* food = r.raw("food")) {
    if (auto read = read_food(*food)) {
      e.food = std::move(*read);
    } else {
      r.fail();
    }
  } else {
    r.fail();
  }
  e.version = r.integer("version");
  if (!read_each(r.list("published"), e.published, read_group)) r.fail();
  if (const auto* proposal = r.raw("proposal")) {
    e.proposal = read_proposal(*proposal);
    if (!e.proposal) r.fail();
  }
  e.last_approved_at = r.opt_text("lastApprovedAt");
  e.last_approved_by_name = r.opt_text("lastApprovedByName");
  if (!r.ok()) return std::nullopt;
  return e;
}

std::optional<OptionAvailability> read_option_answer(const nlohmann::json& value) {
  ObjectReader outer(value, kOptionAnswerFields);
  const auto* option = outer.raw("option");
  if (option == nullptr || !outer.ok()) return std::nullopt;
  ObjectReader r(*option, kAvailabilityFields);
  OptionAvailability a;
  a.id = r.text("id");
  a.is_available = r.boolean("isAvailable");
  if (!r.ok()) return std::nullopt;
  return a;
}

Out to_json(const AddOnOption& v) {
  Out o;
  write_texts(o, v);
  o["priceDelta"] = v.price_delta;
  o["image"] = or_null(v.image);
  o["isDefault"] = v.is_default;
  if (v.is_available) o["isAvailable"] = *v.is_available;
  return o;
}

Out to_json(const AddOnGroup& v) {
  Out o;
  write_texts(o, v);
  o["selectionMode"] = v.selection_mode;
  o["isRequired"] = v.is_required;
  o["minSelections"] = v.min_selections;
  o["maxSelections"] = v.max_selections;
  o["options"] = each_to_json(v.options);
  return o;
}

Out to_json(const AddOnEditor& e) {
  Out o;
  o["food"] = to_json(e.food);
  o["version"] = e.version;
  o["published"] = each_to_json(e.published);
  o["proposal"] = e.proposal ? to_json(*e.proposal) : Out(nullptr);
  o["lastApprovedAt"] = or_null(e.last_approved_at);
  o["lastApprovedByName"] = or_null(e.last_approved_by_name);
  return o;
}

Out to_json(const OptionAvailability& a) {
  Out o;
  o["id"] = a.id;
  o["isAvailable"] = a.is_available;
  return o;
}

}  // namespace tavrena::addons
