// Checks of the steered mode: its commands answered in-process on a running platform double, and
// what they leave scripted seen through a plain HTTP client, as the desk would see it.
#include "steered_mode.hpp"

#include <httplib.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tavrena::platform_program::steered_commands;
using tavrena::platform_program::steered_usage;
using tavrena::platform_program::SteeredDesk;
using tavrena::testing::Json;
using tavrena::testing::PlatformDouble;

// Requests without a session: whatever the platform answers but 401 is a scripted refusal.
constexpr const char* kNewStream = "/api/events";
constexpr const char* kOlderPage = "/api/orders?timeline=0&before=ord_1041";

class SteeredMode : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_.start();
    client_ = std::make_unique<httplib::Client>(platform_.origin());
    client_->set_read_timeout(5, 0);
  }

  // The answer to one command line, which the test expects to be taken.
  Json steer(const std::string& line) {
    const auto reply = desk_.run(line);
    EXPECT_TRUE(reply && reply->value("ok", false)) << line << ": " << (reply ? reply->dump() : "no answer");
    return reply.value_or(Json(nullptr));
  }

  int status_of(const std::string& target) {
    const auto res = client_->Get(target);
    EXPECT_TRUE(res) << target;
    return res ? res->status : 0;
  }

  PlatformDouble platform_;
  SteeredDesk desk_{platform_};
  std::unique_ptr<httplib::Client> client_;
};

// --- ending a refusal --------------------------------------------------------------------------

struct EndingCase {
  const char* ending;
  int new_stream;       // the status a new stream then gets
  int older_page;       // the status an older page then gets
  std::size_t scripts;  // scripted answers left of the three
  friend void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.ending; }
};

class RefusalEnding : public SteeredMode, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(RefusalEnding, EndsOnlyWhatItNames) {
  const auto& c = GetParam();
  steer("refuse-streams 503");
  steer("fail-older-pages 500");
  steer("fail-move CONFIRMED 502");
  ASSERT_EQ(status_of(kNewStream), 503);
  ASSERT_EQ(status_of(kOlderPage), 500);

  steer(c.ending);
  EXPECT_EQ(status_of(kNewStream), c.new_stream);
  EXPECT_EQ(status_of(kOlderPage), c.older_page);
  EXPECT_EQ(platform_.scripted_left(), c.scripts);
}

// end-outage ends every scripted answer, as its help says; the other two only their own.
INSTANTIATE_TEST_SUITE_P(Cases, RefusalEnding,
                         ::testing::Values(EndingCase{"accept-streams", 401, 500, 2},
                                           EndingCase{"heal-older-pages", 503, 401, 2},
                                           EndingCase{"end-outage", 401, 401, 0}),
                         [](const ::testing::TestParamInfo<EndingCase>& p) {
                           std::string name = p.param.ending;
                           for (char& ch : name) ch = ch == '-' ? '_' : ch;
                           return name;
                         });

// --- the usage ---------------------------------------------------------------------------------

TEST_F(SteeredMode, TheUsageListsEveryCommandOfTheTableOnceAndInItsOrder) {
  // The lines that begin a command (a help on a line of its own is indented further).
  std::vector<std::string> heads;
  std::istringstream usage(steered_usage());
  for (std::string line; std::getline(usage, line);) {
    ASSERT_TRUE(line.starts_with("  ")) << line;
    if (line[2] != ' ') heads.push_back(line);
  }
  std::vector<std::string> names;
  ASSERT_EQ(heads.size(), steered_commands().size());
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const auto& command = steered_commands()[i];
    std::string head = "  " + std::string(command.name);
    if (!command.arguments.empty()) head += " " + std::string(command.arguments);
    EXPECT_TRUE(heads[i].starts_with(head + " ") || heads[i] == head) << heads[i];
    EXPECT_FALSE(command.help.empty()) << command.name;
    names.emplace_back(command.name);
  }
  // A second row of one name would never be reached.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST_F(SteeredMode, HelpAnswersTheUsageAndAnUnknownCommandPointsToIt) {
  EXPECT_EQ(steer("help")["usage"], steered_usage());

  const auto unknown = desk_.run("accept-stream");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(*unknown, (Json{{"ok", false}, {"error", "unknown command 'accept-stream' (help lists the commands)"}}));
  EXPECT_FALSE(desk_.run("   "));
  EXPECT_FALSE(desk_.quit);
  steer("quit");
  EXPECT_TRUE(desk_.quit);
}

}  // namespace
