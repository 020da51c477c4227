// The live-events stream against a platform that accepts the connection and then falls
// silent: before the answer's head, or after the head of a refusal. Either way the stream is
// dropped once the idle limit passes and asked again with the back-off.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/cancel.hpp"
#include "events/event_sink.hpp"
#include "http/api_client.hpp"
#include "http/base_url.hpp"
#include "sse/live_tasks.hpp"
#include "sse/sse_task.hpp"
#include "test_app.hpp"

namespace tavrena {
namespace {

using namespace std::chrono_literals;

// Accepts connections on the loopback and answers each with `reply` (possibly nothing),
// then keeps it open without another byte.
class SilentServer {
 public:
  explicit SilentServer(std::string reply) : reply_(std::move(reply)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; `getsockname` reads the choice back for `origin()`.
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last, once the socket listens and the port is known, so a client can
    // connect as soon as the constructor returns.
    thread_ = std::thread([this] {
      while (true) {
        const int c = ::accept(fd_, nullptr, nullptr);
        // The destructor's shutdown makes `accept` fail, which is how this loop ends.
        if (c < 0) return;
        // Without MSG_NOSIGNAL, a client that has already hung up could end the whole test process
        // with SIGPIPE.
        if (!reply_.empty()) (void)::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        std::lock_guard lock(mu_);
        // The socket is kept, not closed, because a close would reach the client as an end of
        // stream instead of silence.
        clients_.push_back(c);
      }
    });
  }
  ~SilentServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    // The join comes before the walk over `clients_`, so the accept thread can no longer add to it
    // and no lock is needed.
    thread_.join();
    for (int c : clients_) ::close(c);
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Counts accepted connections, including those the client has since dropped, as none is removed
  // before destruction.
  std::size_t connections() {
    std::lock_guard lock(mu_);
    return clients_.size();
  }

 private:
  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::vector<int> clients_;
};

class StateLog final : public EventSink {
 public:
  void emit_event(std::string_view name, const nlohmann::ordered_json& payload) override {
    // The stream's thread writes here while the test's thread may read, so both sides take the
    // lock and `states()` hands out a copy.
    std::lock_guard lock(mu_);
    if (name == "live:status") states_.push_back(payload.get<std::string>());
  }
  void notify_new_orders(std::vector<NewOrderNote>) override {}
  void set_restaurant_name(std::string) override {}
  std::vector<std::string> states() {
    std::lock_guard lock(mu_);
    return states_;
  }

 private:
  std::mutex mu_;
  std::vector<std::string> states_;
};

void expect_a_silent_platform_is_asked_again(const std::string& reply) {
  SilentServer server(reply);
  auto core = testing::make_core(testing::parse_base_url(server.origin()));
  LiveTasks live;
  StateLog sink;
  CancelToken token;
  SseTimings timings;
  // Both limits are cut to a second so that three connections fit well within the 20 s deadline
  // below.
  timings.idle_limit = 1s;
  timings.max_backoff = 1s;
  std::thread task([&] { sse_task(sink, core.get<ApiClient>(), live, token, timings); });
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (server.connections() < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  // Cancel, then join, then check: the ASSERT below can return early, and destroying a thread that
  // is still joinable would terminate the process. The task also holds references to the locals
  // above.
  token.cancel();
  task.join();
  // A third connection means the stream was asked again twice after silence.
  EXPECT_GE(server.connections(), 3U) << "the silent connection was dropped and the stream asked again";
  const auto states = sink.states();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), "connecting");
  EXPECT_NE(std::find(states.begin(), states.end(), "reconnecting"), states.end());
  EXPECT_EQ(std::find(states.begin(), states.end(), "connected"), states.end()) << "never open";
}

TEST(LiveStreamSilence, APlatformThatNeverAnswersIsDroppedAfterTheIdleLimit) {
  // With an empty reply the server skips the send, so the client waits for a status line that does
  // not come.
  expect_a_silent_platform_is_asked_again("");
}

TEST(LiveStreamSilence, ARefusalWhoseBodyStallsIsDroppedAfterTheIdleLimit) {
  // The head promises 100 bytes of body and only five follow, so the client is left waiting for
  // the other 95.
  expect_a_silent_platform_is_asked_again("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 100\r\n\r\n{\"err");
}

}  // namespace
}  // namespace tavrena
