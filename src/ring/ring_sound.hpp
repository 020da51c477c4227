// The ring sound carried inside the program: assets/ring.wav, synthesised by
// scripts/make-ring-wav.py and embedded by cmake/ring_sound.cmake.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tavrena::sound {

// The whole WAV file: PCM, 2 channels, 44,100 frames per second, 16 bits, 659,464 bytes, 3,738 ms.
// Carried compressed; unpacked once, on the first call (from any thread).
std::span<const std::uint8_t> ring_sound();

// The sound's name in the log.
inline constexpr std::string_view kRingSoundName = "zakaz_rington_pauza.wav";

}  // namespace tavrena::sound
