// The ring: waiting orders, answered orders, the sound switch, the ring thread and "alert:ring".
#include <algorithm>
#include <future>
#include <mutex>
#include <set>

#include <gtest/gtest.h>

#include "ring/ring.hpp"
#include "ring_test_support.hpp"
#include "desktop/sound/fake_sound_output.hpp"
#include "ring/ring_sound.hpp"

namespace tavrena {
namespace {

using namespace ring_test;
using Op = sound::FakeSoundOutput::Op;
using Calls = std::vector<sound::FakeSoundOutput::Call>;
using Orders = std::vector<OrderWait>;

// Whether an order handed to the ring waits for an answer.
constexpr bool kWaits = true;
constexpr bool kAnswered = false;

// Tests find the ring's thread by this name. It has 14 characters and so fits the 15 that Linux
// keeps of a thread name.
constexpr std::string_view kThread = "new-order-ring";

// Counts attempts, not successes: a start that the output refused is included, and the retry tests
// rely on that.
std::size_t starts(const Calls& calls) {
  std::size_t n = 0;
  for (const auto& c : calls)
    if (c.op == Op::Start) ++n;
  return n;
}

// One id in the result means that one thread made all the starts. This tells threads apart only
// within a ringing period, since the system may give an ended thread's id to a later one.
std::set<std::thread::id> start_threads(const Calls& calls) {
  std::set<std::thread::id> ids;
  for (const auto& c : calls)
    if (c.op == Op::Start) ids.insert(c.thread);
  return ids;
}

// A real Ring and a real RingPlayer run over a fake output and a recording sink. Tests act on the
// ring from their own thread, wait for what the ring's thread does through wait_for_starts or the
// sink, and then compare events, log lines and output calls. After each test the destruction of
// the ring must leave no ring thread behind.
class RingTest : public ::testing::Test {
 protected:
  // The fake output plays nothing; the player waits the sound's length from its header.
  void make_ring(std::vector<std::uint8_t> wav = {}, std::chrono::milliseconds retry = std::chrono::seconds(1)) {
    // The bytes move into the member before a span is taken over them, because the player works on
    // the span. Calling this again in a test replaces the silent ring that SetUp made; the output
    // and the sink stay, with whatever was set on them.
    wav_ = std::move(wav);
    // No bytes means the embedded ring sound of 3.7 seconds. Tests that need several plays pass a
    // 10 ms sound instead, and tests of stopping pass one too long to end by itself.
    auto sound = wav_.empty() ? sound::ring_sound() : std::span<const std::uint8_t>(wav_);
    player_ = std::make_shared<RingPlayer>(out_, sound, retry);
    ring_ = std::make_unique<Ring>(sink_, player_);
  }
  void SetUp() override { make_ring(); }
  void TearDown() override {
    // Destroyed here rather than with the other members, so that the thread count below is taken
    // after its destructor has run.
    ring_.reset();
    EXPECT_EQ(threads_named(kThread), 0U) << "the ring's destruction stops its thread";
  }

  // Counts from the output's creation and is not set back between ringing periods, so a test of a
  // second period has to ask for more starts than the first one left.
  bool wait_for_starts(std::size_t n) {
    return out_->wait_until([n](const Calls& c) { return starts(c) >= n; }, kPatience);
  }

