/*
 * Turns an add-on configuration into the form that is sent, or stops at the first broken rule with
 * a message for the user. check_config walks the groups in order and check_group walks the options
 * of each; both levels work on copies, so the caller's configuration stays unchanged even on
 * failure. The titles already seen and the default flag travel down by reference, which is how an
 * item is compared with its earlier neighbours. save_body checks nothing itself and relies on
 * being given what check_config returned.
 */
#include "addons/check.hpp"

#include <set>

#include "base/text.hpp"

namespace tavrena::addons {

namespace {

constexpr std::string_view kMediaPrefix = "/api/media/";

// When count_chars gives no count, the byte length stands in, so a length limit is still applied.
std::size_t chars(const std::string& s) { return text::count_chars(s).value_or(s.size()); }

std::string in_quotes(std::string_view s) {
  std::string quoted;
  quoted.reserve(s.size() + 2);
  quoted += '"';
  quoted += s;
  quoted += '"';
  return quoted;
}

std::string too_long(std::string_view label, std::size_t limit) {
  return std::string(label) + " juda uzun (ko'pi bilan " + std::to_string(limit) + " belgi).";
}

// The five texts beside the title, tidied; the first that is too long is the answer.
template <class T>
std::optional<ApiError> tidy_translations(T& v, const std::string& label) {
  // Pointers to members let one table serve groups and options alike, as both name these fields
  // the same way.
  struct Text {
    std::optional<std::string> T::*field;
    const char* suffix;
    std::size_t limit;
  };
  static constexpr Text kTexts[] = {
      {&T::title_uz_cyrl, ": nomi (kirill)", kTitleMax},
      {&T::title_ru, ": nomi (rus)", kTitleMax},
      {&T::description, ": tavsifi", kDescriptionMax},
      {&T::description_uz_cyrl, ": tavsifi (kirill)", kDescriptionMax},
      {&T::description_ru, ": tavsifi (rus)", kDescriptionMax},
  };
  // On an error the fields earlier in the table have already been replaced in `v`. The callers
  // pass their own copy and drop it then, so a half-tidied record never gets out.
  for (const auto& t : kTexts) {
    auto checked = check_translation(v.*t.field, label + t.suffix, t.limit);
    if (!checked) return checked.error();
    v.*t.field = std::move(*checked);
  }
  return std::nullopt;
}

// The title tidied, or the error naming `label` when it is empty or too long.
Result<std::string> tidy_title(const std::string& title, const std::string& label) {
  // Tidying comes before both tests: a title of spaces alone counts as empty, and the limit
  // applies to the text that will be sent. 80 characters pass, 81 do not.
  std::string tidied = text::collapse_whitespace(title);
  if (tidied.empty()) return invalid_input(label + ": nomi kiritilishi shart.");
  if (chars(tidied) > kTitleMax) return invalid_input(too_long(label + ": nomi", kTitleMax));
  return tidied;
}

// `position` counts from 1 and serves only the messages. `titles_seen` and `default_seen` belong
// to one group and must be carried from option to option; the order of the checks decides which
// error is reported when several rules are broken.
Result<AddOnOption> check_option(const AddOnOption& given, const std::string& group_title, std::size_t position,
                                 std::set<std::string>& titles_seen, bool& default_seen) {
  const std::string label = in_quotes(group_title) + " guruhi, " + std::to_string(position) + "-variant";
  AddOnOption o = given;
  auto title = tidy_title(given.title, label);
  if (!title) return title.error();
  o.title = std::move(*title);
  // Titles are compared in lower case, so "Cola" and "cola" clash, while the option keeps the
  // spelling it was given. insert reports false in `second` when the title was already there.
  if (!titles_seen.insert(text::lower_full(o.title)).second) {
    return invalid_input(in_quotes(group_title) + " guruhida " + in_quotes(o.title) + " ikki marta yozilgan.");
  }
  // Both ends are allowed: 0 and kPriceDeltaMax itself pass.
  if (o.price_delta < 0) return invalid_input(label + ": narx manfiy bo'lishi mumkin emas.");
  if (o.price_delta > kPriceDeltaMax) return invalid_input(label + ": narx juda katta.");
  if (o.is_default) {
    if (default_seen) {
      return invalid_input(in_quotes(group_title) +
                           " guruhida faqat bitta variant oldindan tanlangan bo'lishi mumkin.");
    }
    default_seen = true;
  }
  // An option without an identifier is accepted; one that is present must pass check_id.
  if (o.id) {
    if (auto bad = check_id(*o.id)) return *bad;
  }
  if (auto bad = tidy_translations(o, label)) return *bad;
  // An image outside the media prefix is dropped without an error. A text shorter than the prefix
  // compares as different, so it is dropped too.
  if (o.image && o.image->compare(0, kMediaPrefix.size(), kMediaPrefix) != 0) o.image.reset();
  // Availability is switched on the published option alone, never through a proposal.
  o.is_available.reset();
  return o;
}

Result<AddOnGroup> check_group(const AddOnGroup& given, std::size_t position, bool submit,
                               std::set<std::string>& titles_seen) {
  const std::string label = std::to_string(position) + "-guruh";
  // Tested on the values as given, because both fields are set to fixed values at the end. The
  // given minimum is not tested, since it is replaced there.
  if (given.selection_mode != kSingleSelection || given.max_selections != 1) {
    return invalid_input(label + ": har bir guruhda mijoz faqat bitta variant tanlaydi.");
  }
  AddOnGroup g = given;
  auto title = tidy_title(given.title, label);
  if (!title) return title.error();
  g.title = std::move(*title);
  if (!titles_seen.insert(text::lower_full(g.title)).second) {
    return invalid_input(in_quotes(g.title) + " nomli guruh ikki marta yozilgan.");
  }
  if (g.options.size() > kOptionsMax) {
    return invalid_input(label + ": ko'pi bilan " + std::to_string(kOptionsMax) + " ta variant.");
  }
  // A draft may hold a group that has no options yet; only a submission refuses it.
  if (submit && g.options.empty())
    return invalid_input(in_quotes(g.title) + " guruhiga kamida bitta variant qo'shing.");
  // Fresh for each group, so two groups may both offer an option with the same title and each may
  // have its own default.
  std::set<std::string> option_titles;
  bool default_seen = false;
  for (std::size_t i = 0; i < g.options.size(); ++i) {
    auto option = check_option(given.options[i], g.title, i + 1, option_titles, default_seen);
    if (!option) return option.error();
    g.options[i] = std::move(*option);
  }
  if (g.id) {
    if (auto bad = check_id(*g.id)) return *bad;
  }
  if (auto bad = tidy_translations(g, label)) return *bad;
  g.selection_mode = std::string(kSingleSelection);
  // Derived from `is_required` whatever minimum was given: a required group gets 1 and an optional
  // one 0, against a maximum of 1.
  g.min_selections = g.is_required ? 1 : 0;
  g.max_selections = 1;
  return g;
}

// Takes a group or an option. Absent texts are written as explicit nulls, so each key is present
// in every object.
nlohmann::json texts_json(const auto& v) {
  auto or_null = [](const std::optional<std::string>& t) { return t ? nlohmann::json(*t) : nlohmann::json(nullptr); };
  nlohmann::json o;
  o["id"] = or_null(v.id);
  o["title"] = v.title;
  o["titleUzCyrl"] = or_null(v.title_uz_cyrl);
  o["titleRu"] = or_null(v.title_ru);
  o["description"] = or_null(v.description);
  o["descriptionUzCyrl"] = or_null(v.description_uz_cyrl);
  o["descriptionRu"] = or_null(v.description_ru);
  return o;
}

}  // namespace

Result<std::optional<std::string>> check_translation(const std::optional<std::string>& text, std::string_view label,
                                                     std::size_t limit) {
  if (!text) return std::optional<std::string>();
  std::string tidied = text::collapse_whitespace(*text);
  if (tidied.empty()) return std::optional<std::string>();
  if (chars(tidied) > limit) return invalid_input(too_long(label, limit));
  return std::optional<std::string>(std::move(tidied));
}

// An empty list of groups passes, even with `submit`, since the rule about options applies only to
// groups that exist.
Result<AddOnConfig> check_config(const AddOnConfig& config, bool submit) {
  if (config.groups.size() > kGroupsMax) {
    return invalid_input("Bitta taomga ko'pi bilan " + std::to_string(kGroupsMax) + " ta guruh.");
  }
  AddOnConfig out;
  out.groups.reserve(config.groups.size());
  // Shared by all the groups of the dish, so a repeated title is found wherever the two groups
  // stand in the list.
  std::set<std::string> group_titles;
  for (std::size_t i = 0; i < config.groups.size(); ++i) {
    auto group = check_group(config.groups[i], i + 1, submit, group_titles);
    if (!group) return group.error();
    out.groups.push_back(std::move(*group));
  }
  return out;
}

nlohmann::json save_body(const AddOnConfig& normalised, std::int64_t base_version, bool submit) {
  nlohmann::json groups = nlohmann::json::array();
  for (const auto& g : normalised.groups) {
    nlohmann::json group = texts_json(g);
    group["selectionMode"] = g.selection_mode;
    group["isRequired"] = g.is_required;
    group["minSelections"] = g.min_selections;
    group["maxSelections"] = g.max_selections;
    // Started as an array because a default JSON value is null: a group without options is sent
    // with [].
    nlohmann::json options = nlohmann::json::array();
    for (const auto& o : g.options) {
      nlohmann::json option = texts_json(o);
      option["priceDelta"] = o.price_delta;
      option["image"] = o.image ? nlohmann::json(*o.image) : nlohmann::json(nullptr);
      option["isDefault"] = o.is_default;
      options.push_back(std::move(option));
    }
    group["options"] = std::move(options);
    groups.push_back(std::move(group));
  }
  nlohmann::json body;
  body["baseVersion"] = base_version;
  body["config"] = {{"groups", std::move(groups)}};
  body["submit"] = submit;
  return body;
}

}  // namespace tavrena::addons
