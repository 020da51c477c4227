// The PulseAudio sound output: without a server (always), and on a private PulseAudio server
// with a null sink (pulse_server.sh: the one scripts/setup --tests unpacked, or the machine's).
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "desktop/pulse/pulse_sound_output.hpp"
#include "ring/ring.hpp"
#include "ring_test_support.hpp"
#include "temp_dir.hpp"
#include "ring/ring_sound.hpp"
#include "test_paths.hpp"

extern char** environ;

namespace tavrena {
namespace {

using namespace ring_test;

// Points the sound output at another server for the test's duration.
class ServerEnv {
 public:
  explicit ServerEnv(const std::string& server) {
    if (const char* old = std::getenv("PULSE_SERVER")) old_ = old;
    ::setenv("PULSE_SERVER", server.c_str(), 1);
  }
  ~ServerEnv() {
    if (old_) {
      ::setenv("PULSE_SERVER", old_->c_str(), 1);
    } else {
      ::unsetenv("PULSE_SERVER");
    }
  }
  ServerEnv(const ServerEnv&) = delete;
  ServerEnv& operator=(const ServerEnv&) = delete;

 private:
  std::optional<std::string> old_;
};

template <class F>
auto within_patience(F f) {
  auto fut = std::async(std::launch::async, std::move(f));
  finish_within_patience(fut, "the sound output");
  return fut.get();
}

TEST(RingPulse, WithoutAServerASoundCannotStart) {
  const testing::TempDir dir;
  ServerEnv env("unix:" + (dir / "no-server").string());
  auto out = desktop::make_pulse_sound_output();
  const auto wav = tone_wav(100);
  EXPECT_FALSE(within_patience([&] { return out->start(wav); }));
  EXPECT_FALSE(within_patience([&] { return out->play(wav); }));
  EXPECT_FALSE(within_patience([&] { return out->start(wav); })) << "a second attempt fails the same way";
  out->stop();
}

TEST(RingPulse, WithoutAServerTheRingKeepsRingingAndStops) {
  const testing::TempDir dir;
  ServerEnv env("unix:" + (dir / "no-server").string());
  LogCapture log("ring");
  {
    auto sink = std::make_shared<RecordingSink>();
    Ring ring(sink, std::make_shared<RingPlayer>(desktop::make_pulse_sound_output()));
    ring.track_order("a", true);
    ASSERT_TRUE(log.wait_for_text_starting("ring: PulseAudio could not play zakaz_rington_pauza.wav"));
    EXPECT_TRUE(ring.ringing());
    within_patience([&] { ring.reset_order_alerts(); });
    // The ring's thread is joined by now. The sound output's own thread, started from it, carries
    // its name until it names itself, a moment later: only a thread of the ring that outlived its
    // stop keeps the name.
    EXPECT_TRUE(wait_for_no_thread_named("new-order-ring")) << "the ring's thread outlived its stop";
  }
}

TEST(RingPulse, SoundsThatCannotBePlayedAreRefused) {
  auto out = desktop::make_pulse_sound_output();
  std::vector<std::uint8_t> not_wav(64, 0);
  EXPECT_FALSE(out->start(not_wav));
  EXPECT_FALSE(out->play(not_wav));
  EXPECT_FALSE(out->start(riff({{"fmt ", fmt_body(3, 2, 44100, 32)}, {"data", std::vector<std::uint8_t>(64)}})));
}

// A PulseAudio server of the test's own, on its own socket, with one null sink; stopped when
// the test ends. pulse_server.sh says which program it is and what it runs with.
class PrivatePulseServer {
 public:
  enum class Start { started, missing, failed };

