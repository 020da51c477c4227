/*
 * Answers as a sound device would, from preset values, and logs each start, stop and play with its
 * thread. These three first update the state under the mutex, then call record, which takes the
 * same mutex and wakes wait_until. The mutex is not recursive, so it must be let go before record
 * is called.
 */
#include "desktop/sound/fake_sound_output.hpp"

#include <algorithm>

#include <pthread.h>

namespace tavrena::sound {

namespace {
std::string current_thread_name() {
  char name[32] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
  return name;
}
}  // namespace

void FakeSoundOutput::set_available(bool available) {
  std::lock_guard lock(mu_);
  available_ = available;
}

void FakeSoundOutput::record(Op op, std::size_t bytes, bool result) {
  {
    std::lock_guard lock(mu_);
    calls_.push_back(Call{op, bytes, result, std::this_thread::get_id(), current_thread_name()});
  }
  cv_.notify_all();
}

bool FakeSoundOutput::start(std::span<const std::uint8_t> wav) {
  bool ok = false;
  {
    std::lock_guard lock(mu_);
    ok = available_;
    // A refused start also ends the earlier sound: sounding() is false after it.
    sounding_ = ok;
    last_failure_ = ok ? desktop::SoundFailure::None : failure_;
  }
  record(Op::Start, wav.size(), ok);
  return ok;
}

void FakeSoundOutput::stop() {
  {
    std::lock_guard lock(mu_);
    sounding_ = false;
  }
  record(Op::Stop, 0, true);
}

bool FakeSoundOutput::play(std::span<const std::uint8_t> wav) {
  bool ok = false;
  {
    std::lock_guard lock(mu_);
    ok = available_;
    sounding_ = false;  // it replaced whatever played, and it is over when play returns
    last_failure_ = ok ? desktop::SoundFailure::None : failure_;
  }
  record(Op::Play, wav.size(), ok);
  return ok;
}

void FakeSoundOutput::set_failure(desktop::SoundFailure failure) {
  std::lock_guard lock(mu_);
  // Shows up only with the next refused start or play; last_failure() keeps its value until then.
  failure_ = failure;
}

desktop::SoundFailure FakeSoundOutput::last_failure() const {
  std::lock_guard lock(mu_);
  return last_failure_;
}

std::vector<FakeSoundOutput::Call> FakeSoundOutput::calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

std::size_t FakeSoundOutput::count(Op op) const {
  std::lock_guard lock(mu_);
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(), [op](const Call& c) { return c.op == op; }));
}

bool FakeSoundOutput::sounding() const {
  std::lock_guard lock(mu_);
  return sounding_;
}

bool FakeSoundOutput::wait_until(const std::function<bool(const std::vector<Call>&)>& pred,
                                 std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  // The calls so far are tested before any waiting. `pred` runs with `mu_` held, so it must look
  // only at its argument: using calls() or count() in it would lock the mutex twice.
  return cv_.wait_for(lock, timeout, [&] { return pred(calls_); });
}

}  // namespace tavrena::sound
