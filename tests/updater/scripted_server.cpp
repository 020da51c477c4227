/*
 * Binds a loopback port in the constructor and serves it from one background thread, which polls
 * for a connection, answers it from the front of the reply queue and closes it before taking the
 * next. The test's thread queues replies and reads back the request lines while that thread runs,
 * so both sides reach these lists under one mutex. The destructor sets the stop flag, notifies the
 * waiting thread and joins it before closing the listening socket.
 */
#include "scripted_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tavrena::testing {

ScriptedServer::ScriptedServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // sin_port stays 0, so the kernel picks a free port; getsockname then reads back which one.
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 16) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("scripted server: no loopback port");
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { run(); });
}

ScriptedServer::~ScriptedServer() {
  stop_ = true;
  cv_.notify_all();
  thread_.join();
  ::close(listen_fd_);
}

std::string ScriptedServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void ScriptedServer::add(Reply reply) {
  std::lock_guard lock(mu_);
  replies_.push_back(std::move(reply));
}

std::vector<std::string> ScriptedServer::requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

ScriptedServer::Reply ScriptedServer::ok(std::vector<std::string> pieces, bool with_length) {
  std::size_t size = 0;
  for (const auto& p : pieces) size += p.size();
  Reply r;
  r.head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close";
  if (with_length) r.head += "\r\nContent-Length: " + std::to_string(size);
  r.pieces = std::move(pieces);
  r.pause = std::chrono::milliseconds(100);
  return r;
}

void ScriptedServer::run() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // Waits at most 50 ms, so that the loop sees stop_ when no one connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    answer(fd);
    ::close(fd);
  }
}

void ScriptedServer::answer(int fd) {
  std::string request;
  char buf[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    request.append(buf, static_cast<std::size_t>(n));
  }
  Reply reply;
  {
    std::lock_guard lock(mu_);
    requests_.push_back(request.substr(0, request.find("\r\n")));
    if (replies_.empty()) return;
    // Taken out of the queue under the lock and sent without it, so that add and requests do not
    // wait while the pieces go out.
    reply = std::move(replies_.front());
    replies_.pop_front();
  }
  auto send_all = [fd](const std::string& s) {
    std::size_t off = 0;
    while (off < s.size()) {
      // A client that hangs up halfway gives an error here; without MSG_NOSIGNAL it would raise
      // SIGPIPE, which by default ends the test program.
      const ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return false;
      off += static_cast<std::size_t>(n);
    }
    return true;
  };
  auto wait = [this](std::chrono::milliseconds d) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, d, [this] { return stop_.load(); });
  };
  if (!send_all(reply.head + "\r\n\r\n")) return;
  for (const auto& piece : reply.pieces) {
    wait(reply.pause);
    if (stop_ || !send_all(piece)) return;
  }
  wait(reply.hold);
}

}  // namespace tavrena::testing
