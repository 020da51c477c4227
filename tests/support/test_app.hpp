// The parts `run` creates, built by the same routine (`build_core`) for tests, and a set-up
// run against a FakeShell and a chosen configuration folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "http/api_client.hpp"
#include "package/app_config.hpp"
#include "desktop/fake_shell.hpp"
#include "app/headless.hpp"
#include "app/setup.hpp"

namespace tavrena::testing {

// An origin where nothing listens: a request sent there fails at once with `network`.
inline constexpr const char* kDeadOrigin = "https://127.0.0.1:1";

// A parsed base URL for `text` (must pass the check in a debug build).
http::BaseUrl parse_base_url(const std::string& text);

// The shared objects of `run` around `base`, with the in-process fakes of the desktop's services.
commands::Parts make_core(const http::BaseUrl& base, bool debug = true,
                          const desktop::Services& services = fake_services());
inline commands::Parts make_core(const std::string& origin = kDeadOrigin) { return make_core(parse_base_url(origin)); }

// The platform API's HTTP client settings exactly as `run` builds them (for a debug build on
// an http loopback origin when `allow_loopback_http`).
http::ClientConfig platform_client_config(bool allow_loopback_http);

// A set-up done: the configuration of this build, a FakeShell, the fakes of the desktop's
// services, and the parts `run` made and set-up registered.
struct TestApp {
  AppConfig config;
  desktop::FakeShell shell;
  desktop::Services services = fake_services();
  commands::Parts parts;
  std::optional<std::string> setup_error;
  template <class T>
  T& part() const {
    return parts.get<T>();
  }
};
std::unique_ptr<TestApp> start_app(const std::optional<std::filesystem::path>& config_dir,
                                   const std::string& origin = kDeadOrigin);

}  // namespace tavrena::testing
