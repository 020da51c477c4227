// Helpers of the ring tests: a recording event sink, a log capture, WAV builders and a look at
// the process's threads.
#pragma once

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "events/event_sink.hpp"
#include "base/log.hpp"
#include "log_capture.hpp"

namespace tavrena::ring_test {

using testing::LogCapture;

using namespace std::chrono_literals;

// Generous: only a broken ring ever waits this long.
inline constexpr auto kPatience = 20s;

// Waits for `f` to be ready; a call that never returns ends the test program at once rather
// than at the test's time-out.
template <class Future>
void finish_within_patience(Future& f, const char* what) {
  if (f.wait_for(kPatience) != std::future_status::ready) {
    std::fprintf(stderr, "%s did not return within %lld s\n", what, static_cast<long long>(kPatience.count()));
    std::_Exit(1);
  }
}

struct Emitted {
  std::string name;
  std::string payload;  // compact JSON, keys in their order
};

class RecordingSink final : public EventSink {
 public:
  // Runs inside emit_event, before the event is recorded (the ring's lock is held then).
  std::function<void(std::string_view, const nlohmann::ordered_json&)> on_emit;

  void emit_event(std::string_view name, const nlohmann::ordered_json& payload) override {
    if (on_emit) on_emit(name, payload);
    {
      std::lock_guard lock(mu_);
      events_.push_back({std::string(name), payload.dump()});
    }
    cv_.notify_all();
  }
  void notify_new_orders(std::vector<NewOrderNote>) override {}
  void set_restaurant_name(std::string) override {}

  std::vector<Emitted> events() const {
    std::lock_guard lock(mu_);
    return events_;
  }
  std::vector<std::string> payloads(std::string_view name = "alert:ring") const {
    std::vector<std::string> out;
    for (const auto& e : events())
      if (e.name == name) out.push_back(e.payload);
    return out;
  }
  void clear() {
    std::lock_guard lock(mu_);
    events_.clear();
  }
  // Waits until `pred` holds for the events so far; false when the patience runs out.
  bool wait_until(const std::function<bool(const std::vector<Emitted>&)>& pred) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, kPatience, [&] { return pred(events_); });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<Emitted> events_;
};

inline std::string ring_json(bool ringing, unsigned waiting, bool enabled) {
  return std::string("{\"ringing\":") + (ringing ? "true" : "false") + ",\"waiting\":" + std::to_string(waiting) +
         ",\"enabled\":" + (enabled ? "true" : "false") + "}";
}

// Whether the kernel has begun to end this thread (PF_EXITING in its stat flags). A joined
// thread may still be listed under /proc for a moment: the join returns when the thread's id is
// cleared, which the kernel does on its way out, after it has set this flag.
inline bool thread_is_exiting(const std::filesystem::path& task) {
  std::ifstream stat(task / "stat");
  std::string line;
  if (!std::getline(stat, line)) return true;  // gone while we looked
  const auto close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  // After the name: state, ppid, pgrp, session, tty_nr, tpgid, flags.
  for (int i = 0; i < 7; ++i) {
    if (!(fields >> field)) return false;
  }
  constexpr unsigned long kPfExiting = 0x4;
  return (std::stoul(field) & kPfExiting) != 0;
}

// The live threads of this process that carry `name` (threads on their way out not counted).
inline std::size_t threads_named(std::string_view name) {
  std::size_t n = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name && !thread_is_exiting(task.path())) ++n;
  }
  return n;
}

// Waits until no live thread of this process carries `name`; false when one still does once the
// patience has run out. Another library's threads are named by that library, with no word to
// wait on: the names are looked at again and again.
inline bool wait_for_no_thread_named(std::string_view name) {
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (threads_named(name) != 0) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A RIFF/WAVE file made of the given chunks.
struct Chunk {
  std::string id;                                    // four characters
  std::vector<std::uint8_t> body;                    // the bytes present
  std::optional<std::uint32_t> size = std::nullopt;  // the declared size (default: the body's)
  bool pad = true;                                   // add the pad byte after an odd body
};

inline void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

inline std::vector<std::uint8_t> fmt_body(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                                          std::uint16_t bits, std::size_t length = 16) {
  std::vector<std::uint8_t> b;
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  put16(b, format);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * align);
  put16(b, align);
  put16(b, bits);
  b.resize(length, 0);
  return b;
}

inline std::vector<std::uint8_t> riff(const std::vector<Chunk>& chunks) {
  std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const auto& c : chunks) {
    out.insert(out.end(), c.id.begin(), c.id.end());
    put32(out, c.size.value_or(static_cast<std::uint32_t>(c.body.size())));
    out.insert(out.end(), c.body.begin(), c.body.end());
    if (c.pad && (c.body.size() % 2) == 1) out.push_back(0);
  }
  const auto riff_size = static_cast<std::uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>((riff_size >> (8 * i)) & 0xFF);
  return out;
}

// A 16-bit stereo 44,100 Hz header whose data chunk claims `data_size` bytes but holds none: a
// sound as long as wanted for a fake output, which never reads the samples.
inline std::vector<std::uint8_t> header_only_wav(std::uint32_t data_size) {
  return riff({{"fmt ", fmt_body(1, 2, 44100, 16)}, {"data", {}, data_size}});
}

// About an hour and a half of sound, as a header.
inline std::vector<std::uint8_t> very_long_wav() { return header_only_wav(0xF0000000U); }

// A real tone (A5, quiet): 16-bit stereo at 44,100 Hz, `ms` long.
inline std::vector<std::uint8_t> tone_wav(unsigned ms) {
  const std::size_t frames = 44100ULL * ms / 1000;
  std::vector<std::uint8_t> data;
  for (std::size_t i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(
        3000.0 * std::sin(2.0 * 3.141592653589793 * 880.0 * static_cast<double>(i) / 44100.0));
    put16(data, static_cast<std::uint16_t>(v));
    put16(data, static_cast<std::uint16_t>(v));
  }
  return riff({{"fmt ", fmt_body(1, 2, 44100, 16)}, {"data", data}});
}

}  // namespace tavrena::ring_test
