#include "double_server.hpp"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "http_text.hpp"

namespace tavrena::testing {

namespace {

using namespace std::chrono_literals;

// Headers the server library adds to a request for its own use; never sent by a client.
bool is_library_header(std::string_view name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

HeaderList request_headers(const httplib::Request& req) {
  HeaderList headers;
  for (const auto& [name, value] : req.headers) {
    if (!is_library_header(name)) headers.emplace_back(name, value);
  }
  return headers;
}

// The fault's headers replace the real answer's headers of the same name.
HeaderList merge_headers(const HeaderList& real, const HeaderList& fault) {
  HeaderList merged;
  for (const auto& header : real) {
    const bool replaced =
        std::any_of(fault.begin(), fault.end(), [&](const auto& f) { return iequals(f.first, header.first); });
    if (!replaced) merged.push_back(header);
  }
  merged.insert(merged.end(), fault.begin(), fault.end());
  return merged;
}

int port_of(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

// Closes the connection a request came on without a byte of answer. The server library does not
// hand the socket to handlers, so it is found among this process's descriptors by its two ports;
// the handler still runs on it, so the descriptor cannot be closed or reused meanwhile. The
// library's own write of the answer then fails and it closes the socket.
bool shut_connection(int local_port, int remote_port) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t local_len = sizeof local;
    socklen_t peer_len = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) != 0) continue;
    if (port_of(local) != local_port) continue;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) continue;
    if (port_of(peer) != remote_port) continue;
    return ::shutdown(fd, SHUT_RDWR) == 0;
  }
  return false;
}

}  // namespace

// --- the journal's records ----------------------------------------------------------------------

std::optional<std::string> RecordedRequest::header(std::string_view name) const { return header_in(headers, name); }

std::size_t RecordedRequest::header_count(std::string_view name) const {
  return static_cast<std::size_t>(
      std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); }));
}

std::optional<std::string> RecordedRequest::cookie(std::string_view name) const { return cookie_from(headers, name); }

// --- the server ---------------------------------------------------------------------------------

struct DoubleServer::Impl {
  explicit Impl(const PlatformDoubleOptions& o) : options(o) {}

  const PlatformDoubleOptions& options;
  httplib::Server server;
  std::thread listener;
  std::atomic<bool> started{false};
  std::atomic<bool> stopping{false};
  std::atomic<int> bound_port{0};

  RouteTable routes;
  StreamHub streams;

  struct Script {
    std::string method;
    std::string prefix;
    Fault fault;
    int left = 1;
  };
  mutable std::mutex script_mu;
  std::deque<Script> scripts;

  mutable std::mutex journal_mu;
  mutable std::condition_variable journal_cv;
  std::vector<RecordedRequest> journal;
  std::uint64_t seq = 0;
  std::function<void(const RecordedRequest&)> hook;

  // Delayed answers and stalled bodies wait here; stop() wakes them.
  mutable std::mutex wait_mu;
  std::condition_variable wait_cv;
  std::uint64_t stall_releases = 0;  // how often release_stalled() was called
  std::size_t stalled_sent = 0;      // stalled bodies that went out
  std::uint64_t hold_releases = 0;   // how often release_held() was called
  std::size_t held_now = 0;          // requests waiting for the next release_held()

  std::optional<Fault> take_fault(const std::string& method, const std::string& target, const std::string& body) {
    std::lock_guard lock(script_mu);
    for (auto it = scripts.begin(); it != scripts.end(); ++it) {
      const bool method_ok = it->method.empty() || it->method == "*" || iequals(it->method, method);
      if (!method_ok || target.compare(0, it->prefix.size(), it->prefix) != 0) continue;
      if (!it->fault.body_has.empty() && body.find(it->fault.body_has) == std::string::npos) continue;
      Fault fault = it->fault;
      if (it->left > 0 && --it->left == 0) scripts.erase(it);
      return fault;
    }
    return std::nullopt;
  }

  // Waits, unless the server stops first (then false).
  bool pause(std::chrono::milliseconds wait) {
    std::unique_lock lock(wait_mu);
    return !wait_cv.wait_for(lock, wait, [&] { return stopping.load(); });
  }

  // A request to hold counts as held before the journal shows it, so that a release_held() made
  // once a test has seen it there lets it go. Answers the release it waits for.
  std::uint64_t begin_hold() {
    std::lock_guard lock(wait_mu);
    ++held_now;
    return hold_releases;
  }
  // Waits for the release after `since`, unless the server stops first (then false).
  bool hold(std::uint64_t since) {
    std::unique_lock lock(wait_mu);
    wait_cv.wait(lock, [&] { return stopping.load() || hold_releases != since; });
    --held_now;
    return !stopping.load();
  }

