/*
 * Fetches the delivery tariff, with read_tariff_state as the client's reader for the answer, and
 * converts it to and from JSON.
 */
#include "restaurant/tariff.hpp"

#include "auth/session.hpp"
#include "http/api_client.hpp"

namespace tavrena {

std::optional<TariffState> read_tariff_state(const nlohmann::json& value) {
  return records::read_record<TariffState>(value);
}

nlohmann::ordered_json to_json(const TariffState& t) { return records::write_record(t); }

Result<TariffState> settings_tariff(ApiClient& api, const SessionSlot& session) {
  // A session without a restaurant id ends here, before any request is sent.
  if (auto id = session_restaurant_id(session); !id) return id.error();
  auto fetched = api.get_json<TariffState>("/api/restaurant/delivery-tariff", read_tariff_state);
  if (!fetched) return fetched.error();
  return std::move(fetched->value);
}

}  // namespace tavrena
