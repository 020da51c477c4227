// The handover on Linux: the running program's file, a start that shares nothing but standard
// output and error, and a single-instance lock that lets the next copy run once released.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

#include "desktop/process/linux_handover.hpp"
#include "desktop/single_instance.hpp"
#include "temp_dir.hpp"
#include "test_paths.hpp"

namespace tavrena::testing {
namespace {

using namespace std::chrono_literals;

TEST(LinuxHandover, NamesTheRunningProgram) {
  const auto handover = desktop::make_linux_handover(nullptr);
  EXPECT_EQ(handover->running_program(), std::filesystem::canonical("/proc/self/exe"));
}

TEST(LinuxHandover, StartsAProgramDetachedWithNothingOfThisProcessButItsOutput) {
  TempDir dir;
  const auto out = dir / "probe.txt";
  ::setenv("TAVRENA_PROBE_OUT", out.c_str(), 1);
  // A file this process holds open without close-on-exec must not reach the new program.
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  const auto handover = desktop::make_linux_handover(nullptr);
  EXPECT_EQ(handover->start_detached(test_paths::handover_probe()), std::nullopt);
  ::close(leaked);
  for (int i = 0; i < 100 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(read_file(out), "session-leader yes\nstdin /dev/null\nfds 0 1 2\n");
  ::unsetenv("TAVRENA_PROBE_OUT");
}

TEST(LinuxHandover, AProgramThatCannotStartIsReported) {
  const auto handover = desktop::make_linux_handover(nullptr);
  const auto err = handover->start_detached("/nonexistent/Tavrena-Restaurant");
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, "No such file or directory");
}

TEST(SingleInstanceRelease, TheNextStartRunsOnceTheLockIsReleased) {
  TempDir runtime;
  using Role = desktop::SingleInstance::Role;
  Role role = Role::Secondary;
  auto first = desktop::SingleInstance::acquire(runtime.path(), "uz.tavrena.restaurant", role);
  ASSERT_EQ(role, Role::Primary);
  auto second = desktop::SingleInstance::acquire(runtime.path(), "uz.tavrena.restaurant", role);
  EXPECT_EQ(role, Role::Secondary) << "while the first holds the lock";
  second.reset();
  const auto handover = desktop::make_linux_handover([&first] { first->release(); });
  handover->release_instance();
  auto third = desktop::SingleInstance::acquire(runtime.path(), "uz.tavrena.restaurant", role);
  EXPECT_EQ(role, Role::Primary) << "after the release";
  EXPECT_TRUE(std::filesystem::exists(runtime / "uz.tavrena.restaurant.sock"));
  // The released copy going away leaves the new one's socket in place.
  first.reset();
  EXPECT_TRUE(std::filesystem::exists(runtime / "uz.tavrena.restaurant.sock"));
}

}  // namespace
}  // namespace tavrena::testing