  void record(const httplib::Request& req, const std::string& body, const std::string& fault) {
    RecordedRequest entry;
    entry.method = req.method;
    entry.target = req.target;
    entry.path = req.path;
    entry.headers = request_headers(req);
    entry.body = body;
    entry.at = Clock::now();
    entry.fault = fault;
    std::function<void(const RecordedRequest&)> seen;
    {
      std::lock_guard lock(journal_mu);
      entry.seq = ++seq;
      journal.push_back(entry);
      seen = hook;
    }
    journal_cv.notify_all();
    if (seen) seen(entry);
  }

  Answer route(const httplib::Request& req, const std::string& body) {
    Call call;
    call.method = req.method == "HEAD" ? "GET" : req.method;
    call.path = req.path;
    call.headers = request_headers(req);
    call.body = body;
    call.params.assign(req.params.begin(), req.params.end());
    return routes.answer(std::move(call));
  }

  void log(const httplib::Request& req, const std::string& outcome) const {
    if (!options.log_requests) return;
    std::fprintf(stderr, "%s %s -> %s\n", req.method.c_str(), req.target.c_str(), outcome.c_str());
  }

  void drop(const httplib::Request& req) {
    if (!shut_connection(req.local_port > 0 ? req.local_port : bound_port.load(), req.remote_port)) {
      std::fprintf(stderr, "platform double: the connection of %s %s was not found to drop\n", req.method.c_str(),
                   req.target.c_str());
    }
  }

  void serve(const httplib::Request& req, httplib::Response& res, const std::string& body);
  void write(httplib::Response& res, Answer answer);
  void write_truncated(httplib::Response& res, Answer answer);
  void write_stalled(httplib::Response& res, Answer answer, std::chrono::milliseconds longest);
};

void DoubleServer::Impl::serve(const httplib::Request& req, httplib::Response& res, const std::string& body) {
  auto fault = take_fault(req.method, req.target, body);
  const auto held_since = fault && fault->hold ? begin_hold() : 0;
  record(req, body, fault ? fault->describe() : std::string());

  if (fault && fault->delay.count() > 0 && !pause(fault->delay)) {
    // Stopping: the delayed answer is never given.
    drop(req);
    return;
  }
  if (fault && fault->kind == Fault::Kind::Drop && (fault->hold || fault->made_after.count() > 0)) {
    // The client hears nothing, and the platform goes on with the request later all the same.
    log(req, "dropped (" + fault->describe() + ")");
    drop(req);
    res.status = 500;
    if (fault->hold ? hold(held_since) : pause(fault->made_after)) {
      const auto late = route(req, body);
      log(req, std::to_string(late.status) + " made late, its answer lost");
    }
    return;
  }
  if (fault && fault->hold && !hold(held_since)) {
    drop(req);
    return;
  }
  if (!fault) {
    auto answer = route(req, body);
    if (answer.drop) {
      log(req, "dropped");
      drop(req);
      res.status = 500;
      return;
    }
    log(req, std::to_string(answer.status));
    write(res, std::move(answer));
    return;
  }

  Answer real;
  const bool run = fault->apply || fault->kind == Fault::Kind::Pass;
  if (run) real = route(req, body);
  // The fault's own answer, over the real one's headers when the request also ran.
  auto scripted_answer = [&] {
    Answer answer;
    answer.status = fault->status;
    answer.body = fault->body;
    answer.content_type = fault->content_type;
    answer.headers = merge_headers(run ? real.headers : HeaderList{}, fault->headers);
    return answer;
  };

  switch (fault->kind) {
    case Fault::Kind::Pass:
      log(req, std::to_string(real.status) + " (" + fault->describe() + ")");
      write(res, std::move(real));
      return;
    case Fault::Kind::Respond: {
      Answer answer = scripted_answer();
      log(req, std::to_string(answer.status) + " (" + fault->describe() + ")");
      write(res, std::move(answer));
      return;
    }
    case Fault::Kind::Drop:
      log(req, "dropped (" + fault->describe() + ")");
      drop(req);
      res.status = 500;
      return;
    case Fault::Kind::Truncate: {
      Answer answer;
      if (run) {
        answer = std::move(real);
        answer.stream.reset();
      } else {
        answer.status = fault->status;
        answer.body = fault->body;
        answer.content_type = fault->content_type;
      }
      answer.headers = merge_headers(answer.headers, fault->headers);
      log(req, std::to_string(answer.status) + " (" + fault->describe() + ")");
      write_truncated(res, std::move(answer));
      return;
    }
    case Fault::Kind::Stall: {
      Answer answer = scripted_answer();
      log(req, std::to_string(answer.status) + " (" + fault->describe() + ")");
      write_stalled(res, std::move(answer), fault->longest_stall);
      return;
    }
  }
}