  Start start() {
    folder_ = std::make_unique<testing::TempDir>();
    socket_ = folder_->path() / "native";
    std::string script = test_paths::pulse_server();
    std::string folder = folder_->path().string();
    char* argv[] = {script.data(), folder.data(), nullptr};
    if (::posix_spawn(&pid_, script.c_str(), nullptr, nullptr, argv, environ) != 0) {
      pid_ = -1;
      return Start::failed;
    }
    // Ready once its socket exists (or given up when it ended).
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < give_up) {
      if (std::filesystem::exists(socket_)) return Start::started;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 77 ? Start::missing : Start::failed;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Start::failed;
  }

  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

  ~PrivatePulseServer() { stop(); }

  std::string address() const { return "unix:" + socket_.string(); }

 private:
  std::unique_ptr<testing::TempDir> folder_;  // the server's home and socket
  std::filesystem::path socket_;
  pid_t pid_ = -1;
};

class RingPulseServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto started = server_.start();
    if (started == PrivatePulseServer::Start::missing) GTEST_SKIP() << "there is no pulseaudio to run";
    ASSERT_EQ(started, PrivatePulseServer::Start::started) << "the private PulseAudio server did not start";
    env_.emplace(server_.address());
  }
  void TearDown() override {
    out_.reset();
    env_.reset();
  }

  PrivatePulseServer server_;
  std::optional<ServerEnv> env_;
  std::shared_ptr<desktop::SoundOutput> out_ = desktop::make_pulse_sound_output();
};

TEST_F(RingPulseServer, PlaysAShortSoundToItsEnd) {
  const auto wav = tone_wav(150);
  EXPECT_TRUE(within_patience([&] { return out_->play(wav); }));
  EXPECT_TRUE(within_patience([&] { return out_->play(wav); })) << "and again on the same connection";
}

TEST_F(RingPulseServer, StartsTheRingSoundAndStopsIt) {
  EXPECT_TRUE(within_patience([&] { return out_->start(sound::ring_sound()); }));
  out_->stop();
  EXPECT_TRUE(within_patience([&] { return out_->start(sound::ring_sound()); }));
  EXPECT_TRUE(within_patience([&] { return out_->start(sound::ring_sound()); })) << "a start replaces the sound";
  out_->stop();
}

TEST_F(RingPulseServer, AStopCutsAPlayShort) {
  // The ring sound plays 3.7 s; a stop from another thread ends the play, which still counts as
  // played. Either the stop comes while it plays (true) or before it started (false): both end
  // the play at once.
  auto played = std::async(std::launch::async, [&] { return out_->play(sound::ring_sound()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  out_->stop();
  finish_within_patience(played, "play after stop");
  played.get();
  EXPECT_TRUE(within_patience([&] { return out_->play(tone_wav(50)); })) << "usable after the stop";
}

TEST_F(RingPulseServer, ServerGoneThenBack) {
  const auto wav = tone_wav(50);
  ASSERT_TRUE(within_patience([&] { return out_->play(wav); }));
  server_.stop();
  EXPECT_FALSE(within_patience([&] { return out_->start(wav); }));
  EXPECT_FALSE(within_patience([&] { return out_->play(wav); }));
  PrivatePulseServer again;
  ASSERT_EQ(again.start(), PrivatePulseServer::Start::started);
  ServerEnv env(again.address());
  EXPECT_TRUE(within_patience([&] { return out_->play(wav); })) << "connects afresh";
}

TEST_F(RingPulseServer, TheRingPlaysThroughTheServer) {
  LogCapture log("ring");
  {
    auto sink = std::make_shared<RecordingSink>();
    Ring ring(sink, std::make_shared<RingPlayer>(out_));
    ring.track_order("a", true);
    EXPECT_TRUE(within_patience([&] { return ring.play_test_sound(); }));
    within_patience([&] { ring.reset_order_alerts(); });
    EXPECT_TRUE(within_patience([&] { return ring.play_test_sound(); })) << "silent again: the test sound plays";
  }
  EXPECT_EQ(log.count_starting("ring: PulseAudio could not play"), 0U);
}

}  // namespace
}  // namespace tavrena
