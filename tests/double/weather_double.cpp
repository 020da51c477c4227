#include "weather_double.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tavrena::testing {

namespace {

bool iequals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 418: return "I'm a teapot";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

bool write_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

WeatherAnswer WeatherAnswer::ok(std::string json_body) {
  WeatherAnswer a;
  a.body = std::move(json_body);
  a.headers = {{"Content-Type", "application/json"}};
  return a;
}

WeatherAnswer WeatherAnswer::status_only(int status, std::vector<std::pair<std::string, std::string>> headers) {
  WeatherAnswer a;
  a.status = status;
  a.headers = std::move(headers);
  return a;
}

std::string WeatherRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return {};
}

bool WeatherRequest::has_header(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& kv) { return iequals(kv.first, name); });
}

struct WeatherDouble::Impl {
  mutable std::mutex mu;
  mutable std::condition_variable cv;
  int listen_fd = -1;
  int port = 0;
  bool stopping = false;
  bool released = false;
  std::size_t held = 0;
  std::deque<WeatherAnswer> scripted;
  WeatherAnswer fallback = WeatherAnswer::status_only(503);
  std::vector<WeatherRequest> journal;
  std::thread acceptor;
  std::list<std::thread> connections;

  void accept_loop() {
    for (;;) {
      const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        std::lock_guard lock(mu);
        if (stopping) return;
        continue;
      }
      std::lock_guard lock(mu);
      if (stopping) {
        ::close(fd);
        return;
      }
      connections.emplace_back([this, fd] { serve(fd); });
    }
  }

  void serve(int fd) {
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) {
        ::close(fd);
        return;
      }
      head.append(buf, static_cast<std::size_t>(n));
    }
    WeatherRequest req;
    std::size_t pos = head.find("\r\n");
    const std::string line = head.substr(0, pos);
    const auto sp1 = line.find(' ');
    const auto sp2 = line.find(' ', sp1 + 1);
    if (sp1 != std::string::npos && sp2 != std::string::npos) {
      req.method = line.substr(0, sp1);
      req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    }
    while (pos != std::string::npos) {
      const std::size_t next = head.find("\r\n", pos + 2);
      if (next == std::string::npos || next == pos + 2) break;
      const std::string h = head.substr(pos + 2, next - pos - 2);
      const auto colon = h.find(':');
      if (colon != std::string::npos) req.headers.emplace_back(trim(h.substr(0, colon)), trim(h.substr(colon + 1)));
      pos = next;
    }

    WeatherAnswer answer;
    {
      std::unique_lock lock(mu);
      journal.push_back(req);
      if (!scripted.empty()) {
        answer = std::move(scripted.front());
        scripted.pop_front();
      } else {
        answer = fallback;
      }
      cv.notify_all();
      if (answer.hold) {
        ++held;
        cv.notify_all();
        cv.wait(lock, [this] { return released || stopping; });
        --held;
      }
    }
    if (!answer.drop) {
      const std::string body = answer.gzip ? WeatherDouble::gzip(answer.body) : answer.body;
      std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) + "\r\n";
      for (const auto& [k, v] : answer.headers) out += k + ": " + v + "\r\n";
      if (answer.gzip) out += "Content-Encoding: gzip\r\n";
      out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
      out += body;
      write_all(fd, out);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }
};

WeatherDouble::WeatherDouble() : impl_(std::make_unique<Impl>()) {}
WeatherDouble::~WeatherDouble() { stop(); }

int WeatherDouble::start() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("weather double: no socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("weather double: cannot listen");
  }
  impl_->listen_fd = fd;
  impl_->port = ntohs(addr.sin_port);
  impl_->acceptor = std::thread([this] { impl_->accept_loop(); });
  return impl_->port;
}

void WeatherDouble::stop() {
  {
    std::lock_guard lock(impl_->mu);
    if (impl_->listen_fd < 0) return;
    impl_->stopping = true;
  }
  impl_->cv.notify_all();
  ::shutdown(impl_->listen_fd, SHUT_RDWR);
  if (impl_->acceptor.joinable()) impl_->acceptor.join();
  std::list<std::thread> threads;
  {
    std::lock_guard lock(impl_->mu);
    threads.swap(impl_->connections);
  }
  for (auto& t : threads) t.join();
  ::close(impl_->listen_fd);
  impl_->listen_fd = -1;
}

std::string WeatherDouble::origin() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

void WeatherDouble::script(WeatherAnswer answer) {
  std::lock_guard lock(impl_->mu);
  impl_->scripted.push_back(std::move(answer));
}

void WeatherDouble::set_default(WeatherAnswer answer) {
  std::lock_guard lock(impl_->mu);
  impl_->fallback = std::move(answer);
}

void WeatherDouble::release_held() {
  {
    std::lock_guard lock(impl_->mu);
    impl_->released = true;
  }
  impl_->cv.notify_all();
}

std::vector<WeatherRequest> WeatherDouble::requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->journal;
}

std::size_t WeatherDouble::request_count() const {
  std::lock_guard lock(impl_->mu);
  return impl_->journal.size();
}

bool WeatherDouble::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->cv.wait_for(lock, timeout, [&] { return impl_->journal.size() >= count; });
}

bool WeatherDouble::wait_for_held(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->cv.wait_for(lock, timeout, [&] { return impl_->held >= count; });
}

std::string WeatherDouble::gzip(const std::string& body) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("weather double: deflateInit2");
  }
  std::string out;
  out.resize(deflateBound(&zs, static_cast<uLong>(body.size())) + 32);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  zs.avail_in = static_cast<uInt>(body.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("weather double: deflate");
  out.resize(zs.total_out);
  return out;
}

}  // namespace tavrena::testing
