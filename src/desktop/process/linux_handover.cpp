/*
 * Finds the running program's file through /proc, spawns a program in a session of its own and
 * ends this process without unwinding. The single-instance lock is let go through a callback
 * handed in at construction, which has to run before the spawn if the new copy is to take the
 * lock.
 */
#include "desktop/process/linux_handover.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <spdlog/spdlog.h>

extern char** environ;

namespace tavrena::desktop {

namespace {

class LinuxHandover final : public ProcessHandover {
 public:
  explicit LinuxHandover(std::function<void()> release) : release_(std::move(release)) {}

  std::optional<std::filesystem::path> running_program() override {
    std::string buf(256, '\0');
    for (;;) {
      // readlink neither ends the text with a zero nor reports a cut, so a result that fills the
      // buffer counts as cut. A path of 255 bytes fits the first buffer of 256; one of 256 goes
      // round again with 512.
      const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
      if (n < 0) return std::nullopt;
      if (static_cast<std::size_t>(n) < buf.size()) {
        buf.resize(static_cast<std::size_t>(n));
        break;
      }
      buf.resize(buf.size() * 2);
    }
    // The file was removed or replaced since this process started: there is nothing to update.
    constexpr std::string_view kDeleted = " (deleted)";
    if (buf.size() >= kDeleted.size() && std::string_view(buf).substr(buf.size() - kDeleted.size()) == kDeleted) {
      return std::nullopt;
    }
    return std::filesystem::path(buf);
  }

  void release_instance() override {
    // Calling an empty std::function would throw, so an absent callback means there is nothing to
    // let go.
    if (release_) release_();
  }

  std::optional<std::string> start_detached(const std::filesystem::path& program) override {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // Nothing of this process leaks into the new one but standard output and error.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals survive an exec; without these two settings the new program
    // would inherit them. They take effect through the flags set below.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (rc != 0) return std::string(std::strerror(rc));
    return std::nullopt;
  }

  void exit_process(int code) override {
    // _Exit runs no destructors and flushes no streams, so the loggers and then stdio are flushed
    // by hand first.
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { l->flush(); });
    std::fflush(nullptr);
    std::_Exit(code);
  }

 private:
  std::function<void()> release_;
};

}  // namespace

std::unique_ptr<ProcessHandover> make_linux_handover(std::function<void()> release_instance) {
  return std::make_unique<LinuxHandover>(std::move(release_instance));
}

}  // namespace tavrena::desktop
