// The interface carried inside the executable: its files (the page, the script bundle and the
// files of the screens it reads later, the style sheet, the fonts, the logo), each one Brotli
// stream looked up by exact key, and the policy hashes of the scripts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrena::assets {

struct Asset {
  std::string_view key;         // "/index.html", "/assets/index-XXXXXXXX.js", ...
  std::string_view compressed;  // one Brotli stream
};

// Generated at build time from the interface's build output.
std::span<const Asset> table();
// Script hashes that hold for every page ("'sha256-…'").
std::span<const std::string_view> global_script_hashes();
// Script hashes of one page's own inline code (none for our page).
std::vector<std::string_view> page_script_hashes(std::string_view page_key);

const Asset* find(std::string_view key);
std::optional<std::string> decompress(const Asset& asset);
std::string_view content_type(std::string_view key);

// What the page's origin answers for a request path: "" and "/" mean the page, and a path
// that names no asset is answered with the page as well.
struct Served {
  const Asset* asset = nullptr;
  bool is_page = false;
};
Served resolve(std::string_view path);

// The logo the interface carries, as PNG bytes (the window's icon).
std::optional<std::string> icon_png();

}  // namespace tavrena::assets
