// The restaurant's delivery tariff: where the tariff in force comes from, its fee rule, and
// the restaurant's proposals with their review state. Read only; nothing is computed here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/records.hpp"

#include "base/errors.hpp"

namespace tavrena {

// Only references to these two appear in this header, so declarations are enough and its includers
// need neither the HTTP nor the session header.
class ApiClient;
class SessionSlot;

// Amounts in whole so'm, distances in whole metres.
struct TariffFields {
  // Kept as plain text with no check against known modes.
  std::optional<std::string> mode;
  // Optional, like the other amounts, so that 0 and "no amount" stay apart: a fee of 0 is written
  // as 0, an empty one as null.
  std::optional<std::int64_t> fixed_fee;
  std::optional<std::int64_t> price_per_km;
  std::optional<std::int64_t> free_distance_meters;
  std::optional<std::int64_t> included_distance_meters;
  std::optional<std::int64_t> base_fee;
  std::optional<std::int64_t> min_fee;
  std::optional<std::int64_t> max_fee;
  std::optional<std::int64_t> max_distance_meters;
  bool operator==(const TariffFields&) const = default;
  static constexpr auto fields() {
    using R = TariffFields;
    using records::field;
    // The order of this tuple is the order of the written keys; a member left out of it would be
    // neither read nor written.
    return std::tuple{field("mode", &R::mode),
                      field("fixedFee", &R::fixed_fee),
                      field("pricePerKm", &R::price_per_km),
                      field("freeDistanceMeters", &R::free_distance_meters),
                      field("includedDistanceMeters", &R::included_distance_meters),
                      field("baseFee", &R::base_fee),
                      field("minFee", &R::min_fee),
                      field("maxFee", &R::max_fee),
                      field("maxDistanceMeters", &R::max_distance_meters)};
  }
};

struct TariffProposal {
  std::string id;
  std::string status;
  std::optional<std::string> note;
  std::optional<std::string> decision_note;
  // Both times stay text; nothing here parses or compares them.
  std::string created_at;
  std::optional<std::string> decided_at;
  bool operator==(const TariffProposal&) const = default;
  static constexpr auto fields() {
    using R = TariffProposal;
    using records::field;
    return std::tuple{field("id", &R::id),
                      field("status", &R::status),
                      field("note", &R::note),
                      field("decisionNote", &R::decision_note),
                      field("createdAt", &R::created_at),
                      field("decidedAt", &R::decided_at)};
  }
};

struct TariffState {
  std::optional<std::string> source;
  // An empty `current` is not the same as a TariffFields whose nine fields are all empty: the two
  // compare unequal.
  std::optional<TariffFields> current;
  std::vector<TariffProposal> proposals;
  bool zone_active = false;
  // The order of `proposals` counts: the same two proposals swapped make the states unequal.
  bool operator==(const TariffState&) const = default;
  static constexpr auto fields() {
    using R = TariffState;
    using records::field;
    return std::tuple{field("source", &R::source), field("current", &R::current), field("proposals", &R::proposals),
                      field("zoneActive", &R::zone_active)};
  }
};

// Returns nullopt when the value does not fit the record; settings_tariff passes this function to
// the client to read the answer.
std::optional<TariffState> read_tariff_state(const nlohmann::json& value);
// Every key of the three records, in their fixed order.
nlohmann::ordered_json to_json(const TariffState& t);

// Open to every restaurant role.
Result<TariffState> settings_tariff(ApiClient& api, const SessionSlot& session);

}  // namespace tavrena
