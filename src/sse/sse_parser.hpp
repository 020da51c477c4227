// Server-sent events: bytes to text (UTF-8 split anywhere), text to lines, lines to frames.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/records.hpp"

namespace tavrena::sse {

// Decodes a byte stream as UTF-8 across chunk boundaries: a character split between two
// chunks comes out whole, an invalid sequence becomes U+FFFD.
class Utf8StreamDecoder {
 public:
  std::string feed(std::string_view bytes);

 private:
  std::string pending_;
};

struct Frame {
  std::string event;  // "message" when the frame named none
  std::string data;
};

// Caps that keep a broken or hostile stream from growing memory without end.
inline constexpr std::size_t kMaxLine = 64u << 10;
inline constexpr std::size_t kMaxFrameData = 1u << 20;

class FrameParser {
 public:
  // Appends decoded text and dispatches every complete frame. Answers false when a line or
  // a frame went past its cap; the stream should then be dropped.
  bool feed(std::string_view text, const std::function<void(const Frame&)>& dispatch);
  void reset();

 private:
  std::string buffer_;
  std::vector<std::string> data_lines_;
  std::size_t data_bytes_ = 0;
  std::optional<std::string> event_name_;
};

// The payload of "live:refresh": {type, reason, offer, at}.
struct LiveNudge {
  std::string type;
  std::string reason;
  std::optional<std::string> offer;
  std::string at;
  bool operator==(const LiveNudge&) const = default;
  static constexpr auto fields() {
    using R = LiveNudge;
    using records::field;
    return std::tuple{field("type", &R::type), field("reason", &R::reason), field("offer", &R::offer),
                      field("at", &R::at)};
  }
};
// Reads a frame's data; anything that is not one such JSON object gives the "resync" nudge.
LiveNudge read_nudge(std::string_view data);

}  // namespace tavrena::sse
