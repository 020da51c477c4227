/*
 * Finds the interface's files in the built-in table, decides which one answers a request path and
 * unpacks it. Nothing unpacked is kept here, so each decompress call does the whole work again.
 */
#include "package/embedded_assets.hpp"

#include <brotli/decode.h>

namespace tavrena::assets {

namespace {
constexpr std::string_view kPage = "/index.html";

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
}  // namespace

const Asset* find(std::string_view key) {
  for (const auto& a : table())
    if (a.key == key) return &a;
  return nullptr;
}

std::optional<std::string> decompress(const Asset& asset) {
  BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (st == nullptr) return std::nullopt;
  std::string out;
  size_t avail_in = asset.compressed.size();
  const auto* next_in = reinterpret_cast<const uint8_t*>(asset.compressed.data());
  BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    // With no output room offered, the decoder holds its output in its own buffer, and the calls
    // below take it from there chunk by chunk.
    size_t avail_out = 0;
    r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, nullptr, nullptr);
    size_t size = 0;
    const uint8_t* chunk = BrotliDecoderTakeOutput(st, &size);
    while (size > 0) {
      out.append(reinterpret_cast<const char*>(chunk), size);
      chunk = BrotliDecoderTakeOutput(st, &size);
    }
  }
  BrotliDecoderDestroyInstance(st);
  // A stream cut short leaves the decoder asking for more input, which ends the loop and gives
  // nullopt, not a partial file.
  if (r != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

std::string_view content_type(std::string_view key) {
  if (ends_with(key, ".html")) return "text/html";
  if (ends_with(key, ".js")) return "text/javascript";
  if (ends_with(key, ".css")) return "text/css";
  if (ends_with(key, ".png")) return "image/png";
  if (ends_with(key, ".woff2")) return "font/woff2";
  return "application/octet-stream";
}

Served resolve(std::string_view path) {
  if (path.empty() || path == "/") path = kPage;
  // The page's own key is passed over here, so "/index.html" is also answered with is_page set,
  // just as "/" is.
  if (const Asset* a = find(path); a != nullptr && path != kPage) return {a, false};
  return {find(kPage), true};
}

std::vector<std::string_view> page_script_hashes(std::string_view /*page_key*/) { return {}; }

std::optional<std::string> icon_png() {
  for (const auto& asset : table()) {
    if (asset.key.find("/tavrena-icon-") != std::string_view::npos) return decompress(asset);
  }
  return std::nullopt;
}

}  // namespace tavrena::assets
