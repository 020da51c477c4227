/*
 * Builds the HTTP client for the weather service and the shared state that owns it. The public
 * factories pass through the same two helpers and differ only in whether plain http to the
 * loopback interface is allowed. A client that could not be built turns into a null state, so
 * callers have one result to check.
 */
#include "weather/weather_state.hpp"

namespace tavrena {

namespace {

std::unique_ptr<http::Client> weather_client(std::string_view version, bool allow_loopback_http) {
  http::ClientConfig cfg;
  cfg.default_headers = {{"Accept", "application/json"}};
  cfg.user_agent = http::user_agent(version);
  cfg.connect_timeout = std::chrono::seconds(6);
  cfg.total_timeout = std::chrono::seconds(10);
  cfg.gzip = true;
  cfg.allow_loopback_http = allow_loopback_http;
  return http::Client::build(std::move(cfg));
}

std::shared_ptr<WeatherState> weather_state(std::string origin, std::unique_ptr<http::Client> client) {
  // Tested before the state is created, so a returned state holds a client.
  if (!client) return nullptr;
  auto state = std::make_shared<WeatherState>();
  state->origin = std::move(origin);
  state->client = std::move(client);
  return state;
}

}  // namespace

nlohmann::ordered_json to_json(const CurrentWeather& w) { return records::write_record(w); }

std::unique_ptr<http::Client> build_weather_client(std::string_view version) { return weather_client(version, false); }

std::shared_ptr<WeatherState> make_weather_state(std::string origin, std::string_view version) {
  return weather_state(std::move(origin), weather_client(version, false));
}

std::shared_ptr<WeatherState> make_weather_state_for_loopback_tests(std::string origin, std::string_view version) {
  return weather_state(std::move(origin), weather_client(version, true));
}

}  // namespace tavrena
