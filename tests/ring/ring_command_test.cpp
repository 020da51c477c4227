// The commands play_test_sound, sound_output and ring_state through the dispatcher.
#include <condition_variable>
#include <future>

#include <gtest/gtest.h>

#include "commands/dispatcher.hpp"
#include "ring/commands.hpp"
#include "ring/ring.hpp"
#include "ring_test_support.hpp"
#include "desktop/sound/fake_sound_output.hpp"

namespace tavrena {
namespace {

using namespace ring_test;
using Op = sound::FakeSoundOutput::Op;

// Folds the three ways a command can answer into one string, with the kind of answer as its first
// word, so a test compares kind and body together. A promise takes a single result: a second
// answer to the same call would throw std::future_error.
class PromiseReply final : public desktop::Reply {
 public:
  void value(std::string json_text) override { p_.set_value("value " + json_text); }
  void error(std::string json_text) override { p_.set_value("error " + json_text); }
  void refusal(std::string text) override { p_.set_value("refusal " + text); }
  std::future<std::string> future() { return p_.get_future(); }

 private:
  std::promise<std::string> p_;
};

class RingCommand : public ::testing::Test {
 protected:
  // The ring's own rows over a set of parts that holds only the ring.
  void SetUp() override {
    auto parts = std::make_shared<commands::Parts>();
    parts->put(ring_);
    dispatcher_.table = &table_;
    dispatcher_.parts = parts;
  }
  void TearDown() override { dispatcher_.parts.reset(); }

  // Runs one command by name, with an empty argument object, and waits for its answer. Synchronous
  // and asynchronous commands go the same way, because the future is taken before the reply is
  // handed over. A command that stays silent gives "no answer" after kPatience, which fails the
  // caller's comparison instead of hanging the test.
  std::string call(const std::string& name) {
    auto reply = std::make_shared<PromiseReply>();
    auto answer = reply->future();
    EXPECT_TRUE(commands::invoke_handler(desktop::Invoke{name, nlohmann::json::object(), reply}, dispatcher_));
    if (answer.wait_for(kPatience) != std::future_status::ready) return "no answer";
    return answer.get();
  }

  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
  std::shared_ptr<sound::FakeSoundOutput> out_ = std::make_shared<sound::FakeSoundOutput>();
  // Built from sink_ and out_, so it has to stay below them: members are initialised in the order
  // they are declared.
  std::shared_ptr<Ring> ring_ = std::make_shared<Ring>(sink_, std::make_shared<RingPlayer>(out_));
  // The dispatcher gets the address of this member in SetUp. Declared before dispatcher_, it is
  // destroyed after it.
  commands::CommandTable table_{commands::ring_rows()};
  commands::Dispatcher dispatcher_;
};

TEST_F(RingCommand, IsAnAsynchronousCommandWithoutArguments) {
  const commands::CommandSpec* spec = table_.find("play_test_sound");
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->mode, commands::Mode::Async);
  EXPECT_TRUE(spec->args.empty());
  ASSERT_EQ(spec->parts.size(), 1U);
  EXPECT_EQ(spec->parts[0].type, std::type_index(typeid(Ring)));
  EXPECT_EQ(spec->parts[0].name, "AppState");
}

// The fake output records a failed attempt as well, which is why two calls give two Play entries
// although one of them answered false.
TEST_F(RingCommand, AnswersWhetherTheSoundPlayed) {
  EXPECT_EQ(call("play_test_sound"), "value true");
  out_->set_available(false);
  EXPECT_EQ(call("play_test_sound"), "value false");
  EXPECT_EQ(out_->count(Op::Play), 2U);
}

TEST_F(RingCommand, AnswersTrueAtOnceWhileRinging) {
  ring_->track_order("a", true);
  // The first sound must have started before the output is switched off. A ring whose own start
  // had failed would make the test sound answer false.
  ASSERT_TRUE(out_->wait_until([](const auto& calls) { return !calls.empty(); }, kPatience));
  out_->set_available(false);  // would answer false if it tried to play
  EXPECT_EQ(call("play_test_sound"), "value true");
  EXPECT_EQ(out_->count(Op::Play), 0U);
  ring_->reset_order_alerts();
}

// Follows one value through its states: null while nothing has been tried, then the failure and
// its reason, then audible. The event and the command must carry the same JSON.
TEST_F(RingCommand, SoundOutputAnswersWhatAlertSoundLastTold) {
  const commands::CommandSpec* spec = table_.find("sound_output");
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->mode, commands::Mode::Sync);
  EXPECT_EQ(call("sound_output"), "value null") << "before the first attempt to sound";
  out_->set_available(false);
  out_->set_failure(desktop::SoundFailure::NoServer);
  EXPECT_EQ(call("play_test_sound"), "value false");
  const std::string failing = R"({"audible":false,"reason":"noServer"})";
  EXPECT_EQ(sink_->payloads("alert:sound"), (std::vector<std::string>{failing}));
  EXPECT_EQ(call("sound_output"), "value " + failing);
  out_->set_available(true);
  EXPECT_EQ(call("play_test_sound"), "value true");
  EXPECT_EQ(call("sound_output"), R"(value {"audible":true,"reason":null})");
}

// Two orders wait from here on, and switching the sound off changes only "ringing" and "enabled":
// the count stays 2, because silence does not answer an order.
TEST_F(RingCommand, RingStateAnswersTheStateAlertRingWouldTellNow) {
  const commands::CommandSpec* spec = table_.find("ring_state");
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->mode, commands::Mode::Sync);
  EXPECT_EQ(call("ring_state"), R"(value {"ringing":false,"waiting":0,"enabled":true})");
  ring_->track_order("a", true);
  ring_->track_order("b", true);
  EXPECT_EQ(call("ring_state"), R"(value {"ringing":true,"waiting":2,"enabled":true})");
  ring_->set_ring_enabled(false);
  EXPECT_EQ(call("ring_state"), R"(value {"ringing":false,"waiting":2,"enabled":false})");
  EXPECT_EQ(sink_->payloads("alert:ring").back(), R"({"ringing":false,"waiting":2,"enabled":false})")
      << "the same as the last event told";
  ring_->reset_order_alerts();
}

}  // namespace
}  // namespace tavrena