  LogCapture log_{"ring"};  // first in, last out: no ring thread logs while the sinks change
  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
  std::shared_ptr<sound::FakeSoundOutput> out_ = std::make_shared<sound::FakeSoundOutput>();
  // Declared above player_ and ring_ and so destroyed after them: the player's span may point into
  // these bytes.
  std::vector<std::uint8_t> wav_;
  std::shared_ptr<RingPlayer> player_;
  std::unique_ptr<Ring> ring_;
};

// Creation tells nothing. A page that wants the state at that moment has to ask for it, as no
// event has carried it.
TEST_F(RingTest, AtCreationSilentWithTheSoundOn) {
  const RingState s = ring_->state();
  EXPECT_FALSE(s.ringing);
  EXPECT_EQ(s.waiting, 0U);
  EXPECT_TRUE(s.enabled);
  EXPECT_TRUE(ring_->enabled());
  EXPECT_TRUE(sink_->events().empty());
  EXPECT_TRUE(out_->calls().empty());
}

// The list arrives as b, a, c and the outcome holds a and b: sorted, and without the answered one.
// The second list adds d, which changes the count and so sends an event, but the ring already
// sounds and goes on in the thread it has.
TEST_F(RingTest, TwoWaitingOrdersStartOneThreadAndAThirdKeepsIt) {
  const OrderListOutcome first = ring_->apply_order_list({{"b", kWaits}, {"a", kWaits}, {"c", kAnswered}});
  EXPECT_EQ(first.waiting, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(first.changed);
  EXPECT_TRUE(first.ringing);
  // Without a name, payloads() gives the "alert:ring" events alone. The "alert:sound" that the
  // ring's thread sends at its first start would otherwise make this comparison depend on timing.
  EXPECT_EQ(sink_->payloads(), (std::vector<std::string>{ring_json(true, 2, true)}));
  EXPECT_EQ(log_.count_text("ring: started (2 waiting)"), 1U);
  // The ring's thread works on its own time, so its calls can be read only after a start has been
  // recorded.
  ASSERT_TRUE(wait_for_starts(1));
  EXPECT_EQ(out_->calls()[0].thread_name, kThread);
  EXPECT_EQ(threads_named(kThread), 1U);
  EXPECT_TRUE(ring_->ringing());

  const OrderListOutcome second = ring_->apply_order_list({{"a", kWaits}, {"b", kWaits}, {"d", kWaits}});
  EXPECT_EQ(second.waiting, (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_TRUE(second.ringing);
  EXPECT_EQ(sink_->payloads(), (std::vector<std::string>{ring_json(true, 2, true), ring_json(true, 3, true)}));
  EXPECT_EQ(log_.count_starting("ring: started"), 1U) << "no second thread";
  EXPECT_EQ(threads_named(kThread), 1U);
  EXPECT_EQ(start_threads(out_->calls()).size(), 1U);
}

// The next play follows as soon as the sound's length has passed, and the output is not stopped in
// between: the third start comes after about 20 ms.
TEST_F(RingTest, SoundPlaysBackToBack) {
  make_ring(header_only_wav(1764));  // a 10 ms sound
  ring_->track_order("a", kWaits);
  ASSERT_TRUE(wait_for_starts(3));
  const Calls calls = out_->calls();
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i].op, Op::Start) << i << ": no stop between plays";
    EXPECT_TRUE(calls[i].result);
  }
  EXPECT_EQ(start_threads(calls).size(), 1U);
}

TEST_F(RingTest, SoundOffWhileOrdersWaitThenOnThenOff) {
  // Switched off before any order arrives, so the first event carries a count of 0. The list then
  // changes the count but starts no thread.
  ring_->set_ring_enabled(false);
  ring_->apply_order_list({{"a", kWaits}, {"b", kWaits}});
  EXPECT_EQ(sink_->payloads(), (std::vector<std::string>{ring_json(false, 0, false), ring_json(false, 2, false)}));
  EXPECT_FALSE(ring_->ringing());
  EXPECT_EQ(threads_named(kThread), 0U);
  EXPECT_TRUE(out_->calls().empty());

  // The orders were remembered while the sound was off, so switching it on rings at once without a
  // new list.
  ring_->set_ring_enabled(true);
  EXPECT_EQ(sink_->payloads().back(), ring_json(true, 2, true));
  EXPECT_EQ(log_.count_text("ring: started (2 waiting)"), 1U);
  ASSERT_TRUE(wait_for_starts(1));

  ring_->set_ring_enabled(false);
  EXPECT_EQ(sink_->payloads().back(), ring_json(false, 2, false));
  EXPECT_EQ(log_.count_text("ring: stopped (2 waiting, sound off)"), 1U);
  EXPECT_EQ(threads_named(kThread), 0U) << "joined before set_ring_enabled returns";
  EXPECT_FALSE(out_->sounding());
  // The stop is the output's last call. Had the thread started another sound after it, a Start
  // would stand here.
  EXPECT_EQ(out_->calls().back().op, Op::Stop);
  EXPECT_FALSE(ring_->ringing());
  EXPECT_EQ(ring_->state().waiting, 2U);
}

TEST_F(RingTest, LastWaitingOrderAnsweredStopsAndJoinsBeforeTheEvent) {
  // The ring's thread sends "alert:sound" as its first sound starts, while this thread answers
  // orders: only the ring's own events are looked at, and under a lock of their own.
  std::mutex mu;
  std::vector<std::size_t> threads_at_emit;
  // The hook looks at the threads at the moment of the event. A check after track_order has
  // returned could not tell whether the join came before the event or after it.
  sink_->on_emit = [&](std::string_view name, const nlohmann::ordered_json&) {
    if (name != "alert:ring") return;
    std::lock_guard lock(mu);
    threads_at_emit.push_back(threads_named(kThread));
  };
  ring_->apply_order_list({{"a", kWaits}, {"b", kWaits}});
  ASSERT_TRUE(wait_for_starts(1));
  // One of two orders answered: the count falls to 1 and is told, but the ring goes on until
  // nobody waits.
  ring_->track_order("a", kAnswered);
  EXPECT_TRUE(ring_->ringing());
  ring_->track_order("b", kAnswered);
  EXPECT_EQ(sink_->payloads(),
            (std::vector<std::string>{ring_json(true, 2, true), ring_json(true, 1, true), ring_json(false, 0, true)}));
  std::lock_guard lock(mu);
  EXPECT_EQ(threads_at_emit.back(), 0U) << "the thread had ended when \"alert:ring\" {false, 0, true} was emitted";
  EXPECT_EQ(log_.count_text("ring: stopped (0 waiting, sound on)"), 1U);
  EXPECT_EQ(threads_named(kThread), 0U);
  EXPECT_FALSE(out_->sounding());
  EXPECT_FALSE(ring_->ringing());
}

// Only a real change of the switch is told. The sound is on from the start, so the first call is
// no change, and of the two calls that follow only the first is.
TEST_F(RingTest, SwitchingToTheSameValueDoesNothing) {
  ring_->set_ring_enabled(true);
  EXPECT_TRUE(sink_->events().empty());
  ring_->set_ring_enabled(false);
  ring_->set_ring_enabled(false);
  EXPECT_EQ(sink_->payloads(), (std::vector<std::string>{ring_json(false, 0, false)}));
}

// Unlike the switch and the order lists, a reset sends its event even if nothing changed. It
// leaves the sound switch as it was, and it logs no "stopped" because nothing was ringing.
TEST_F(RingTest, ResetWhenSilentStillTellsTheState) {
  ring_->reset_order_alerts();
  EXPECT_EQ(sink_->payloads(), (std::vector<std::string>{ring_json(false, 0, true)}));
  ring_->set_ring_enabled(false);
  ring_->reset_order_alerts();
  EXPECT_EQ(sink_->payloads().back(), ring_json(false, 0, false));
  EXPECT_EQ(log_.count_starting("ring: stopped"), 0U);
  EXPECT_TRUE(out_->calls().empty());
}

TEST_F(RingTest, ResetStopsTheRingAndForgetsAnsweredOrders) {
  // An order that never waited is still remembered as answered, so without the reset below a later
  // list showing it as waiting would not ring.
  ring_->track_order("done", kAnswered);
  ring_->track_order("a", kWaits);
  ASSERT_TRUE(wait_for_starts(1));
  ring_->reset_order_alerts();
  EXPECT_EQ(sink_->payloads().back(), ring_json(false, 0, true));
  EXPECT_EQ(log_.count_text("ring: stopped (0 waiting, sound on)"), 1U);
  EXPECT_EQ(threads_named(kThread), 0U);
  EXPECT_FALSE(out_->sounding());
  // "done" was forgotten: a list that shows it waiting rings again.
  const auto outcome = ring_->apply_order_list({{"done", kWaits}});
  EXPECT_EQ(outcome.waiting, (std::vector<std::string>{"done"}));
  EXPECT_TRUE(outcome.ringing);
}

// A ringing period lasts from the first waiting order to the last answer. Its thread ends with it,
// and the next period starts a new one instead of waking the old.
TEST_F(RingTest, EachRingingPeriodHasItsOwnThread) {
  ring_->track_order("a", kWaits);
  ASSERT_TRUE(wait_for_starts(1));
  ring_->track_order("a", kAnswered);
  EXPECT_EQ(threads_named(kThread), 0U) << "the first period's thread has ended";
  ring_->track_order("b", kWaits);
  EXPECT_EQ(threads_named(kThread), 1U) << "a new thread for the second period";
  // Two in total: the first period made one start, as its sound was far from over, and the second
  // period must add its own.
  ASSERT_TRUE(wait_for_starts(2));
  const Calls calls = out_->calls();
  for (const auto& c : calls) {
    if (c.op == Op::Start) {
      EXPECT_EQ(c.thread_name, kThread);
    }
  }
  EXPECT_EQ(log_.count_starting("ring: started"), 2U);
  EXPECT_EQ(log_.count_starting("ring: stopped"), 1U);
}

// The sound is an hour and a half long: the stop must cut the play short, or the reset (which
// joins the thread) would not return within the patience.
TEST_F(RingTest, StopWhileASoundPlaysReturnsPromptly) {
  make_ring(very_long_wav());
  ring_->track_order("a", kWaits);
  ASSERT_TRUE(wait_for_starts(1));
  // The reset runs on another thread so that the test can limit its wait. Called directly, a reset
  // that blocked would hang the test instead of failing it.
  auto reset = std::async(std::launch::async, [&] { ring_->reset_order_alerts(); });
  finish_within_patience(reset, "reset_order_alerts while a sound plays");
  reset.get();
  EXPECT_EQ(threads_named(kThread), 0U);
  const Calls calls = out_->calls();
  EXPECT_EQ(starts(calls), 1U);
  EXPECT_EQ(calls.back().op, Op::Stop);
  EXPECT_FALSE(out_->sounding());
  EXPECT_EQ(sink_->payloads().back(), ring_json(false, 0, true));
}

// No device and a retry pause of two hours: the stop must end the pause, or switching the sound
// off (on the main thread) would block on the ring's lock.
TEST_F(RingTest, StopWhileThePlayerWaitsToRetryReturnsPromptly) {
  out_->set_available(false);
  make_ring({}, std::chrono::hours(2));
  ring_->track_order("a", kWaits);
  // The line is logged after the failed start, so from here on the thread is in its two-hour pause
  // or about to enter it.
  ASSERT_TRUE(log_.wait_for_text_starting("ring: PulseAudio could not play"));
  auto off = std::async(std::launch::async, [&] { ring_->set_ring_enabled(false); });
  finish_within_patience(off, "set_ring_enabled(false) while the player waits to retry");
  off.get();
  EXPECT_EQ(threads_named(kThread), 0U);
  const Calls calls = out_->calls();
  EXPECT_EQ(starts(calls), 1U) << "the pause ended by the stop, not by a retry";
  EXPECT_FALSE(calls[0].result);
  // The output is stopped even though no sound had started: stopping does not depend on the last
  // start having worked.
  EXPECT_EQ(calls.back().op, Op::Stop);
  EXPECT_EQ(sink_->payloads().back(), ring_json(false, 1, false));
  EXPECT_EQ(log_.count_text("ring: stopped (1 waiting, sound off)"), 1U);
}

// Failing to play does not end the ringing: the orders still wait, so the state stays true while
// the player tries again and again. The log line is written at the first failure of a period only;
// otherwise a machine without a device would fill the log.
TEST_F(RingTest, NoAudioDeviceLogsOncePerRingingPeriodAndKeepsRinging) {
  out_->set_available(false);
  make_ring({}, std::chrono::milliseconds(1));
  ring_->track_order("a", kWaits);
  ASSERT_TRUE(wait_for_starts(3)) << "retries";
  const std::string error =
      "ring: PulseAudio could not play zakaz_rington_pauza.wav (no audio device?) — retrying every second, no other "
      "sound is used";
  EXPECT_EQ(log_.count_text(error), 1U);
  EXPECT_TRUE(ring_->ringing());
  EXPECT_EQ(sink_->payloads(), (std::vector<std::string>{ring_json(true, 1, true)}));
  for (const auto& c : out_->calls()) EXPECT_FALSE(c.op == Op::Start && c.result);

  ring_->reset_order_alerts();
  // The reset has joined the thread, so this number no longer moves. Every start above it belongs
  // to the second period.
  const std::size_t before = starts(out_->calls());
  ring_->track_order("b", kWaits);
  ASSERT_TRUE(wait_for_starts(before + 2));
  // The start is recorded before the failure is logged, so the starts alone do not prove that the
  // second line is there yet.
  ASSERT_TRUE(log_.wait_for_text_starting("ring: PulseAudio could not play", 2));
  EXPECT_EQ(log_.count_text(error), 2U) << "once more for the new ringing period";
}

TEST_F(RingTest, DeviceComingBackIsUsedByTheNextRetry) {
  out_->set_available(false);
  make_ring(header_only_wav(1764), std::chrono::milliseconds(1));
  ring_->track_order("a", kWaits);
  // Two failed starts show that the player is already retrying when the device returns. The
  // success that follows comes from the same ringing period, without any new order.
  ASSERT_TRUE(wait_for_starts(2));
  out_->set_available(true);
  ASSERT_TRUE(out_->wait_until(
      [](const Calls& calls) {
        for (const auto& c : calls)
          if (c.op == Op::Start && c.result) return true;
        return false;
      },
      kPatience));
  EXPECT_EQ(log_.count_starting("ring: PulseAudio could not play"), 1U);
}

TEST_F(RingTest, DestructionStopsTheThreadSilently) {
  ring_->track_order("a", kWaits);
  ASSERT_TRUE(wait_for_starts(1));
  // The first sound tells that the ring is audible; after that, nothing more is said.
  ASSERT_TRUE(sink_->wait_until([](const std::vector<Emitted>& events) {
    return std::any_of(events.begin(), events.end(), [](const Emitted& e) { return e.name == "alert:sound"; });
  }));
  // Cleared only after "alert:sound" has come. Cleared earlier, that event could still arrive and
  // look as if the destruction had sent it.
  sink_->clear();
  ring_.reset();
  EXPECT_EQ(threads_named(kThread), 0U);
  EXPECT_FALSE(out_->sounding());
  EXPECT_TRUE(sink_->events().empty());
}

// The order of "alert:ring" payloads over a whole shift.
TEST_F(RingTest, AlertRingPayloadsInOrder) {
  ring_->set_ring_enabled(false);                              // off
  ring_->apply_order_list({{"a", kWaits}, {"b", kWaits}});     // two wait, silent
  ring_->apply_order_list({{"a", kWaits}, {"b", kWaits}});     // same set: nothing
  ring_->set_ring_enabled(true);                               // rings
  ring_->track_order("c", kWaits);                             // a third
  ring_->track_order("a", kAnswered);                          // answered
  ring_->apply_order_list({{"b", kWaits}, {"c", kAnswered}});  // c gone, a dropped off the list
  ring_->track_order("b", kAnswered);                          // the last one
  ring_->track_order("b", kAnswered);                          // again: nothing
  ring_->reset_order_alerts();                                 // sign-out
  EXPECT_EQ(sink_->payloads(), (std::vector<std::string>{
                                   ring_json(false, 0, false),
                                   ring_json(false, 2, false),
                                   ring_json(true, 2, true),
                                   ring_json(true, 3, true),
                                   ring_json(true, 2, true),
                                   ring_json(true, 1, true),
                                   ring_json(false, 0, true),
                                   ring_json(false, 0, true),
                               }));
  // Besides the ring's state only its audibility is told (the sound's first start).
  for (const auto& e : sink_->events()) {
    if (e.name != "alert:sound") {
      EXPECT_EQ(e.name, "alert:ring");
    }
  }
  EXPECT_EQ(log_.count_starting("ring: started"), 1U);
  EXPECT_EQ(log_.count_text("ring: stopped (0 waiting, sound on)"), 1U);
}

// One call of track_order with what it must leave behind: whether an event is sent, and how many
// orders wait afterwards.
struct TrackStep {
  const char* what;
  std::string id;
  bool waits;
  bool emits;
  unsigned waiting_after;
};

// The steps share one ring and build on each other, so their order matters. The rule they trace is
// that an answer is final: once an order has been seen as answered, a later "waits" for the same
// id neither counts nor sends an event, whether or not it ever waited here.
TEST_F(RingTest, TrackOrderSteps) {
  ring_->set_ring_enabled(false);  // the table is about the waiting set; keep the thread out of it
  sink_->clear();
  const std::vector<TrackStep> steps = {
      {"a new waiting order", "a", kWaits, true, 1},
      {"the same order again", "a", kWaits, false, 1},
      {"an answered order that never waited", "x", kAnswered, false, 1},
      {"an order answered here does not wait again", "x", kWaits, false, 1},
      {"another order that does not wait", "y", kAnswered, false, 1},
      {"... and counts as answered", "y", kWaits, false, 1},
      {"a second waiting order", "b", kWaits, true, 2},
      {"the first one answered", "a", kAnswered, true, 1},
      {"answered again", "a", kAnswered, false, 1},
      {"the last one answered", "b", kAnswered, true, 0},
      {"answered orders stay answered", "b", kWaits, false, 0},
  };
  std::size_t events = 0;
  for (const auto& s : steps) {
    ring_->track_order(s.id, s.waits);
    const auto payloads = sink_->payloads();
    // Compares with the count after the previous step, so an unexpected event is blamed on the
    // step that sent it.
    EXPECT_EQ(payloads.size(), events + (s.emits ? 1 : 0)) << s.what;
    events = payloads.size();
    if (s.emits) {
      EXPECT_EQ(payloads.back(), ring_json(false, s.waiting_after, false)) << s.what;
    }
    EXPECT_EQ(ring_->state().waiting, s.waiting_after) << s.what;
  }
}

// A list replaces the waiting set instead of adding to it: an order missing from the list stops
// waiting. Answered ids in the list go into the same memory that track_order uses. That is why
// "a", listed both ways in one step, does not wait in that step or in the next one. "Changed"
// compares the sets, so neither order nor duplicates count.
TEST_F(RingTest, OrderListRebuildsTheWaitingSet) {
  ring_->set_ring_enabled(false);
  sink_->clear();
  struct Step {
    const char* what;
    Orders orders;
    std::vector<std::string> waiting;
    bool changed;
  };
  const std::vector<Step> steps = {
      {"empty list, nothing waits", {}, {}, false},
      {"two wait, duplicates count once", {{"b", kWaits}, {"a", kWaits}, {"b", kWaits}}, {"a", "b"}, true},
      {"the same set in another order", {{"a", kWaits}, {"b", kWaits}}, {"a", "b"}, false},
      {"an id listed answered and waiting is answered", {{"a", kWaits}, {"b", kWaits}, {"a", kAnswered}}, {"b"}, true},
      {"a stays answered while the list shows it waiting", {{"a", kWaits}, {"b", kWaits}}, {"b"}, false},
      {"an order that left the list stops waiting", {{"c", kAnswered}}, {}, true},
      {"c was answered", {{"c", kWaits}, {"d", kWaits}}, {"d"}, true},
  };
  std::size_t events = 0;
  for (const auto& s : steps) {
    const OrderListOutcome out = ring_->apply_order_list(s.orders);
    EXPECT_EQ(out.waiting, s.waiting) << s.what;
    EXPECT_EQ(out.changed, s.changed) << s.what;
    EXPECT_FALSE(out.ringing) << s.what;
    const auto payloads = sink_->payloads();
    // The event follows the "changed" flag exactly: one for a changed set, none for an equal one.
    EXPECT_EQ(payloads.size(), events + (s.changed ? 1 : 0)) << s.what;
    if (s.changed) {
      EXPECT_EQ(payloads.back(), ring_json(false, static_cast<unsigned>(s.waiting.size()), false)) << s.what;
    }
    events = payloads.size();
  }
}

TEST_F(RingTest, AnsweredMemoryHoldsTheNewest1024) {
  ring_->set_ring_enabled(false);
  // The loop includes 1024 and so answers 1025 orders, one more than the memory holds. The oldest,
  // o0, has to make room.
  for (int i = 0; i <= 1024; ++i) ring_->track_order("o" + std::to_string(i), kAnswered);
  // o0 has left the memory and can ring again; o1 is still remembered.
  const auto out = ring_->apply_order_list({{"o0", kWaits}, {"o1", kWaits}, {"o1024", kWaits}});
  EXPECT_EQ(out.waiting, (std::vector<std::string>{"o0"}));
}

// The ids and the queue hold the same orders: the ids answer whether an order is known, the queue
// says which one is oldest. Both must grow and shrink together, or a forgotten order would stay in
// one of them.
TEST(RingHandled, RememberKeepsAtMost1024InInsertionOrder) {
  HandledOrders h;
  for (int i = 0; i < 1024; ++i) remember_handled_order(h, "o" + std::to_string(i));
  EXPECT_EQ(h.ids.size(), 1024U);
  EXPECT_EQ(h.queue.size(), 1024U);
  remember_handled_order(h, "o0");  // already held: changes nothing, not even its place
  EXPECT_EQ(h.queue.front(), "o0");
  EXPECT_EQ(h.queue.size(), 1024U);
  remember_handled_order(h, "new");
  EXPECT_EQ(h.ids.size(), 1024U);
  EXPECT_EQ(h.queue.size(), 1024U);
  EXPECT_FALSE(h.ids.contains("o0"));
  EXPECT_TRUE(h.ids.contains("o1"));
  EXPECT_EQ(h.queue.front(), "o1");
  EXPECT_EQ(h.queue.back(), "new");
  for (int i = 0; i < 5000; ++i) remember_handled_order(h, "m" + std::to_string(i));
  EXPECT_EQ(h.ids.size(), 1024U);
  EXPECT_EQ(h.queue.size(), 1024U);
  // After 5000 more orders the newest 1024 are m3976 to m4999, as 5000 - 1024 = 3976.
  EXPECT_EQ(h.queue.front(), "m3976");
  for (const auto& id : h.queue) EXPECT_TRUE(h.ids.contains(id));
}

// An order waits when it is said to wait and is not remembered as answered. An empty id gets no
// special treatment and waits like any other.
TEST(RingHandled, IsWaitingOrder) {
  HandledOrders h;
  remember_handled_order(h, "done");
  struct Case {
    std::string id;
    bool waits;
    bool waiting;
  };
  const std::vector<Case> cases = {
      {"a", kWaits, true},
      {"done", kWaits, false},
      {"a", kAnswered, false},
      {"", kWaits, true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_waiting_order(c.id, c.waits, h), c.waiting) << c.id << "/" << c.waits;
}

// While the ring sounds, its own sound serves as the test. The answer comes without a Play and
// without a Stop, so trying the sound cannot silence a waiting order.
TEST_F(RingTest, TestSoundWhileRingingAnswersTrueWithoutInterrupting) {
  ring_->track_order("a", kWaits);
  ASSERT_TRUE(wait_for_starts(1));
  EXPECT_TRUE(ring_->play_test_sound());
  EXPECT_EQ(out_->count(Op::Play), 0U);
  EXPECT_EQ(out_->count(Op::Stop), 0U) << "the ring sound is not interrupted";
  EXPECT_TRUE(out_->sounding());
}

// A silent ring plays the whole embedded sound through the output's blocking play and passes its
// result on. It is not a ringing period, so no "alert:ring" is sent.
TEST_F(RingTest, TestSoundWhileSilentPlaysOnce) {
  for (const bool available : {true, false}) {
    out_->set_available(available);
    const std::size_t before = out_->count(Op::Play);
    EXPECT_EQ(ring_->play_test_sound(), available);
    const Calls calls = out_->calls();
    ASSERT_EQ(out_->count(Op::Play), before + 1);
    EXPECT_EQ(calls.back().op, Op::Play);
    EXPECT_EQ(calls.back().bytes, sound::ring_sound().size());
    EXPECT_NE(calls.back().thread_name, kThread) << "played on the blocking pool";
  }
  EXPECT_TRUE(sink_->payloads("alert:ring").empty());
}

const std::string kAudible = R"({"audible":true,"reason":null})";

// Walks one ringing period through three outcomes: no server, no device, audible again.
// "alert:ring" says whether orders want attention and stays true throughout; "alert:sound" says
// whether anyone can hear it and is sent only when that answer or its reason changes.
TEST_F(RingTest, ARingThatCannotBeHeardIsToldApartFromRingingAndSoIsItsReturn) {
  out_->set_available(false);
  out_->set_failure(desktop::SoundFailure::NoServer);
  make_ring(header_only_wav(1764), std::chrono::milliseconds(1));
  ring_->track_order("a", kWaits);
  // Three failed attempts with the same cause, so that a second event would have had time to
  // appear.
  ASSERT_TRUE(wait_for_starts(3));
  EXPECT_EQ(sink_->payloads("alert:sound"), (std::vector<std::string>{R"({"audible":false,"reason":"noServer"})"}))
      << "told once, however many attempts fail";
  EXPECT_EQ(ring_->sound_output(), desktop::SoundFailure::NoServer) << "kept for a page that loads later";
  EXPECT_EQ(sink_->payloads(), (std::vector<std::string>{ring_json(true, 1, true)})) << "alert:ring stays as it was";
  // Another cause is a change, and so told.
  out_->set_failure(desktop::SoundFailure::NoDevice);
  ASSERT_TRUE(sink_->wait_until([](const std::vector<Emitted>& events) {
    return !events.empty() && events.back().payload == R"({"audible":false,"reason":"noDevice"})";
  }));

  out_->set_available(true);
  ASSERT_TRUE(sink_->wait_until(
      [](const std::vector<Emitted>& events) { return !events.empty() && events.back().payload == kAudible; }));
  EXPECT_EQ(ring_->sound_output(), desktop::SoundFailure::None);
  // Ends the thread before the events are counted. Until then the 10 ms sound repeats, and each
  // further success must add nothing to the three events.
  ring_.reset();
  const auto all = sink_->payloads("alert:sound");
  EXPECT_EQ(all.size(), 3U);
  EXPECT_EQ(std::count(all.begin(), all.end(), kAudible), 1) << "an audible ring is told once, on the change";
}

TEST_F(RingTest, TestSoundWhileARingCannotBeHeardAnswersFalse) {
  out_->set_available(false);
  make_ring(header_only_wav(1764), std::chrono::milliseconds(1));
  ring_->track_order("a", kWaits);
  // Once this event is out, the ring knows that its sound failed. Asked earlier, the test sound
  // would meet a ring whose first attempt was still undecided.
  ASSERT_TRUE(sink_->wait_until([](const std::vector<Emitted>& events) {
    return std::any_of(events.begin(), events.end(), [](const Emitted& e) { return e.name == "alert:sound"; });
  }));
  EXPECT_FALSE(ring_->play_test_sound()) << "a ring nobody hears is not reported as heard";
  // The answer comes from what the ring last learned about its own sound. The output is not tried
  // again for it.
  EXPECT_EQ(out_->count(Op::Play), 0U);
}

TEST_F(RingTest, TheTestSoundTellsWhyItCouldNotBeHeard) {
  // Unknown and working are different answers: std::nullopt means that nothing has been tried,
  // SoundFailure::None that the last attempt was heard.
  EXPECT_EQ(ring_->sound_output(), std::nullopt) << "nothing is known before the first attempt";
  out_->set_available(false);
  out_->set_failure(desktop::SoundFailure::NoDevice);
  EXPECT_FALSE(ring_->play_test_sound());
  // A second failure with the same cause is no news, so the comparison below still finds a single
  // event.
  EXPECT_FALSE(ring_->play_test_sound());
  EXPECT_EQ(sink_->payloads("alert:sound"), (std::vector<std::string>{R"({"audible":false,"reason":"noDevice"})"}));
  out_->set_available(true);
  EXPECT_TRUE(ring_->play_test_sound());
  EXPECT_EQ(sink_->payloads("alert:sound").back(), kAudible);
}

}  // namespace
}  // namespace tavrena
