/*
 * Turns SIGINT and SIGTERM into a readable pipe: the constructor blocks both signals and detaches
 * a thread that sits in sigwait, records the signal and writes one byte. Nothing here reads that
 * byte, so the descriptor stays readable and later waits return at once.
 */
#include "stop_signal.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace tavrena::platform_program {

StopSignal::StopSignal() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("no pipe for the stop signal");
  read_fd_ = ends[0];
  std::thread([this, signals, fd = ends[1]] {
    int received = 0;
    sigwait(&signals, &received);
    // Stored before the write, so whoever wakes on the pipe already finds the signal's number.
    received_.store(received);
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(fd, &byte, 1);
  }).detach();
}

void StopSignal::wait() const {
  pollfd fds[1] = {{read_fd_, POLLIN, 0}};
  while (::poll(fds, 1, -1) < 0 && errno == EINTR) {
  }
}

const char* StopSignal::name() const {
  switch (received_.load()) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "";
  }
}

}  // namespace tavrena::platform_program
