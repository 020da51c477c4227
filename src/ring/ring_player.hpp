// Plays the ring sound once at a time and stops it; shared by the ring and its thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

#include "desktop/sound/sound_output.hpp"

namespace tavrena {

class RingPlayer {
 public:
  // Plays `sound` (a WAV file in memory that outlives the player) through `output`.
  // `retry_pause` is how long the ring waits after a sound that could not start.
  RingPlayer(std::shared_ptr<desktop::SoundOutput> output, std::span<const std::uint8_t> sound,
             std::chrono::milliseconds retry_pause = std::chrono::seconds(1));
  // The embedded ring sound through `output`.
  explicit RingPlayer(std::shared_ptr<desktop::SoundOutput> output);

  // Starts the sound and waits for its length (read from its header). True when it played for
  // its whole length; false when it could not start, or at once when stop_ring is called.
  bool play_ring_once();

  // Stops any sound of the program and wakes play_ring_once and pause_after_failure.
  void stop_ring();

  // Waits the retry pause after a failed start; returns early, at once, when stop_ring is
  // called or `stop` is set (set it before calling stop_ring).
  void pause_after_failure(const std::atomic<bool>& stop);

  // Plays the sound once, synchronously (the test sound); whether it played.
  bool play_embedded_sound();

  // Told after every attempt to sound whether it could be heard (SoundFailure::None) or why
  // not; an attempt a stop cut short tells nothing. Set once, before the player is used.
  void set_audibility_observer(std::function<void(desktop::SoundFailure)> observer);

  std::chrono::milliseconds length() const { return length_; }
  desktop::SoundOutput& output() const { return *output_; }

 private:
  void tell(bool sounded);

  std::shared_ptr<desktop::SoundOutput> output_;
  std::function<void(desktop::SoundFailure)> observer_;
  std::span<const std::uint8_t> sound_;
  std::chrono::milliseconds length_;
  std::chrono::milliseconds retry_pause_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::uint64_t generation_ = 0;  // under mu_; each stop_ring adds one
};

}  // namespace tavrena
