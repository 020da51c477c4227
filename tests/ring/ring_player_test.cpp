// RingPlayer over the fake sound output.
#include <future>

#include <gtest/gtest.h>

#include "ring/ring_player.hpp"
#include "ring_test_support.hpp"
#include "desktop/sound/fake_sound_output.hpp"
#include "ring/ring_sound.hpp"

namespace tavrena {
namespace {

using namespace ring_test;
using Op = sound::FakeSoundOutput::Op;

// Passed to wait_until, so a test goes on only after another thread has really begun to play. A
// failed start counts too.
bool has_start(const std::vector<sound::FakeSoundOutput::Call>& calls) {
  for (const auto& c : calls)
    if (c.op == Op::Start) return true;
  return false;
}

// The length is data size divided by byte rate, rounded down: 659420 bytes at 176400 bytes per
// second give 3738 ms, and 1764 bytes give 10 ms.
TEST(RingPlayer, LengthComesFromTheSoundsHeader) {
  auto out = std::make_shared<sound::FakeSoundOutput>();
  EXPECT_EQ(RingPlayer(out).length(), std::chrono::milliseconds(3738));
  const auto short_wav = header_only_wav(1764);  // 10 ms
  EXPECT_EQ(RingPlayer(out, short_wav).length(), std::chrono::milliseconds(10));
}

// A play that runs to its end leaves a single Start and no Stop. The byte count is that of the
// whole WAV, header included, not of the samples alone.
TEST(RingPlayer, PlayOnceRunsTheSoundsLength) {
  auto out = std::make_shared<sound::FakeSoundOutput>();
  const auto wav = header_only_wav(1764);  // 10 ms
  RingPlayer player(out, wav);
  EXPECT_TRUE(player.play_ring_once());
  const auto calls = out->calls();
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(calls[0].op, Op::Start);
  EXPECT_EQ(calls[0].bytes, wav.size());
  EXPECT_TRUE(calls[0].result);
}

// With a sound this long, a player that waited out the length after a failed start would never get
// back to the test in time.
TEST(RingPlayer, PlayOnceAnswersFalseWhenTheSoundCannotStart) {
  auto out = std::make_shared<sound::FakeSoundOutput>();
  out->set_available(false);
  RingPlayer player(out, very_long_wav());
  EXPECT_FALSE(player.play_ring_once());
  ASSERT_EQ(out->count(Op::Start), 1U);
  EXPECT_FALSE(out->calls()[0].result);
}

// The sound is an hour and a half long: only stop_ring can end the play within the patience.
TEST(RingPlayer, StopRingEndsAPlayAtOnce) {
  auto out = std::make_shared<sound::FakeSoundOutput>();
  const auto wav = very_long_wav();
  RingPlayer player(out, wav);
  auto played = std::async(std::launch::async, [&] { return player.play_ring_once(); });
  // The stop has to come after the start. A stop that came first would not shorten the play, which
  // would then run its full length.
  ASSERT_TRUE(out->wait_until(has_start, kPatience));
  player.stop_ring();
  finish_within_patience(played, "play_ring_once after stop_ring");
  // False here means cut short: the start itself succeeded, but the sound did not reach its end.
  EXPECT_FALSE(played.get());
  const auto calls = out->calls();
  ASSERT_EQ(calls.size(), 2U);
  EXPECT_EQ(calls[0].op, Op::Start);
  EXPECT_EQ(calls[1].op, Op::Stop);
  EXPECT_FALSE(out->sounding());
}

TEST(RingPlayer, PlaysAfterAStopRunTheirLengthAgain) {
  auto out = std::make_shared<sound::FakeSoundOutput>();
  const auto wav = header_only_wav(1764);
  RingPlayer player(out, wav);
  player.stop_ring();
  EXPECT_TRUE(player.play_ring_once()) << "an earlier stop does not cut a later play short";
}

// The promise shows only that the thread is about to pause, so the stop may arrive before the wait
// or during it. Both must end the two hours at once, and so the flag is set before stop_ring wakes
// the player.
TEST(RingPlayer, RetryPauseEndsOnStop) {
  auto out = std::make_shared<sound::FakeSoundOutput>();
  RingPlayer player(out, sound::ring_sound(), std::chrono::hours(2));
  std::atomic<bool> stop{false};
  std::promise<void> entered;
  auto paused = std::async(std::launch::async, [&] {
    entered.set_value();
    player.pause_after_failure(stop);
  });
  entered.get_future().wait();
  stop.store(true);
  player.stop_ring();
  finish_within_patience(paused, "pause_after_failure");
}

// Nobody calls stop_ring here. The pause has to look at the flag before it waits, or a stop that
// came just earlier would be missed.
TEST(RingPlayer, RetryPauseEndsWhenStopWasSetBeforeIt) {
  auto out = std::make_shared<sound::FakeSoundOutput>();
  RingPlayer player(out, sound::ring_sound(), std::chrono::hours(2));
  std::atomic<bool> stop{true};
  auto paused = std::async(std::launch::async, [&] { player.pause_after_failure(stop); });
  finish_within_patience(paused, "pause_after_failure");
}

// Neither the flag nor stop_ring ends this pause, only its own millisecond.
TEST(RingPlayer, RetryPauseRunsOutByItself) {
  auto out = std::make_shared<sound::FakeSoundOutput>();
  RingPlayer player(out, sound::ring_sound(), std::chrono::milliseconds(1));
  std::atomic<bool> stop{false};
  auto paused = std::async(std::launch::async, [&] { player.pause_after_failure(stop); });
  finish_within_patience(paused, "pause_after_failure");
}

// This path goes through the output's blocking play, not through start and a wait, so a Play is
// recorded and the output's own result is the answer.
TEST(RingPlayer, EmbeddedSoundPlaysSynchronously) {
  for (const bool available : {true, false}) {
    auto out = std::make_shared<sound::FakeSoundOutput>();
    out->set_available(available);
    RingPlayer player(out);
    EXPECT_EQ(player.play_embedded_sound(), available);
    const auto calls = out->calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].op, Op::Play);
    EXPECT_EQ(calls[0].bytes, sound::ring_sound().size());
  }
}

}  // namespace
}  // namespace tavrena
