// The application's configuration, fixed at build time and carried in the executable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.hpp"

namespace tavrena {

struct UpdaterConfig {
  std::string endpoint;  // with {{target}}, {{arch}} and {{current_version}} placeholders
  std::string pubkey;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string main_binary_name;
  std::string description;
  std::vector<platform::WindowConfig> windows;
  // The page's policy directives, in order; script hashes are added when the page is served.
  std::vector<std::string> csp_directives;
  UpdaterConfig updater;

  const platform::WindowConfig* window(std::string_view label) const;
  // The policy text with `script_hashes` appended to script-src.
  std::string csp(const std::vector<std::string_view>& script_hashes) const;
};

// The configuration of this build: version, API origin and updater key come from the build.
AppConfig build_app_config(std::string_view api_origin);

}  // namespace tavrena
