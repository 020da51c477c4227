/*
 * Fetches the day's counters and converts them to and from JSON. The GET passes its answer to
 * read_summary_response, which takes the record out of its "summary" envelope.
 */
#include "orders/summary.hpp"

#include "http/api_client.hpp"

namespace tavrena {

namespace {

struct SummaryEnvelope {
  Summary summary;
  static constexpr auto fields() { return std::tuple{records::required("summary", &SummaryEnvelope::summary)}; }
};

}  // namespace

std::optional<Summary> read_summary(const nlohmann::json& value) { return records::read_record<Summary>(value); }

std::optional<Summary> read_summary_response(const nlohmann::json& value) {
  return records::read_carried(value, &SummaryEnvelope::summary);
}

nlohmann::ordered_json to_json(const Summary& s) { return records::write_record(s); }

Result<Summary> get_restaurant_summary(ApiClient& api) {
  auto fetched = api.get_json<Summary>("/api/restaurant/summary", read_summary_response);
  // A failed fetch hands its error on unchanged.
  if (!fetched) return fetched.error();
  return std::move(fetched->value);
}

}  // namespace tavrena