void DoubleServer::Impl::write(httplib::Response& res, Answer answer) {
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
  if (answer.stream) {
    auto stream = answer.stream;
    streams.open(stream);
    const auto opened = std::chrono::steady_clock::now();
    res.set_chunked_content_provider(
        answer.content_type,
        [this, stream, opened, last = opened](std::size_t, httplib::DataSink& sink) mutable {
          auto step = streams.next(stream, 50ms, stopping);
          switch (step.kind) {
            case StreamHub::Step::Kind::Abort: return false;
            case StreamHub::Step::Kind::Finish: sink.done(); return true;
            case StreamHub::Step::Kind::Chunk:
              last = std::chrono::steady_clock::now();
              return step.chunk.empty() || sink.write(step.chunk.data(), step.chunk.size());
            case StreamHub::Step::Kind::Idle: break;
          }
          const auto now = std::chrono::steady_clock::now();
          if (now - opened >= options.stream_max_duration) {
            streams.close(stream);
            sink.done();
            return true;
          }
          if (now - last >= options.stream_heartbeat && !stream->heartbeat.empty()) {
            last = now;
            return sink.write(stream->heartbeat.data(), stream->heartbeat.size());
          }
          return true;
        },
        [this, stream](bool) { streams.close(stream); });
    return;
  }
  if (answer.status == 304 || answer.status == 204 || (answer.body.empty() && answer.status >= 300)) return;
  if (answer.as_sent && !answer.body.empty()) {
    // The server compresses a body it is given whole, but never one it reads from a provider of
    // known length.
    auto body = std::make_shared<std::string>(std::move(answer.body));
    res.set_content_provider(body->size(), answer.content_type,
                             [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               return sink.write(body->data() + offset, std::min(length, body->size() - offset));
                             });
    return;
  }
  res.set_content(answer.body, answer.content_type);
}

void DoubleServer::Impl::write_truncated(httplib::Response& res, Answer answer) {
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
  const std::size_t sent = answer.body.size() / 2;
  const std::size_t announced = std::max(answer.body.size(), sent + 1);
  auto part = std::make_shared<std::string>(answer.body.substr(0, sent));
  // The provider sends what there is and then gives up, which makes the server close the
  // connection short of the announced length.
  res.set_content_provider(announced, answer.content_type,
                           [part](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             if (offset == 0 && !part->empty()) {
                               sink.write(part->data(), part->size());
                             }
                             return false;
                           });
}

void DoubleServer::Impl::write_stalled(httplib::Response& res, Answer answer, std::chrono::milliseconds longest) {
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
  auto body = std::make_shared<std::string>(std::move(answer.body));
  // The head (with the body's length) goes out before the provider is first asked for bytes.
  res.set_content_provider(body->size(), answer.content_type,
                           [this, body, longest](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             if (offset != 0) return true;
                             std::unique_lock lock(wait_mu);
                             const auto seen = stall_releases;
                             wait_cv.wait_for(lock, longest, [&] { return stopping.load() || stall_releases != seen; });
                             if (stopping.load()) return false;
                             ++stalled_sent;
                             lock.unlock();
                             return sink.write(body->data(), body->size());
                           });
}

// --- DoubleServer -------------------------------------------------------------------------------

DoubleServer::DoubleServer(const PlatformDoubleOptions& options) : impl_(std::make_unique<Impl>(options)) {
  auto& server = impl_->server;
  Impl* impl = impl_.get();
  auto plain = [impl](const httplib::Request& req, httplib::Response& res) { impl->serve(req, res, req.body); };
  auto reading = [impl](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    std::string body;
    // The server library would take a multipart form apart while reading it; the journal and
    // the routes want its bytes as sent, so the form is read under another type for a moment.
    auto& headers = const_cast<httplib::Headers&>(req.headers);
    auto type = headers.find("Content-Type");
    const bool form = type != headers.end() && type->second.rfind("multipart/form-data", 0) == 0;
    const std::string sent_type = form ? type->second : std::string();
    if (form) type->second = "application/octet-stream";
    reader([&](const char* data, std::size_t length) {
      body.append(data, length);
      return true;
    });
    if (form) type->second = sent_type;
    impl->serve(req, res, body);
  };
  server.Get(".*", plain);
  server.Options(".*", plain);
  server.Post(".*", reading);
  server.Put(".*", reading);
  server.Patch(".*", reading);
  server.Delete(".*", reading);
  // Streams and delayed answers hold a worker each; the default pool is small.
  server.new_task_queue = [] { return new httplib::ThreadPool(64); };
  server.set_keep_alive_timeout(options.keep_alive_timeout.count());
  if (options.requests_per_connection > 0) {
    server.set_keep_alive_max_count(options.requests_per_connection);
  }
  server.set_tcp_nodelay(true);
  // Without the library's SO_REUSEPORT: a second server on a port in use must fail to start,
  // not quietly take every other connection (two test runs on one machine and one port).
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
}

