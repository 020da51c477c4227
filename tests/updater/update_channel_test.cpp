// The channel and the status: update.json as it is read and written, who may change the
// channel, and a write killed halfway.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <random>

#include "updater_test_support.hpp"
#include "test_paths.hpp"

extern char** environ;

namespace tavrena::testing {
namespace {

using UpdateChannelCommands = UpdaterTest;

TEST_F(UpdateChannelCommands, StatusNeedsNobodySignedIn) {
  EXPECT_EQ(call("update_status").dump(), R"({"answer":{"enabled":true,"channel":"stable","currentVersion":"0.2.7"}})");
}

TEST_F(UpdateChannelCommands, ManagerChoosesPilotAndTheFileSaysSoExactly) {
  sign_in();
  EXPECT_EQ(call("update_set_channel", {{"channel", "pilot"}}).dump(), R"({"answer":{"channel":"pilot"}})");
  EXPECT_EQ(call("update_status")["answer"]["channel"], "pilot");
  EXPECT_EQ(config_.read("update.json"), "{\n  \"channel\": \"pilot\"\n}");
  // The same value again is saved again.
  std::filesystem::remove(config_ / "update.json");
  EXPECT_EQ(call("update_set_channel", {{"channel", "pilot"}}).dump(), R"({"answer":{"channel":"pilot"}})");
  EXPECT_EQ(config_.read("update.json"), "{\n  \"channel\": \"pilot\"\n}");
  // And a new start reads it.
  EXPECT_EQ(UpdateStore::load(config_ / "update.json")->channel(), UpdateChannel::Pilot);
}

TEST_F(UpdateChannelCommands, StaffAndNobodyAreRefusedAndNothingChanges) {
  EXPECT_EQ(call("update_set_channel", {{"channel", "pilot"}})["error"]["kind"], "noSession");
  sign_in(demo::kStaffLogin);
  const auto answer = call("update_set_channel", {{"channel", "pilot"}});
  EXPECT_EQ(answer["error"]["kind"], "forbidden");
  EXPECT_EQ(answer["error"]["message"], "Bu bo'lim faqat restoran rahbari uchun.");
  EXPECT_EQ(call("update_status")["answer"]["channel"], "stable");
  EXPECT_FALSE(std::filesystem::exists(config_ / "update.json"));
}

TEST_F(UpdateChannelCommands, AnotherWordIsRefusedBeforeTheRoleIsLookedAt) {
  sign_in(demo::kStaffLogin);
  for (const nlohmann::json& bad : {nlohmann::json("Pilot"), nlohmann::json("beta"), nlohmann::json(""),
                                    nlohmann::json(1), nlohmann::json(nullptr)}) {
    const auto answer = call("update_set_channel", {{"channel", bad}});
    EXPECT_TRUE(answer.contains("refusal")) << bad.dump() << " " << answer.dump();
  }
  EXPECT_TRUE(call("update_set_channel")["refusal"].is_string()) << "a missing channel";
}

TEST_F(UpdateChannelCommands, AFileThatCannotBeWrittenKeepsTheChoiceUntilTheEnd) {
  sign_in();
  // A folder where the file should be: writing fails for root as well.
  std::filesystem::create_directories(config_ / "update.json");
  LogCapture log("updater");
  EXPECT_EQ(call("update_set_channel", {{"channel", "pilot"}}).dump(), R"({"answer":{"channel":"pilot"}})");
  EXPECT_TRUE(log.has(spdlog::level::warn, "update.json not saved: ")) << "the failure is logged";
  EXPECT_EQ(call("update_status")["answer"]["channel"], "pilot");
  EXPECT_EQ(UpdateStore::load(config_ / "update.json")->channel(), UpdateChannel::Stable) << "after a restart";
}

// update.json is written by a helper program that changes the channel again and again; it is
// killed at random moments, and each time the file reads as one of the two complete texts.
TEST(UpdateJsonKilledMidWrite, TheNextStartReadsTheOldOrTheNewChannelNeverATornFile) {
  TempDir dir;
  const auto path = dir / "update.json";
  const std::string stable = "{\n  \"channel\": \"stable\"\n}";
  const std::string pilot = "{\n  \"channel\": \"pilot\"\n}";
  std::mt19937 random(7);
  int torn = 0;
  int kills = 0;
  for (int round = 0; round < 40; ++round) {
    std::string folder = dir.path().string();
    char* argv[] = {const_cast<char*>(test_paths::update_json_writer()), folder.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    kills += WIFSIGNALED(status) ? 1 : 0;
    const auto text = read_file(path);
    if (!text) continue;  // killed before its first write
    if (*text != stable && *text != pilot) ++torn;
    const auto channel = UpdateStore::load(path)->channel();
    EXPECT_EQ(channel, *text == pilot ? UpdateChannel::Pilot : UpdateChannel::Stable);
  }
  EXPECT_EQ(torn, 0);
  EXPECT_GT(kills, 30) << "the writer was killed while it wrote";
}

}  // namespace
}  // namespace tavrena::testing
