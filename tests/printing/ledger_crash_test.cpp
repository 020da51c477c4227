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

extern char** environ;

namespace tavrena::testing {
namespace {

// Starts the hammer on `folder` and waits until it has counted its first print.
pid_t start_hammer(const std::filesystem::path& folder) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string program = TAVRENA_LEDGER_HAMMER;
  std::string dir = folder.string();
  char* argv[] = {program.data(), dir.data(), nullptr};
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

TEST(LedgerCrash, AKillDuringASaveLeavesAWholeLedger) {
  TempDir config;
  std::mt19937 random(20260313);
  std::uniform_int_distribution<int> wait_ms(1, 60);
  int cut_short = 0;  // rounds killed in the middle of a save
  for (int round = 0; round < 25; ++round) {
    const pid_t pid = start_hammer(config.path());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    for (const auto& e : std::filesystem::directory_iterator(config.path())) {
      cut_short += e.path().filename().string().starts_with(".printed.json.tmp") ? 1 : 0;
    }

    auto text = read_file(config / "printed.json");
    ASSERT_TRUE(text) << "round " << round;
    auto ledger = read_ledger(*text);
    ASSERT_TRUE(ledger) << "round " << round << ": a torn ledger";
    ASSERT_GE(ledger->at("first:kitchen").count, 1u) << "round " << round;
  }
  EXPECT_GT(cut_short, 0) << "no kill landed in a save: the test proved nothing";
  // After the restart the printed ticket is not printed automatically again.
  auto store = PrintStore::load(config.path());
  EXPECT_EQ(store->begin("first:kitchen", true).reason, SkipReason::AlreadyPrinted);
}

}  // namespace
}  // namespace tavrena::testing
