// A sound output that plays nothing and records what it was asked: for tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop/sound/sound_output.hpp"

namespace tavrena::sound {

class FakeSoundOutput final : public desktop::SoundOutput {
 public:
  enum class Op { Start, Stop, Play };

  struct Call {
    Op op;
    std::size_t bytes = 0;  // the size of the sound (0 for a stop)
    bool result = false;    // what start or play answered
    std::thread::id thread;
    std::string thread_name;  // the calling thread's name
  };

  // What start and play answer: true as with a working output, false as with no device.
  void set_available(bool available);
  // The reason an unavailable output gives (NoDevice unless told otherwise).
  void set_failure(desktop::SoundFailure failure);
  desktop::SoundFailure last_failure() const override;

  bool start(std::span<const std::uint8_t> wav) override;
  void stop() override;
  bool play(std::span<const std::uint8_t> wav) override;

  std::vector<Call> calls() const;
  std::size_t count(Op op) const;
  // A started sound that no stop has silenced yet.
  bool sounding() const;
  // Waits until `pred` holds for the calls so far; false when `timeout` passes first.
  bool wait_until(const std::function<bool(const std::vector<Call>&)>& pred, std::chrono::milliseconds timeout) const;

 private:
  void record(Op op, std::size_t bytes, bool result);

  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<Call> calls_;
  bool available_ = true;
  desktop::SoundFailure failure_ = desktop::SoundFailure::NoDevice;
  desktop::SoundFailure last_failure_ = desktop::SoundFailure::None;
  bool sounding_ = false;
};

}  // namespace tavrena::sound
