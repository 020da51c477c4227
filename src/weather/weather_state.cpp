#include "weather/weather_state.hpp"

namespace tavrena {

std::unique_ptr<http::Client> build_weather_client(std::string_view version) {
  http::ClientConfig cfg;
  cfg.default_headers = {{"Accept", "application/json"}};
  cfg.user_agent = http::user_agent(version);
  cfg.connect_timeout = std::chrono::seconds(6);
  cfg.total_timeout = std::chrono::seconds(10);
  cfg.gzip = true;
  return http::Client::build(std::move(cfg));
}

}  // namespace tavrena
