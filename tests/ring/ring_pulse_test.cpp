// The PulseAudio sound output: without a server (always), and on a private PulseAudio server
// with a null sink (when scripts/setup --tests unpacked one, or the machine has pulseaudio).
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
    EXPECT_EQ(threads_named("new-order-ring"), 0U);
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
// the test ends.
class PrivatePulseServer {
 public:
  // The pulseaudio that scripts/setup --tests unpacked from Debian's package (never installed,
  // so the machine runs no sound server of the tests'), else the machine's on PATH.
  struct Program {
    std::string file;
    std::string library_path;  // its own libraries, when unpacked
    std::string modules;       // its modules folder, when unpacked
  };
  static std::optional<Program> program() {
    const std::filesystem::path unpacked = std::filesystem::path(TAVRENA_TEST_SERVERS) / "pulseaudio" / "root";
    if (::access((unpacked / "usr/bin/pulseaudio").c_str(), X_OK) == 0) {
      Program p{(unpacked / "usr/bin/pulseaudio").string(), {}, {}};
      std::error_code ec;
      for (const auto& lib : std::filesystem::directory_iterator(unpacked / "usr/lib", ec)) {
        const auto name = lib.path().filename().string();
        if (name.starts_with("pulse-")) p.modules = (lib.path() / "modules").string();
        if (std::filesystem::exists(lib.path() / "pulseaudio")) p.library_path = (lib.path() / "pulseaudio").string();
      }
      return p;
    }
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string p = path;
    std::size_t start = 0;
    while (start <= p.size()) {
      const std::size_t end = p.find(':', start);
      const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
      const auto file = std::filesystem::path(dir) / "pulseaudio";
      if (!dir.empty() && ::access(file.c_str(), X_OK) == 0) return Program{file.string(), {}, {}};
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return std::nullopt;
  }
  static bool installed() { return program().has_value(); }

  bool start() {
    folder_ = std::make_unique<testing::TempDir>();
    const auto& dir = folder_->path();
    socket_ = dir / "native";
    const std::string native = "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_.string();
    const auto server = program();
    if (!server) return false;
    std::vector<std::string> args = {server->file,
                                     "-n",
                                     "--daemonize=no",
                                     "--use-pid-file=false",
                                     "--system=false",
                                     "--exit-idle-time=30",
                                     "--disallow-exit=false",
                                     "--log-target=stderr",
                                     "--log-level=error",
                                     "--load=module-null-sink",
                                     native};
    if (!server->modules.empty()) args.push_back("--dl-search-path=" + server->modules);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"HOME=" + dir.string(), "XDG_RUNTIME_DIR=" + dir.string(),
                                    "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                    std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "")};
    if (!server->library_path.empty()) env.push_back("LD_LIBRARY_PATH=" + server->library_path);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, server->file.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
      pid_ = -1;
      return false;
    }
    // Ready once its socket exists (or given up when it ended).
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < give_up) {
      if (std::filesystem::exists(socket_)) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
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
    if (!PrivatePulseServer::installed()) GTEST_SKIP() << "pulseaudio is not installed";
    ASSERT_TRUE(server_.start()) << "the private PulseAudio server did not start";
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
  ASSERT_TRUE(again.start());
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
