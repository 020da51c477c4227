#include "restaurant/tariff.hpp"

#include "auth/session.hpp"
#include "base/strict_json.hpp"
#include "http/api_client.hpp"
#include "restaurant/reading.hpp"

namespace tavrena {

namespace {

std::optional<TariffFields> read_fields(const nlohmann::json& value) {
  strict_json::ObjectReader r(value);
  TariffFields f;
  f.mode = r.opt_text("mode");
  f.fixed_fee = r.opt_integer("fixedFee");
  f.price_per_km = r.opt_integer("pricePerKm");
  f.free_distance_meters = r.opt_integer("freeDistanceMeters");
  f.included_distance_meters = r.opt_integer("includedDistanceMeters");
  f.base_fee = r.opt_integer("baseFee");
  f.min_fee = r.opt_integer("minFee");
  f.max_fee = r.opt_integer("maxFee");
  f.max_distance_meters = r.opt_integer("maxDistanceMeters");
  if (!r.ok()) return std::nullopt;
  return f;
}

std::optional<TariffProposal> read_proposal(const nlohmann::json& value) {
  strict_json::ObjectReader r(value);
  TariffProposal p;
  p.id = reading::text_or_empty(r, "id");
  p.status = reading::text_or_empty(r, "status");
  p.note = r.opt_text("note");
  p.decision_note = r.opt_text("decisionNote");
  p.created_at = reading::text_or_empty(r, "createdAt");
  p.decided_at = r.opt_text("decidedAt");
  if (!r.ok()) return std::nullopt;
  return p;
}

nlohmann::ordered_json to_json(const TariffFields& f) {
  using reading::or_null;
  nlohmann::ordered_json out;
  out["mode"] = or_null(f.mode);
  out["fixedFee"] = or_null(f.fixed_fee);
  out["pricePerKm"] = or_null(f.price_per_km);
  out["freeDistanceMeters"] = or_null(f.free_distance_meters);
  out["includedDistanceMeters"] = or_null(f.included_distance_meters);
  out["baseFee"] = or_null(f.base_fee);
  out["minFee"] = or_null(f.min_fee);
  out["maxFee"] = or_null(f.max_fee);
  out["maxDistanceMeters"] = or_null(f.max_distance_meters);
  return out;
}

nlohmann::ordered_json to_json(const TariffProposal& p) {
  using reading::or_null;
  nlohmann::ordered_json out;
  out["id"] = p.id;
  out["status"] = p.status;
  out["note"] = or_null(p.note);
  out["decisionNote"] = or_null(p.decision_note);
  out["createdAt"] = p.created_at;
  out["decidedAt"] = or_null(p.decided_at);
  return out;
}

}  // namespace

std::optional<TariffState> read_tariff_state(const nlohmann::json& value) {
  strict_json::ObjectReader r(value);
  TariffState t;
  t.source = r.opt_text("source");
  if (const auto* current = r.raw("current")) {
    t.current = read_fields(*current);
    if (!t.current) r.fail();
  }
  t.proposals = reading::list_or_empty(r, value, "proposals", read_proposal);
  if (r.has("zoneActive")) t.zone_active = r.boolean("zoneActive");
  if (!r.ok()) return std::nullopt;
  return t;
}

nlohmann::ordered_json to_json(const TariffState& t) {
  using reading::or_null;
  nlohmann::ordered_json out;
  out["source"] = or_null(t.source);
  out["current"] = t.current ? to_json(*t.current) : nlohmann::ordered_json(nullptr);
  auto proposals = nlohmann::ordered_json::array();
  for (const auto& p : t.proposals) proposals.push_back(to_json(p));
  out["proposals"] = std::move(proposals);
  out["zoneActive"] = t.zone_active;
  return out;
}

Result<TariffState> settings_tariff(ApiClient& api, const SessionSlot& session) {
  if (auto id = session_restaurant_id(session); !id) return id.error();
  auto fetched = api.get_json<TariffState>("/api/restaurant/delivery-tariff", read_tariff_state);
  if (!fetched) return fetched.error();
  return std::move(fetched->value);
}

}  // namespace tavrena
