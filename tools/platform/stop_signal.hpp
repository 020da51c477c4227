// SIGINT and SIGTERM for a program that polls: a thread of its own takes them and makes a pipe
// readable, which a loop can poll beside its other descriptors.
#pragma once

#include <atomic>

namespace tavrena::platform_program {

class StopSignal {
 public:
  // Blocks the two signals in this thread, so every thread started after it inherits the mask;
  // make it before anything starts threads.
  StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  int fd() const { return read_fd_; }  // readable once a signal came
  void wait() const;                   // until a signal came
  int received() const { return received_.load(); }
  const char* name() const;  // "SIGINT", "SIGTERM", or "" before one came

 private:
  int read_fd_ = -1;
  std::atomic<int> received_{0};
};

}  // namespace tavrena::platform_program
