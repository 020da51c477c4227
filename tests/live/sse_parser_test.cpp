// The live-events stream's parsing: bytes to text, text to frames, frames to nudges.
#include <gtest/gtest.h>

#include "sse/sse_parser.hpp"

namespace tavrena::sse {
namespace {

// A fresh decoder and parser serve each call, so a half-read character, line or frame carries over
// from one chunk to the next but never from one case to another. `ok`, when given, turns false if
// any chunk was refused.
std::vector<Frame> parse(const std::vector<std::string>& chunks, bool* ok = nullptr) {
  Utf8StreamDecoder decoder;
  FrameParser parser;
  std::vector<Frame> frames;
  bool all_ok = true;
  // The feed stands to the left of `&&`, so chunks after a refused one are still fed, while one
  // refusal keeps the result false.
  for (const auto& c : chunks)
    all_ok = parser.feed(decoder.feed(c), [&](const Frame& f) { frames.push_back(f); }) && all_ok;
  if (ok) *ok = all_ok;
  return frames;
}

TEST(SseParser, LinesAndFields) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::pair<std::string, std::string>> frames;  // event, data
  };
  // A blank line is what releases a frame, so `data: no end` gives none. Only one space after the
  // colon is dropped: `data:  x` keeps the other. Comments, `id` and `retry` alone yield nothing,
  // yet a bare `data` or a lone `event` line yields a frame with empty data.
  const std::vector<Case> cases = {
      {{"event: refresh\r\ndata: {}\r\n\r\n"}, {{"refresh", "{}"}}},
      {{"data:x\n\n", "data: x\n\n", "data:  x\n\n"}, {{"message", "x"}, {"message", "x"}, {"message", " x"}}},
      {{"data: a\ndata: b\n\n"}, {{"message", "a\nb"}}},
      {{"event: refresh\n\n"}, {{"refresh", ""}}},
      {{": keep-alive\n", ":\n\n"}, {}},
      {{"id: 7\nretry: 10\n\n"}, {}},
      {{"data\n\n"}, {{"message", ""}}},
      {{"ev", "ent: refr", "esh\nda", "ta: {\"a\":1}\n", "\n"}, {{"refresh", "{\"a\":1}"}}},
      {{"data: lone\rcarriage\n\n"}, {{"message", "lone\rcarriage"}}},
      {{"data: no end"}, {}},
  };
  for (const auto& c : cases) {
    const auto frames = parse(c.chunks);
    // The loop below indexes both lists by the same `i`, so a difference in size has to end the
    // test here.
    ASSERT_EQ(frames.size(), c.frames.size()) << c.chunks[0];
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].event, c.frames[i].first) << c.chunks[0];
      EXPECT_EQ(frames[i].data, c.frames[i].second) << c.chunks[0];
    }
  }
}

// The first character is cut after D1, and the second is spread over three chunks as F0 9F, 98 and
// 80. Decoding each chunk on its own would turn both into replacement characters.
TEST(SseParser, CharacterSplitBetweenChunksArrivesWhole) {
  // "ў" is two bytes; "😀" four.
  const auto frames = parse({"data: \xD1", "\x9E and \xF0\x9F", "\x98", "\x80\n\n"});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].data, "\xD1\x9E and \xF0\x9F\x98\x80");
}

TEST(SseParser, InvalidBytesBecomeReplacementCharacters) {
  // FF can start no character, and C3 needs a continuation byte that `(` is not, so each becomes
  // one replacement character and `(` survives. The literal is split after `\xFF` because the hex
  // escape would otherwise take in the `b`.
  const auto frames =
      parse({"data: a\xFF"
             "b\xC3(\n\n"});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].data,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD(");
}

TEST(SseParser, OversizedLinesAndFramesAreRefused) {
  bool ok = true;
  // No line end ever comes, so the refusal has to happen while the line is still being gathered.
  parse({std::string(kMaxLine + 10, 'x')}, &ok);
  EXPECT_FALSE(ok) << "a line without an end past the cap";
  std::vector<std::string> many;
  // The division rounds down, hence the extra two lines: a cap of 2500 would give four lines, 4000
  // bytes. No blank line ends the frame, so its data keeps adding up. The last call below accepts
  // a line of the same length, so the sum is what is refused here.
  for (std::size_t i = 0; i < kMaxFrameData / 1000 + 2; ++i) many.push_back("data: " + std::string(1000, 'y') + "\n");
  parse(many, &ok);
  EXPECT_FALSE(ok) << "a frame's data past the cap";
  parse({"data: " + std::string(1000, 'z') + "\n\n"}, &ok);
  EXPECT_TRUE(ok);
}

TEST(SseNudge, ReadingFallsBackToResync) {
  struct Case {
    std::string data;
    std::string type, reason, at;
    std::optional<std::string> offer;
  };
  // Absent fields stay empty and unknown ones are ignored, but text that fails as a whole becomes
  // a refresh with reason `resync`. A number as the reason, a repeated key and trailing text all
  // count as such failures.
  const std::vector<Case> cases = {
      {R"({"type":"refresh","reason":"order","offer":null,"at":"2026-12-13T08:00:00Z"})", "refresh", "order",
       "2026-12-13T08:00:00Z", std::nullopt},
      {R"({"type":"refresh","reason":"offer","offer":"off_1","at":"t","extra":5})", "refresh", "offer", "t", "off_1"},
      {R"({"type":"refresh"})", "refresh", "", "", std::nullopt},
      {"", "refresh", "resync", "", std::nullopt},
      {"not json", "refresh", "resync", "", std::nullopt},
      {R"({"type":"refresh","reason":5})", "refresh", "resync", "", std::nullopt},
      {R"({"type":"refresh","type":"refresh"})", "refresh", "resync", "", std::nullopt},
      {R"({"type":"refresh"} x)", "refresh", "resync", "", std::nullopt},
      {R"({"type":"offer","reason":"order"})", "offer", "order", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto n = read_nudge(c.data);
    EXPECT_EQ(n.type, c.type) << c.data;
    EXPECT_EQ(n.reason, c.reason) << c.data;
    EXPECT_EQ(n.at, c.at) << c.data;
    EXPECT_EQ(n.offer, c.offer) << c.data;
  }
  // Writing the nudge back must give the same text, with the keys in the same order and the absent
  // offer as an explicit null.
  const auto j = records::write_record(read_nudge(cases[0].data));
  EXPECT_EQ(j.dump(), R"({"type":"refresh","reason":"order","offer":null,"at":"2026-12-13T08:00:00Z"})");
}

}  // namespace
}  // namespace tavrena::sse
