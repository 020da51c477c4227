// The weather service's managed state: its own HTTP client and the cache.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "http/http_client.hpp"

namespace tavrena {

struct WeatherState {
  std::string origin;
  std::chrono::seconds freshness{600};
  std::chrono::seconds min_refresh_age{60};
  std::unique_ptr<http::Client> client;
};

// The weather client: Accept JSON, the program's User-Agent, gzip, 6 s to connect, 10 s in
// all, no redirects, https only. nullptr when it cannot be built.
std::unique_ptr<http::Client> build_weather_client(std::string_view version);
inline constexpr std::string_view kWeatherOrigin = "https://weather.visualcrossing.com";

}  // namespace tavrena
