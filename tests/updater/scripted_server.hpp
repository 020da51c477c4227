// A loopback HTTP server that answers each connection byte for byte as a test scripts it: the
// head as given, the body in pieces with pauses between them, and then the connection closed,
// or held open without a word. For downloads whose pieces, sizes and breaks matter.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrena::testing {

class ScriptedServer {
 public:
  struct Reply {
    std::string head;  // status line and headers, without the empty line that ends them
    std::vector<std::string> pieces;
    std::chrono::milliseconds pause{0};  // before each piece
    std::chrono::milliseconds hold{0};   // silence after the last piece, before closing
  };

  ScriptedServer();
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::string url(const std::string& path) const;
  // The next connection gets this reply (connections without one are closed at once).
  void add(Reply reply);
  // Requests received so far (their first lines).
  std::vector<std::string> requests() const;

  static Reply ok(std::vector<std::string> pieces, bool with_length = true);

 private:
  void run();
  void answer(int fd);

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Reply> replies_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace tavrena::testing
