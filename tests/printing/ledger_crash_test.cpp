// The ledger across a crash: a program killed while it writes printed.json leaves the old or
// the new ledger behind, never a torn or empty one, so automatic printing still skips what
// was printed before.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "printing/print_store.hpp"
#include "temp_dir.hpp"
#include "test_paths.hpp"

extern char** environ;

namespace tavrena::testing {
namespace {

// Starts the hammer on `folder` and waits until it has counted its first print; named a step
// of a save, the hammer stops itself there in its next save.
pid_t start_hammer(const std::filesystem::path& folder, const char* stop_at = nullptr) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string program = test_paths::ledger_hammer();
  std::string dir = folder.string();
  std::string step = stop_at != nullptr ? stop_at : "";
  char* argv[] = {program.data(), dir.data(), stop_at != nullptr ? step.data() : nullptr, nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return -1;
  }
  char buf[16];
  const ssize_t n = ::read(fds[0], buf, sizeof buf);
  ::close(fds[0]);
  if (n <= 0) return -1;
  return pid;
}

// The temporary files of saves that never ended.
int unfinished_saves(const std::filesystem::path& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    n += e.path().filename().string().starts_with(".printed.json.tmp") ? 1 : 0;
  }
  return n;
}

void expect_a_whole_ledger(const std::filesystem::path& folder, const std::string& when) {
  auto text = read_file(folder / "printed.json");
  ASSERT_TRUE(text) << when;
  auto ledger = read_ledger(*text);
  ASSERT_TRUE(ledger) << when << ": a torn ledger";
  ASSERT_GE(ledger->at("first:kitchen").count, 1u) << when;
}

// A kill at each step of a save, made sure of by stopping the hammer there first: half of the
// temporary file written, written but not flushed, flushed but not renamed.
TEST(LedgerCrash, AKillAtEachStepOfASaveLeavesAWholeLedger) {
  for (const char* step : {"write", "fsync", "rename"}) {
    SCOPED_TRACE(step);
    TempDir config;
    const pid_t pid = start_hammer(config.path(), step);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the hammer ended before it reached the step";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(unfinished_saves(config.path()), 1) << "the kill landed inside a save";
    expect_a_whole_ledger(config.path(), step);
    // After the restart the printed ticket is not printed automatically again.
    auto store = PrintStore::load(config.path());
    EXPECT_EQ(store->begin("first:kitchen", true).reason, SkipReason::AlreadyPrinted);
  }
}

// Kills at random moments, wherever they land, saves' leftovers in the folder from earlier rounds.
TEST(LedgerCrash, KillsAtRandomMomentsLeaveAWholeLedger) {
  TempDir config;
  std::mt19937 random(20260313);
  std::uniform_int_distribution<int> wait_ms(1, 60);
  for (int round = 0; round < 25; ++round) {
    const pid_t pid = start_hammer(config.path());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    expect_a_whole_ledger(config.path(), "round " + std::to_string(round));
  }
  auto store = PrintStore::load(config.path());
  EXPECT_EQ(store->begin("first:kitchen", true).reason, SkipReason::AlreadyPrinted);
}

}  // namespace
}  // namespace tavrena::testing
