// A command reply that records how it was answered and on which thread, and lets a test
// wait for the answer without sleeping.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "desktop/shell.hpp"

namespace tavrena::testing {

class RecordingReply : public desktop::Reply {
 public:
  enum class Kind { None, Value, Error, Refusal };
  struct Answer {
    Kind kind = Kind::None;
    std::string text;
    std::thread::id thread;
    int answers = 0;  // how many times the reply was answered (exactly once is right)
  };

  void value(std::string json_text) override { record(Kind::Value, std::move(json_text)); }
  void error(std::string json_text) override { record(Kind::Error, std::move(json_text)); }
  void refusal(std::string text) override { record(Kind::Refusal, std::move(text)); }

  bool answered() const {
    std::lock_guard lock(mu_);
    return answer_.answers > 0;
  }
  // The answer so far (Kind::None when there is none yet).
  Answer get() const {
    std::lock_guard lock(mu_);
    return answer_;
  }
  // Waits for the first answer; Kind::None when none came within `limit`.
  Answer wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) const {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, limit, [this] { return answer_.answers > 0; });
    return answer_;
  }

 private:
  void record(Kind kind, std::string text) {
    {
      std::lock_guard lock(mu_);
      if (answer_.answers++ == 0) {
        answer_.kind = kind;
        answer_.text = std::move(text);
        answer_.thread = std::this_thread::get_id();
      }
    }
    cv_.notify_all();
  }

  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  Answer answer_;
};

inline const char* kind_name(RecordingReply::Kind k) {
  switch (k) {
    case RecordingReply::Kind::None: return "none";
    case RecordingReply::Kind::Value: return "value";
    case RecordingReply::Kind::Error: return "error";
    case RecordingReply::Kind::Refusal: return "refusal";
  }
  return "?";
}

}  // namespace tavrena::testing
