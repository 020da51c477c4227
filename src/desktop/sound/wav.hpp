// WAV sounds held in memory: the RIFF chunk walk that finds their format, samples and length.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavrena::sound {

// What the "fmt " chunk says (its first 16 bytes).
struct WavFormat {
  std::uint16_t format = 0;  // 1: PCM
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t byte_rate = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits_per_sample = 0;
};

// The chunks the walk found: the first "fmt " chunk of at least 16 bytes and the first
// "data" chunk, whose size is the one it declares (the bytes present may be fewer).
struct WavChunks {
  std::optional<WavFormat> format;
  std::optional<std::uint32_t> data_size;
  std::size_t data_offset = 0;
};

// Walks the chunks from byte 12 (after "RIFF", the size and "WAVE"): each chunk is a 4-byte id,
// a 4-byte little-endian size and its data, plus one pad byte after an odd size. The walk ends
// when fewer than 8 bytes remain for the next chunk's header. The file's own header is not
// checked here.
WavChunks walk_wav(std::span<const std::uint8_t> wav);

// The length assumed when the format or the samples cannot be found (the ring sound's length).
inline constexpr std::chrono::milliseconds kFallbackSoundLength{3738};

// How long the sound plays: data size × 1000 / bytes per frame / sample rate, both divisions
// rounding down; kFallbackSoundLength when either chunk is missing or the format gives a frame
// of 0 bytes or a rate of 0.
std::chrono::milliseconds wav_length(std::span<const std::uint8_t> wav);

// The samples of a PCM WAV file ("RIFF" … "WAVE", format 1, 1 to 32 channels of 8, 16, 24 or
// 32 bits), limited to the bytes present and to whole frames; nullopt for anything else.
struct PcmSound {
  WavFormat format;
  std::span<const std::uint8_t> samples;
};
std::optional<PcmSound> pcm_sound(std::span<const std::uint8_t> wav);

}  // namespace tavrena::sound
