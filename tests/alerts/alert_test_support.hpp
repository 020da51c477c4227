// Helpers of the alert tests: a shell that records what reaches the window, and a log capture.
#pragma once

#include "fake_shell.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/base_sink.h>

#include "base/log.hpp"
#include "platform/shell.hpp"

namespace tavrena::alerts_test {

using namespace std::chrono_literals;

// Generous: only a broken program ever waits this long.
inline constexpr auto kPatience = 30s;

// A main window without a display that exists from the start, focused, running posted work
// at once.
class RecordingShell final : public tavrena::testing::FakeShell {
 public:
  RecordingShell() {
    run_posted_inline = true;
    set_window(true, false, true);
  }
  bool wait_for(std::string_view name, std::size_t count = 1, std::chrono::milliseconds timeout = kPatience) const {
    return FakeShell::wait_for(name, count, timeout);
  }
};

// Collects the records of one module's logger while it lives.
class LogCapture {
 public:
  explicit LogCapture(std::string_view module) : logger_(logger(module)), sink_(std::make_shared<Sink>()) {
    logger_->sinks().push_back(sink_);
  }
  ~LogCapture() { std::erase(logger_->sinks(), std::static_pointer_cast<spdlog::sinks::sink>(sink_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // "warn: text" for each record.
  std::vector<std::string> lines() const { return sink_->lines(); }
  bool wait_for_line(const std::string& line, std::chrono::milliseconds timeout = kPatience) const {
    return sink_->wait(timeout, [&](const std::vector<std::string>& ls) {
      for (const auto& l : ls)
        if (l == line) return true;
      return false;
    });
  }
  bool wait_for(const std::function<bool(const std::string&)>& match,
                std::chrono::milliseconds timeout = kPatience) const {
    return sink_->wait(timeout, [&](const std::vector<std::string>& ls) {
      for (const auto& l : ls)
        if (match(l)) return true;
      return false;
    });
  }
  std::size_t count(const std::string& line) const {
    std::size_t n = 0;
    for (const auto& l : lines()) n += l == line ? 1 : 0;
    return n;
  }

 private:
  class Sink final : public spdlog::sinks::base_sink<std::mutex> {
   public:
    std::vector<std::string> lines() {
      std::lock_guard lock(mutex_);
      return lines_;
    }
    bool wait(std::chrono::milliseconds timeout, const std::function<bool(const std::vector<std::string>&)>& pred) {
      std::unique_lock lock(mutex_);
      return cv_.wait_for(lock, timeout, [&] { return pred(lines_); });
    }

   protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
      const auto name = spdlog::level::to_string_view(msg.level);
      const std::string level = msg.level == spdlog::level::warn ? "warn" : std::string(name.data(), name.size());
      lines_.push_back(level + ": " +
                       std::string(msg.payload.data(), msg.payload.size()));
      cv_.notify_all();
    }
    void flush_() override {}

   private:
    std::vector<std::string> lines_;
    std::condition_variable_any cv_;
  };

  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<Sink> sink_;
};

// For tests that change process-wide state read once (GIO's folders, the settings schemas):
// true when this test is the only one the process runs; otherwise the test is run alone in a
// fresh copy of the test program, its outcome is checked here, and the answer is false.
inline bool in_own_process() {
  const auto* unit = ::testing::UnitTest::GetInstance();
  if (unit->test_to_run_count() == 1) return true;
  const auto* info = unit->current_test_info();
  std::string exe = "/proc/self/exe";
  std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  char* argv[] = {exe.data(), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, ::environ) != 0) {
    ADD_FAILURE() << "cannot start " << filter;
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << filter << " failed in its own process";
  return false;
}

inline nlohmann::json parse(const std::string& text) { return nlohmann::json::parse(text); }

}  // namespace tavrena::alerts_test
