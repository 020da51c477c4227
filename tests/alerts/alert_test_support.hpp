// Helpers of the alert tests: a shell that records what reaches the window, and a log capture.
#pragma once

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
#include "desktop/fake_shell.hpp"
#include "log_capture.hpp"

namespace tavrena::alerts_test {

using testing::LogCapture;

using namespace std::chrono_literals;

// Generous: only a broken program ever waits this long.
inline constexpr auto kPatience = 30s;

// A main window without a display that exists from the start, focused, running posted work
// at once.
class RecordingShell final : public desktop::FakeShell {
 public:
  RecordingShell() {
    run_posted_inline = true;
    set_window(true, false, true);
  }
  bool wait_for(std::string_view name, std::size_t count = 1, std::chrono::milliseconds timeout = kPatience) const {
    return wait_for_count(name, count, timeout);
  }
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
