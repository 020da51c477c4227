// The embedded ring sound and the WAV chunk walk.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "ring_test_support.hpp"
#include "ring/ring_sound.hpp"
#include "desktop/sound/wav.hpp"
#include "test_paths.hpp"

namespace tavrena {
namespace {

using namespace ring_test;

// Reads a little-endian number, low byte first: the bytes 0x44 0xAC give 0xAC44, which is 44100.
// Nothing checks the range, so the caller must know that at + 1 lies inside the span.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// Each byte is widened to unsigned before its shift. As a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// Chunk names are four bytes without a terminating zero, so the length is given explicitly.
std::string text(std::span<const std::uint8_t> b, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

// The sizes depend on each other. The RIFF size leaves out its own 8 bytes: 659464 - 8 = 659456.
// That is 4 for "WAVE", 24 for the fmt chunk, 8 for the data header and 659420 of samples. The
// byte rate is 44100 frames of 4 bytes, 176400.
TEST(RingSound, HeaderFieldsAndLength) {
  const auto wav = sound::ring_sound();
  ASSERT_EQ(wav.size(), 659464U);
  EXPECT_EQ(text(wav, 0), "RIFF");
  EXPECT_EQ(u32(wav, 4), 659456U);
  EXPECT_EQ(text(wav, 8), "WAVE");
  EXPECT_EQ(text(wav, 12), "fmt ");
  EXPECT_EQ(u32(wav, 16), 16U);
  EXPECT_EQ(u16(wav, 20), 1U) << "PCM";
  EXPECT_EQ(u16(wav, 22), 2U) << "channels";
  EXPECT_EQ(u32(wav, 24), 44100U) << "sample rate";
  EXPECT_EQ(u32(wav, 28), 176400U) << "bytes per second";
  EXPECT_EQ(u16(wav, 32), 4U) << "block alignment";
  EXPECT_EQ(u16(wav, 34), 16U) << "bits per sample";
  EXPECT_EQ(text(wav, 36), "data");
  EXPECT_EQ(u32(wav, 40), 659420U);
  EXPECT_EQ(sound::wav_length(wav), std::chrono::milliseconds(3738));
}

// The samples begin at 44: 12 bytes of RIFF header, 8 + 16 for the fmt chunk and 8 for the data
// chunk's header. The sample data divides evenly into 4-byte frames, so pcm_sound keeps all of it.
TEST(RingSound, WalkFindsTheFormatAndTheSamples) {
  const auto chunks = sound::walk_wav(sound::ring_sound());
  ASSERT_TRUE(chunks.format);
  EXPECT_EQ(chunks.format->format, 1U);
  EXPECT_EQ(chunks.format->channels, 2U);
  EXPECT_EQ(chunks.format->sample_rate, 44100U);
  EXPECT_EQ(chunks.format->byte_rate, 176400U);
  EXPECT_EQ(chunks.format->block_align, 4U);
  EXPECT_EQ(chunks.format->bits_per_sample, 16U);
  ASSERT_TRUE(chunks.data_size);
  EXPECT_EQ(*chunks.data_size, 659420U);
  EXPECT_EQ(chunks.data_offset, 44U);
  const auto pcm = sound::pcm_sound(sound::ring_sound());
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->samples.size(), 659420U);
}

TEST(RingSound, EmbeddedBytesAreTheAssetFile) {
  std::ifstream in(std::string(test_paths::source_dir()) + "/assets/ring.wav", std::ios::binary);
  ASSERT_TRUE(in) << "assets/ring.wav";
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto wav = sound::ring_sound();
  // The sizes must match before the comparison, since std::equal reads as many bytes from the
  // embedded sound as the file has.
  ASSERT_EQ(file.size(), wav.size());
  EXPECT_TRUE(std::equal(file.begin(), file.end(), wav.begin()));
}

// A chime with a pause: audible, not clipped, and silent for its last second so that plays
// back to back are heard as separate rings.
TEST(RingSound, ChimeThenPause) {
  const auto pcm = sound::pcm_sound(sound::ring_sound());
  ASSERT_TRUE(pcm);
  const auto s = pcm->samples;
  // Counts the samples of both channels, two bytes each: 659420 bytes are 329710 samples.
  const std::size_t samples = s.size() / 2;
  auto sample = [&](std::size_t i) { return static_cast<std::int16_t>(u16(s, i * 2)); };
  int peak = 0;
  // The sign is dropped after widening to int, so a sample of -32768 counts as 32768 and fails the
  // clipping check below.
  for (std::size_t i = 0; i < samples; ++i) peak = std::max(peak, std::abs(static_cast<int>(sample(i))));
  EXPECT_GT(peak, 8000) << "audible";
  EXPECT_LT(peak, 32767) << "not clipped";
  // One second is 44100 frames of two channels, 88200 samples, so the silence has to begin at
  // sample 241510 at the latest. The subtraction is unsigned and needs a sound of at least a
  // second.
  const std::size_t last_second = samples - 44100 * 2;
  for (std::size_t i = last_second; i < samples; ++i) ASSERT_EQ(sample(i), 0) << "sample " << i;
  EXPECT_EQ(sample(0), 0) << "starts from silence, without a click";
}

struct LengthCase {
  const char* name;
  std::vector<std::uint8_t> wav;
  long long ms;
};

// The length is data size * 1000 / byte rate, rounded down: 176399 bytes at 176400 per second give
// 999 ms. Where the format or the data cannot be found or used, the answer is 3738, the ring
// sound's own length. An odd chunk is followed by a pad byte, so a LIST of 3 bytes moves the walk
// by 4; without that byte the walk lands one byte late and misses "data". The largest data size
// needs a product wider than 32 bits.
TEST(RingWav, LengthFromTheChunks) {
  const std::vector<std::uint8_t> fmt16 = fmt_body(1, 2, 44100, 16);
  const std::vector<LengthCase> cases = {
      {"the ring sound's layout", header_only_wav(659420), 3738},
      {"mono 8-bit 8 kHz, one second",
       riff({{"fmt ", fmt_body(1, 1, 8000, 8)}, {"data", std::vector<std::uint8_t>(8000)}}), 1000},
      {"rounds down", riff({{"fmt ", fmt16}, {"data", std::vector<std::uint8_t>(4)}}), 0},
      {"just under a second", header_only_wav(176399), 999},
      {"no fmt chunk", riff({{"data", std::vector<std::uint8_t>(400)}}), 3738},
      {"no data chunk", riff({{"fmt ", fmt16}}), 3738},
      {"fmt chunk too short", riff({{"fmt ", fmt_body(1, 2, 44100, 16, 14)}, {"data", {}, 176400}}), 3738},
      {"longer fmt chunk (18 bytes)", riff({{"fmt ", fmt_body(1, 2, 44100, 16, 18)}, {"data", {}, 176400}}), 1000},
      {"odd chunk with its pad byte before the data",
       riff({{"fmt ", fmt16}, {"LIST", {1, 2, 3}}, {"data", {}, 176400}}), 1000},
      {"odd chunk without a pad byte hides the data",
       riff({{"fmt ", fmt16}, {"LIST", {1, 2, 3}, std::nullopt, false}, {"data", {}, 176400}}), 3738},
      {"a data chunk claiming more than is present hides the fmt chunk after it",
       riff({{"data", {}, 352800}, {"fmt ", fmt16}}), 3738},
      {"zero channels", riff({{"fmt ", fmt_body(1, 0, 44100, 16)}, {"data", {}, 176400}}), 3738},
      {"zero rate", riff({{"fmt ", fmt_body(1, 2, 0, 16)}, {"data", {}, 176400}}), 3738},
      {"largest data size", header_only_wav(0xFFFFFFFFU), 24347887},
      {"too short for a chunk",
       std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't'}, 3738},
      {"empty", {}, 3738},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sound::wav_length(c.wav).count(), c.ms) << c.name;
  }
}

