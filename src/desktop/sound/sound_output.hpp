// The desktop's sound output: plays a WAV sound held in memory.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/choices.hpp"

namespace tavrena::desktop {

// Why a sound could not be heard: no sound server runs, the server has no output device (or
// would not open a stream on it), or something else broke. None: it sounded.
enum class SoundFailure { None, NoServer, NoDevice, Failed };
// The texts the interface is told a failure by (None is never told: the sound was heard).
constexpr auto choices(SoundFailure) {
  using records::Choice;
  return std::array{Choice{SoundFailure::NoServer, "noServer"}, Choice{SoundFailure::NoDevice, "noDevice"},
                    Choice{SoundFailure::Failed, "failed"}};
}

// One sound at a time for the whole program: a start or a play replaces the sound that is
// playing, and stop silences whatever plays. Nothing else is ever played in place of a sound
// that cannot be played (no default sound, no beep). Safe to call from any thread. The bytes
// handed to start or play must stay alive while the sound plays.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;

  // Starts the sound and returns without waiting for it to end. False when it cannot start
  // (no sound server, no output device, a format that cannot be played): at once, and within
  // about a second even when the sound server does not answer. A stop called meanwhile makes
  // the start give up and answer false.
  virtual bool start(std::span<const std::uint8_t> wav) = 0;

  // Silences the sound that plays (or is starting), at once.
  virtual void stop() = 0;

  // Plays the sound once and returns when it is over: true when it played (to its end, or
  // until a stop or another sound of the program cut it off), false when it could not start
  // or broke off (the sound server went away).
  virtual bool play(std::span<const std::uint8_t> wav) = 0;

  // Why the last start or play answered false; None after one that sounded, and after one
  // that a stop cut off (being silenced on purpose is no failure).
  virtual SoundFailure last_failure() const { return SoundFailure::None; }
};

}  // namespace tavrena::desktop
