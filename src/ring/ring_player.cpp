/*
 * Plays one WAV through the output and lets another thread cut the wait short. Each stop raises a
 * counter under the mutex and signals the condition variable; a waiter remembers the value it saw
 * and leaves once it differs, so a spurious wake-up ends nothing.
 */
#include "ring/ring_player.hpp"

#include "ring/ring_sound.hpp"
#include "desktop/sound/wav.hpp"

namespace tavrena {

RingPlayer::RingPlayer(std::shared_ptr<desktop::SoundOutput> output, std::span<const std::uint8_t> sound,
                       std::chrono::milliseconds retry_pause)
    : output_(std::move(output)), sound_(sound), length_(sound::wav_length(sound)), retry_pause_(retry_pause) {}

RingPlayer::RingPlayer(std::shared_ptr<desktop::SoundOutput> output)
    : RingPlayer(std::move(output), sound::ring_sound()) {}

bool RingPlayer::play_ring_once() {
  std::uint64_t start = 0;
  {
    // Read before the sound starts, so a stop that arrives while start() runs already differs from
    // this value and the wait below returns false without sleeping.
    std::lock_guard lock(mu_);
    start = generation_;
  }
  const bool started = output_->start(sound_);
  tell(started);
  if (!started) return false;
  std::unique_lock lock(mu_);
  const auto end = std::chrono::steady_clock::now() + length_;
  // A stop (generation changed) ends the wait at once; otherwise the sound runs its length.
  const bool stopped = cv_.wait_until(lock, end, [&] { return generation_ != start; });
  return !stopped;
}

void RingPlayer::stop_ring() {
  output_->stop();
  {
    std::lock_guard lock(mu_);
    ++generation_;
  }
  cv_.notify_all();
}

void RingPlayer::pause_after_failure(const std::atomic<bool>& stop) {
  std::unique_lock lock(mu_);
  const std::uint64_t start = generation_;
  // The condition is tested before sleeping too, so a flag set before this call skips the pause
  // even if the counter no longer moves.
  cv_.wait_for(lock, retry_pause_, [&] { return generation_ != start || stop.load(); });
}

bool RingPlayer::play_embedded_sound() {
  const bool played = output_->play(sound_);
  tell(played);
  return played;
}

void RingPlayer::set_audibility_observer(std::function<void(desktop::SoundFailure)> observer) {
  observer_ = std::move(observer);
}

void RingPlayer::tell(bool sounded) {
  if (!observer_) return;
  const auto failure = sounded ? desktop::SoundFailure::None : output_->last_failure();
  if (!sounded && failure == desktop::SoundFailure::None) return;  // silenced on purpose
  observer_(failure);
}

}  // namespace tavrena