TEST(RingWav, FormatAfterTheData) {
  // The chunk walk goes on past the data chunk; the order of the two does not matter.
  const auto wav = riff({{"data", std::vector<std::uint8_t>(40)}, {"fmt ", fmt_body(1, 1, 10, 16)}});
  // Mono, 10 frames per second and 2 bytes a frame make 20 bytes per second, so 40 bytes last two
  // seconds.
  EXPECT_EQ(sound::wav_length(wav).count(), 2000);
}

TEST(RingWav, ChunkHeaderCutOffEndsTheWalk) {
  auto wav = riff({{"fmt ", fmt_body(1, 2, 44100, 16)}, {"data", {}, 176400}});
  // Seven stray bytes: too few for another chunk header.
  wav.insert(wav.end(), {'d', 'a', 't', 'a', 1, 2, 3});
  EXPECT_EQ(sound::wav_length(wav).count(), 1000);
}

TEST(RingWav, PcmSamplesAreLimitedToWhatIsPresent) {
  // Declares 1,000 bytes and holds 10: two whole frames of 16-bit stereo (8 bytes).
  const auto wav = riff({{"data", std::vector<std::uint8_t>(10), 1000}});
  EXPECT_FALSE(sound::pcm_sound(wav)) << "no format";
  const auto ok = riff({{"fmt ", fmt_body(1, 2, 44100, 16)}, {"data", std::vector<std::uint8_t>(10), 1000}});
  const auto pcm = sound::pcm_sound(ok);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->samples.size(), 8U);
}

// Unlike wav_length, which falls back to a fixed length, pcm_sound gives nothing at all for a
// sound it cannot describe.
TEST(RingWav, PcmRefusesWhatCannotBePlayed) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> wav;
  };
  // Plenty of data for every case, so that a refusal comes from the format or the header and not
  // from missing samples.
  const std::vector<std::uint8_t> data(400);
  std::vector<Case> cases = {
      {"float samples", riff({{"fmt ", fmt_body(3, 2, 44100, 32)}, {"data", data}})},
      {"12 bits", riff({{"fmt ", fmt_body(1, 2, 44100, 12)}, {"data", data}})},
      {"no channels", riff({{"fmt ", fmt_body(1, 0, 44100, 16)}, {"data", data}})},
      {"rate 0", riff({{"fmt ", fmt_body(1, 2, 0, 16)}, {"data", data}})},
  };
  auto not_riff = riff({{"fmt ", fmt_body(1, 2, 44100, 16)}, {"data", data}});
  // Byte 0 begins the "RIFF" name and byte 8 the "WAVE" name. The chunks behind them stay valid,
  // so the changed letter alone is the reason for the refusal.
  not_riff[0] = 'X';
  cases.push_back({"not RIFF", not_riff});
  auto not_wave = riff({{"fmt ", fmt_body(1, 2, 44100, 16)}, {"data", data}});
  not_wave[8] = 'X';
  cases.push_back({"not WAVE", not_wave});
  for (const auto& c : cases) EXPECT_FALSE(sound::pcm_sound(c.wav)) << c.name;
}

}  // namespace
}  // namespace tavrena
