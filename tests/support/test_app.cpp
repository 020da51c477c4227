/*
 * Builds the application's parts for tests and turns failures of the building steps into
 * exceptions, so a test stops at the cause. Origin text is parsed first, the core is built around
 * it, and start_app then runs set-up on that core.
 */
#include "test_app.hpp"

#include <stdexcept>
#include <variant>

#include "http/base_url.hpp"
#include "base/build_config.hpp"

namespace tavrena::testing {

http::BaseUrl parse_base_url(const std::string& text) {
  auto checked = http::check_base_url(text, true);
  if (const auto* url = std::get_if<http::BaseUrl>(&checked)) return *url;
  throw std::invalid_argument("test base URL refused: " + text);
}

commands::Parts make_core(const http::BaseUrl& base, bool debug, const desktop::Services& services) {
  auto core = build_core(base, debug, build::version(), services);
  if (!core) throw std::runtime_error("the platform HTTP client cannot be built");
  return std::move(*core);
}

http::ClientConfig platform_client_config(bool allow_loopback_http) {
  // Both origins use port 1 on loopback; only the scheme differs, because the settings are read
  // and no request is sent.
  const auto origin = allow_loopback_http ? std::string("http://127.0.0.1:1") : std::string(kDeadOrigin);
  const commands::Parts core = make_core(parse_base_url(origin), /*debug=*/true);
  return core.get<ApiClient>().http().config();
}

std::unique_ptr<TestApp> start_app(const std::optional<std::filesystem::path>& config_dir, const std::string& origin) {
  auto app = std::make_unique<TestApp>();
  app->config = build_app_config();
  app->parts = make_core(parse_base_url(origin), /*debug=*/true, app->services);
  // A set-up failure is stored, not thrown, so tests can examine it.
  app->setup_error = setup(app->config, app->shell, app->parts, app->services, config_dir);
  return app;
}

}  // namespace tavrena::testing
