/*
 * Turns raw stream bytes into records in three stages: the decoder emits whole characters, the
 * frame parser collects lines until a blank one completes a frame, and read_nudge reads a frame's
 * JSON data. Decoder and parser both carry an unfinished tail from one call to the next, so chunks
 * must reach the same pair in order.
 */
#include "sse/sse_parser.hpp"

#include "base/strict_json.hpp"

namespace tavrena::sse {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of a well-formed UTF-8 sequence starting at s[i], 0 when invalid, -1 when more
// bytes are needed to tell.
int sequence_length(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  int len = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    // The narrower second-byte ranges reject overlong forms and surrogates: E0 80 80 fails because
    // 80 is below A0, and ED A0 80 because A0 is above 9F.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (int k = 1; k < len; ++k) {
    // Bytes already here are judged first: E2 28 is invalid at once, while E2 82 has to wait for
    // its third byte.
    if (i + static_cast<std::size_t>(k) >= s.size()) return -1;
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return 0;
  }
  return len;
}
}  // namespace

std::string Utf8StreamDecoder::feed(std::string_view bytes) {
  pending_.append(bytes);
  std::string out;
  out.reserve(pending_.size());
  std::size_t i = 0;
  while (i < pending_.size()) {
    const int len = sequence_length(pending_, i);
    if (len < 0) break;  // wait for the rest of this character
    if (len == 0) {
      out.append(kReplacement);
      // Only one byte is skipped, so a good character after a bad lead survives: E2 28 gives
      // U+FFFD and then "(".
      ++i;
      continue;
    }
    out.append(pending_, i, static_cast<std::size_t>(len));
    i += static_cast<std::size_t>(len);
  }
  pending_.erase(0, i);
  return out;
}

void FrameParser::reset() {
  buffer_.clear();
  data_lines_.clear();
  data_bytes_ = 0;
  event_name_.reset();
}

bool FrameParser::feed(std::string_view text, const std::function<void(const Frame&)>& dispatch) {
  buffer_.append(text);
  std::size_t start = 0;
  for (;;) {
    const auto nl = buffer_.find('\n', start);
    if (nl == std::string::npos) break;
    std::string_view line(buffer_.data() + start, nl - start);
    start = nl + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.size() > kMaxLine) return false;
    if (line.empty()) {
      // A blank line with nothing collected, as after a comment, dispatches nothing; an event name
      // alone does, with empty data.
      if (event_name_ || !data_lines_.empty()) {
        Frame f;
        f.event = event_name_.value_or("message");
        for (std::size_t k = 0; k < data_lines_.size(); ++k) {
          if (k > 0) f.data.push_back('\n');
          f.data += data_lines_[k];
        }
        data_lines_.clear();
        data_bytes_ = 0;
        event_name_.reset();
        dispatch(f);
      }
      continue;
    }
    if (line.front() == ':') continue;
    const auto colon = line.find(':');
    std::string_view field = colon == std::string_view::npos ? line : line.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (field == "data") {
      // The extra one stands for the newline that joins data lines, so empty ones use up the cap
      // too.
      data_bytes_ += value.size() + 1;
      if (data_bytes_ > kMaxFrameData) return false;
      data_lines_.emplace_back(value);
    } else if (field == "event") {
      event_name_ = std::string(value);
    }
  }
  buffer_.erase(0, start);
  // The check in the loop sees only finished lines; without this one, a stream that sends no
  // newline would grow the buffer forever.
  return buffer_.size() <= kMaxLine;
}

LiveNudge read_nudge(std::string_view data) {
  const LiveNudge fallback{"refresh", "resync", std::nullopt, ""};
  auto doc = strict_json::parse(data);
  if (!doc || !doc->is_object()) return fallback;
  LiveNudge n;
  auto text_field = [&](const char* key, std::string& out) {
    auto it = doc->find(key);
    if (it == doc->end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  // A missing key leaves its field empty and is accepted, but null or another type gives the
  // fallback. For offer, null counts as missing.
  if (!text_field("type", n.type) || !text_field("reason", n.reason) || !text_field("at", n.at)) return fallback;
  if (auto it = doc->find("offer"); it != doc->end() && !it->is_null()) {
    if (!it->is_string()) return fallback;
    n.offer = it->get<std::string>();
  }
  return n;
}

}  // namespace tavrena::sse
