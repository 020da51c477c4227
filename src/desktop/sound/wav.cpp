/*
 * Reads a WAV sound in memory without copying it. walk_wav locates the format and data chunks, and
 * wav_length and pcm_sound both build on its result. The length counts the data size the file
 * declares, while the samples are cut to the bytes present.
 */
#include "desktop/sound/wav.hpp"

#include <algorithm>
#include <cstring>

namespace tavrena::sound {

namespace {

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t le32(const std::uint8_t* p) {
  // Each byte is widened before its shift, as a top byte of 0x80 or more would otherwise reach the
  // sign bit of an int.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool is_id(const std::uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

}  // namespace

WavChunks walk_wav(std::span<const std::uint8_t> wav) {
  WavChunks out;
  const std::uint64_t size = wav.size();
  std::uint64_t offset = 12;
  while (offset + 8 <= size) {
    const std::uint8_t* head = wav.data() + offset;
    const std::uint64_t chunk_size = le32(head + 4);
    const std::uint64_t body = offset + 8;
    if (!out.format && is_id(head, "fmt ") && chunk_size >= 16 && body + 16 <= size) {
      const std::uint8_t* f = wav.data() + body;
      out.format = WavFormat{le16(f), le16(f + 2), le32(f + 4), le32(f + 8), le16(f + 12), le16(f + 14)};
    } else if (!out.data_size && is_id(head, "data")) {
      out.data_size = static_cast<std::uint32_t>(chunk_size);
      out.data_offset = static_cast<std::size_t>(body);
    }
    // The sums are 64-bit, so a declared size near 4 GiB moves past the end of a smaller buffer
    // and stops the walk instead of wrapping. A 5-byte chunk with its body at 20 leads to 26: 20 +
    // 5 + 1 pad byte.
    offset = body + chunk_size + (chunk_size & 1U);
  }
  return out;
}

std::chrono::milliseconds wav_length(std::span<const std::uint8_t> wav) {
  const WavChunks chunks = walk_wav(wav);
  if (!chunks.format || !chunks.data_size) return kFallbackSoundLength;
  const std::uint64_t frame_bytes =
      (static_cast<std::uint64_t>(chunks.format->bits_per_sample) * chunks.format->channels) / 8;
  const std::uint64_t rate = chunks.format->sample_rate;
  if (frame_bytes == 0 || rate == 0) return kFallbackSoundLength;
  // For 16-bit stereo at 44100 Hz a frame is 4 bytes, so 176400 data bytes give 176400000 / 4 /
  // 44100 = 1000 ms.
  const std::uint64_t ms = static_cast<std::uint64_t>(*chunks.data_size) * 1000 / frame_bytes / rate;
  return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(ms));
}

std::optional<PcmSound> pcm_sound(std::span<const std::uint8_t> wav) {
  if (wav.size() < 12 || !is_id(wav.data(), "RIFF") || !is_id(wav.data() + 8, "WAVE")) return std::nullopt;
  const WavChunks chunks = walk_wav(wav);
  if (!chunks.format || !chunks.data_size) return std::nullopt;
  const WavFormat& f = *chunks.format;
  const unsigned bits = f.bits_per_sample;
  if (f.format != 1 || f.channels == 0 || f.channels > 32 || f.sample_rate == 0) return std::nullopt;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  const std::size_t frame = static_cast<std::size_t>(f.channels) * (bits / 8);
  // Cannot wrap: walk_wav records a data chunk only when its 8 header bytes fit, so the offset is
  // at most the size.
  std::size_t present = wav.size() - chunks.data_offset;
  std::size_t bytes = std::min<std::size_t>(*chunks.data_size, present);
  // 10 bytes of 16-bit stereo keep 8. `frame` is at least 1, since zero channels and other bit
  // depths were refused above.
  bytes -= bytes % frame;
  // The samples are a view into `wav`, whose bytes must outlive them.
  return PcmSound{f, wav.subspan(chunks.data_offset, bytes)};
}

}  // namespace tavrena::sound
