#include "package/app_config.hpp"

#include "base/build_config.hpp"
#include "base/files.hpp"

namespace tavrena {

const desktop::WindowConfig* AppConfig::window(std::string_view label) const {
  for (const auto& w : windows)
    if (w.label == label) return &w;
  return nullptr;
}

std::string AppConfig::csp(const std::vector<std::string_view>& script_hashes) const {
  std::string out;
  for (const auto& d : csp_directives) {
    if (!out.empty()) out += "; ";
    out += d;
    if (d.rfind("script-src", 0) == 0) {
      for (auto h : script_hashes) {
        out += ' ';
        out += h;
      }
    }
  }
  return out;
}

AppConfig build_app_config() {
  AppConfig c;
  c.product_name = "Tavrena Restaurant";
  c.version = std::string(build::version());
  c.identifier = std::string(files::kAppId);
  desktop::WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  main.title = "Tavrena Restaurant";
  main.width = 1280;
  main.height = 800;
  main.min_width = 1024;
  main.min_height = 660;
  main.centered = true;
  main.light_theme = true;
  main.background_rgba = 0xFAF9FCFF;
  c.windows.push_back(main);
  // The page loads nothing from the network: its assets come from the program itself, and it
  // reaches the platform only through the command bridge, the shell's script message handler,
  // which the policy does not govern. No "ipc:" address is served, so connect-src opens nothing.
  c.csp_directives = {
      "default-src 'self'",     "script-src 'self'",     "style-src 'self' 'unsafe-inline'",
      "img-src 'self' data:",   "font-src 'self' data:", "connect-src ipc:",
      "object-src 'none'",      "base-uri 'self'",       "form-action 'none'",
      "frame-ancestors 'none'",
  };
  c.updater.pubkey = std::string(build::updater_pubkey());
  c.updater.package_build = build::package_build();
  return c;
}

}  // namespace tavrena
