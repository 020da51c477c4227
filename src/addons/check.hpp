// The rules an add-on configuration must keep before it is sent, and the one shape it is sent
// in: one choice per group, the minimum from `isRequired`, tidied texts, no availability.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "addons/records.hpp"
#include "base/errors.hpp"

namespace tavrena::addons {

inline constexpr std::size_t kGroupsMax = 10;
inline constexpr std::size_t kOptionsMax = 20;
inline constexpr std::size_t kTitleMax = 80;
inline constexpr std::size_t kDescriptionMax = 300;
inline constexpr std::int64_t kPriceDeltaMax = 10'000'000;

// `text` tidied (white space collapsed): none when absent or empty after tidying; the error
// "{label} juda uzun (ko'pi bilan {limit} belgi)." when longer than `limit` characters.
Result<std::optional<std::string>> check_translation(const std::optional<std::string>& text, std::string_view label,
                                                     std::size_t limit);

// The normalised configuration, or the first broken rule as an `invalid` error whose message
// names the group or option. With `submit`, every group needs an option.
Result<AddOnConfig> check_config(const AddOnConfig& config, bool submit);

// The body of a save: {baseVersion, config: {groups}, submit}, every object's members in
// ascending byte order, absent texts as null and no option's `isAvailable`.
nlohmann::json save_body(const AddOnConfig& normalised, std::int64_t base_version, bool submit);

}  // namespace tavrena::addons