DoubleServer::~DoubleServer() { stop(); }

RouteTable& DoubleServer::routes() { return impl_->routes; }
StreamHub& DoubleServer::streams() { return impl_->streams; }

int DoubleServer::start() {
  if (impl_->started.exchange(true)) throw std::runtime_error("platform double already started");
  auto& server = impl_->server;
  const auto& host = impl_->options.host;
  int port = impl_->options.port;
  if (port == 0) {
    port = server.bind_to_any_port(host);
    if (port <= 0) throw std::runtime_error("platform double: no free port");
  } else if (!server.bind_to_port(host, port)) {
    throw std::runtime_error("platform double: cannot bind " + host + ":" + std::to_string(port));
  }
  impl_->bound_port = port;
  impl_->listener = std::thread([this] {
    // A client that goes away makes the server's next write fail with SIGPIPE; the server's
    // threads (created from this one, so they inherit the mask) keep it blocked.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    impl_->server.listen_after_bind();
  });
  // The listening socket accepts already; wait until the loop runs so stop() can end it.
  while (!server.is_running()) std::this_thread::sleep_for(1ms);
  return port;
}

void DoubleServer::stop() {
  if (!impl_->started.load() || impl_->stopping.exchange(true)) return;
  { std::lock_guard lock(impl_->wait_mu); }
  impl_->wait_cv.notify_all();
  impl_->streams.wake();
  impl_->server.stop();
  if (impl_->listener.joinable()) impl_->listener.join();
}

bool DoubleServer::running() const {
  return impl_->started.load() && !impl_->stopping.load() && impl_->server.is_running();
}

int DoubleServer::port() const { return impl_->bound_port.load(); }

std::string DoubleServer::origin() const { return "http://" + impl_->options.host + ":" + std::to_string(port()); }

void DoubleServer::script(std::string method, std::string path_prefix, Fault fault, int count) {
  if (count == 0) return;
  std::lock_guard lock(impl_->script_mu);
  impl_->scripts.push_back(Impl::Script{std::move(method), std::move(path_prefix), std::move(fault), count});
}

void DoubleServer::clear_script() {
  std::lock_guard lock(impl_->script_mu);
  impl_->scripts.clear();
}

std::size_t DoubleServer::clear_script(const std::string& method, const std::string& path_prefix) {
  std::lock_guard lock(impl_->script_mu);
  return std::erase_if(impl_->scripts,
                       [&](const Impl::Script& s) { return s.method == method && s.prefix == path_prefix; });
}

std::size_t DoubleServer::scripted_left() const {
  std::lock_guard lock(impl_->script_mu);
  return impl_->scripts.size();
}

std::size_t DoubleServer::stalled_bodies_sent() const {
  std::lock_guard lock(impl_->wait_mu);
  return impl_->stalled_sent;
}

void DoubleServer::release_stalled() {
  {
    std::lock_guard lock(impl_->wait_mu);
    ++impl_->stall_releases;
  }
  impl_->wait_cv.notify_all();
}

std::size_t DoubleServer::release_held() {
  std::size_t released = 0;
  {
    std::lock_guard lock(impl_->wait_mu);
    released = impl_->held_now;
    ++impl_->hold_releases;
  }
  impl_->wait_cv.notify_all();
  return released;
}

std::vector<RecordedRequest> DoubleServer::journal() const {
  std::lock_guard lock(impl_->journal_mu);
  return impl_->journal;
}

void DoubleServer::clear_journal() {
  std::lock_guard lock(impl_->journal_mu);
  impl_->journal.clear();
}

std::optional<RecordedRequest> DoubleServer::wait_for_request(
    const std::function<bool(const RecordedRequest&)>& predicate, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->journal_mu);
  std::optional<RecordedRequest> found;
  impl_->journal_cv.wait_for(lock, timeout, [&] {
    for (const auto& entry : impl_->journal) {
      if (predicate(entry)) {
        found = entry;
        return true;
      }
    }
    return false;
  });
  return found;
}

void DoubleServer::on_request(std::function<void(const RecordedRequest&)> hook) {
  std::lock_guard lock(impl_->journal_mu);
  impl_->hook = std::move(hook);
}

}  // namespace tavrena::testing
