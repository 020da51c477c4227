// The application's configuration, fixed at build time and carried in the executable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/shell.hpp"

namespace tavrena {

struct UpdaterConfig {
  std::string pubkey;  // the key update packages must be signed with
  // The package manager updates this copy (the Debian package's build): it never updates itself.
  bool package_build = false;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<desktop::WindowConfig> windows;
  // The page's policy directives, in order; script hashes are added when the page is served.
  std::vector<std::string> csp_directives;
  UpdaterConfig updater;

  const desktop::WindowConfig* window(std::string_view label) const;
  // The policy text with `script_hashes` appended to script-src.
  std::string csp(const std::vector<std::string_view>& script_hashes) const;
};

// The configuration of this build: version and updater key come from the build.
AppConfig build_app_config();

}  // namespace tavrena
