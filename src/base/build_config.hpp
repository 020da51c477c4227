// Values fixed when the program is built (CMake cache variables).
#pragma once

#include <string_view>

namespace tavrena::build {

std::string_view api_base_url();
std::string_view version();
// "<<tavrena-version:" + version() + ">>", kept in the program's file.
std::string_view version_marker();
std::string_view updater_pubkey();
// The weather service's https origin (scheme and host, no path).
std::string_view weather_origin();
bool debug();
// Built as the Debian package: the package manager updates this copy, never the program itself.
bool package_build();

}  // namespace tavrena::build
