// The sound switch commands and the order-shown diagnostic.
#include <fstream>
#include <regex>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "order_test_support.hpp"

namespace tavrena::testing {
namespace {

using ::testing::IsEmpty;
using Out = nlohmann::ordered_json;

// Checks the sound switch through the desk's commands, and the command that logs when an order was
// shown. A switch has to show up in three places: the command's answer, settings.json and the
// ring. The diagnostic needs a session and a label that looks like an identifier, and its log
// records are captured to prove what was or wasn't written. Files are read back in binary, so the
// comparison sees the exact bytes, line ends included.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class OrderDeskSettings : public DeskTest {
 protected:
  // Only builds the path. Some tests rely on the file not being there until a command writes it.
  std::filesystem::path settings_file() const { return config_.path() / "settings.json"; }
};

TEST_F(OrderDeskSettings, SoundIsOnByDefault) {
  EXPECT_EQ(call("get_settings").dump(), R"({"answer":{"soundEnabled":true}})");
  // Reading the settings must not create the file, so the default comes from the code and not from
  // something stored.
  EXPECT_FALSE(std::filesystem::exists(settings_file()));
}

TEST_F(OrderDeskSettings, SwitchingTheSoundWritesTheFileAndReachesTheRing) {
  ASSERT_TRUE(app_->part<Ring>().enabled());
  EXPECT_EQ(call("set_sound_enabled", {{"enabled", false}}).dump(), R"({"answer":{"soundEnabled":false}})");
  // The exact text matters: two spaces of indent and no line break at the end.
  EXPECT_EQ(read_text(settings_file()), "{\n  \"soundEnabled\": false\n}");
  // The running ring must follow at once, without a restart, so it is asked directly and not
  // through the settings.
  EXPECT_FALSE(app_->part<Ring>().enabled());
  EXPECT_EQ(call("get_settings").dump(), R"({"answer":{"soundEnabled":false}})");

  EXPECT_EQ(call("set_sound_enabled", {{"enabled", true}}).dump(), R"({"answer":{"soundEnabled":true}})");
  EXPECT_EQ(read_text(settings_file()), "{\n  \"soundEnabled\": true\n}");
  EXPECT_TRUE(app_->part<Ring>().enabled());
}

TEST_F(OrderDeskSettings, TheSameValueIsWrittenAgain) {
  // An output stream doesn't create missing directories, so without this the file below would
  // silently not be written.
  std::filesystem::create_directories(config_.path());
  { std::ofstream(settings_file()) << R"({"soundEnabled": true, "volume": 3})"; }
  EXPECT_EQ(call("set_sound_enabled", {{"enabled", true}}).dump(), R"({"answer":{"soundEnabled":true}})");
  // Rewritten in full; the unknown key is gone.
  EXPECT_EQ(read_text(settings_file()), "{\n  \"soundEnabled\": true\n}");
  EXPECT_TRUE(app_->part<Ring>().enabled());
}

TEST_F(OrderDeskSettings, NoSessionNeededForTheSoundSwitch) {
  ASSERT_FALSE(app_->part<SessionSlot>().get());
  EXPECT_TRUE(call("set_sound_enabled", {{"enabled", false}}).contains("answer"));
  EXPECT_TRUE(call("get_settings").contains("answer"));
}

TEST_F(OrderDeskSettings, DiagnosticWithoutASessionIsNoSession) {
  // Set up before the call, so that a record written during it would be caught.
  LogCapture log("module_commands");
  EXPECT_EQ(call("diag_order_shown", {{"orderLabel", "TV-1042"}}).dump(),
            R"({"error":{"kind":"noSession","message":null,"status":null,"retryAfterSeconds":null}})");
  EXPECT_THAT(log.records(), IsEmpty());
}

TEST_F(OrderDeskSettings, DiagnosticLogsAnOrderLabel) {
  sign_in_locally();
  LogCapture log("module_commands");
  EXPECT_EQ(call("diag_order_shown", {{"orderLabel", "TV-1042"}}).dump(), R"({"answer":null})");
  const auto lines = log.records();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].logger, "tavrena_restaurant_lib::module_commands");
  EXPECT_EQ(lines[0].level, spdlog::level::info);
  // The fraction of a second is optional but can't end in zero: .12Z matches and .120Z doesn't.
  // The whole line must match, so extra text before or after fails too.
  static const std::regex kLine(R"(latency: order=TV-1042 popup_shown=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d*[1-9])?Z)");
  EXPECT_TRUE(std::regex_match(lines[0].text, kLine)) << lines[0].text;
}

// Adds the label parameter to the existing fixture through the interface class. TestWithParam
// would bring in the test base class a second time.
class OrderDiagnosticLabel : public OrderDeskSettings, public ::testing::WithParamInterface<std::string> {};

TEST_P(OrderDiagnosticLabel, NotAnIdentifierIsNotLogged) {
  sign_in_locally();
  LogCapture log("module_commands");
  EXPECT_EQ(call("diag_order_shown", {{"orderLabel", GetParam()}}).dump(), R"({"answer":null})");
  EXPECT_THAT(log.records(), IsEmpty());
}

// No name generator is given, so the cases are numbered; these labels couldn't serve as test
// names. The 65 sevens are plain digits, so it is their length that is refused, and the line break
// would split one record over two lines.
INSTANTIATE_TEST_SUITE_P(Labels, OrderDiagnosticLabel,
                         ::testing::Values("#TV-1042", "", "TV 1042", std::string(65, '7'), "TV-1\nforged line",
                                           "\u2116"
                                           "12"));

TEST_F(OrderDeskSettings, AMistypedSwitchIsRefusedAndWritesNothing) {
  // Both values could easily be converted to a truth value, and neither may be. Taking the text
  // "false" by whether it is empty would even switch the sound on.
  for (const auto& enabled : {nlohmann::json("false"), nlohmann::json(1)}) {
    const auto reply = call("set_sound_enabled", {{"enabled", enabled}});
    EXPECT_EQ(reply.dump(), R"({"refusal":"command set_sound_enabled: argument \"enabled\" must be a truth value"})");
  }
  EXPECT_FALSE(std::filesystem::exists(settings_file()));
  EXPECT_TRUE(app_->part<SettingsStore>().read_sound_enabled());
}

}  // namespace
}  // namespace tavrena::testing
