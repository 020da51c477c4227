// The HTTP client with the platform client's settings, against a local server.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "http/http_client.hpp"
#include "base/build_config.hpp"
#include "test_app.hpp"

namespace tavrena::http {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// A cpp-httplib server on a random port that counts what reaches it and can hold answers
// back until the test releases them.
class TestServer {
 public:
  // Keeps the address for later; nothing is bound before start(), which leaves the test time to
  // add its routes.
  explicit TestServer(const std::string& host = "127.0.0.1") : host_(host) {
    // Counted before routing, so the count is up to date before any answer goes out.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      // Requests arrive on the server's threads while the test reads the count from its own, so
      // both sides take mu_.
      std::lock_guard lock(mu_);
      ++requests_;
      paths_.push_back(req.path);
      // Unhandled lets the request go on to the routes; any other result would end it here.
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // Closes a connection after one request, so that no worker waits on an idle connection when
    // the server is stopped.
    server_.set_keep_alive_max_count(1);
  }
  ~TestServer() { stop(); }

  httplib::Server& routes() { return server_; }

  void start() {
    // Binds on the calling thread, so port_ is known before the server thread exists and url() can
    // be used as soon as start() returns.
    port_ = server_.bind_to_any_port(host_);
    ASSERT_GT(port_, 0) << "cannot bind a local port";
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is ignored by a server whose accept loop has not begun, so wait for the loop.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(server_.is_running()) << "the test server did not start";
  }
  void stop() {
    // Opens the gate first: a handler still inside hold() would keep the server from finishing,
    // and the join below could wait for as long as 30 seconds.
    release();
    // Makes a second call harmless, as when the destructor follows an explicit stop(), and covers
    // a server that never started its thread.
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  int port() const { return port_; }
  // The host is independent of the address the server is bound to, so a test can reach one server
  // under several names. An IPv6 address must be passed with its brackets, as "[::1]".
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return "http://" + host + ":" + std::to_string(port_) + path;
  }
  int requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }
  std::vector<std::string> paths() const {
    std::lock_guard lock(mu_);
    return paths_;
  }

  // Blocks a handler until release() (or 30 s).
  void hold() const {
    std::unique_lock lock(gate_mu_);
    // The predicate covers spurious wake-ups and a release() that came before the handler got
    // here. Nothing sets released_ back to false, so after one release every later hold() returns
    // at once.
    gate_cv_.wait_for(lock, 30s, [this] { return released_; });
  }
  void release() {
    {
      std::lock_guard lock(gate_mu_);
      released_ = true;
    }
    // Sent after the lock is given up, so a woken handler can take the mutex without waiting for
    // this thread.
    gate_cv_.notify_all();
  }

 private:
  std::string host_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  int requests_ = 0;
  std::vector<std::string> paths_;
  mutable std::mutex gate_mu_;
  mutable std::condition_variable gate_cv_;
  bool released_ = false;
};

// The platform client as `run` builds it (over http for the loopback test server).
std::unique_ptr<Client> platform_client(bool allow_loopback_http = true) {
  // With the default, the client may talk plain http to TestServer. With false the same address is
  // refused, as HttpLoopbackNeedsTheSwitch shows.
  auto client = Client::build(tavrena::testing::platform_client_config(allow_loopback_http));
  EXPECT_NE(client, nullptr);
  return client;
}

Request get(const std::string& url) {
  Request r;
  r.url = url;
  // An upper bound that keeps a hanging request from blocking the run; the tests about time-outs
  // and cancelling put their own value here.
  r.timeout = 10s;
  return r;
}

// Gives a reference into the outcome, so the outcome must live as long as the result is used. That
// is why tests keep it in a named variable, or read a member within the same expression. Without a
// response it records a failure and returns an empty, static one, so the test runs on and its
// expectations fail without reading invalid memory.
const Response& response_of(const Outcome& o) {
  static const Response none;
  if (const auto* r = std::get_if<Response>(&o)) return *r;
  ADD_FAILURE() << "no response: " << (std::holds_alternative<Cancelled>(o) ? "cancelled" : "transport failure");
  return none;
}

bool has_cause(const TransportFailure& f, TransportCause c) {
  // A failure carries a chain of causes, and the wanted one counts wherever it stands in it.
  return std::find(f.chain.begin(), f.chain.end(), c) != f.chain.end();
}

// ---- header values ---------------------------------------------------------------------

TEST(HeaderValues, ClientAndUserAgent) {
  EXPECT_EQ(client_header_value("0.2.7"), "linux/0.2.7");
  EXPECT_EQ(user_agent("0.2.7"), "TavrenaRestaurant/0.2.7 (Linux; WebKitGTK)");
  EXPECT_EQ(client_header_value(build::version()), "linux/0.2.7");
}

TEST(HeaderValues, FallbacksOnControlCharacters) {
  // Each text has one control character. The explicit length 6 keeps the zero at the end, which
  // construction from the plain literal would drop. Such a version is not stripped of the
  // character: the value falls back to the bare name without any version.
  for (const std::string& bad : {std::string("0.2.7\n"), std::string("0.2\r.7"), std::string("0.2.7\x7f"),
                                 std::string("0.2.7\0", 6), std::string("\x1b[0m")}) {
    EXPECT_EQ(client_header_value(bad), "linux");
    EXPECT_EQ(user_agent(bad), "TavrenaRestaurant");
  }
  // A tab and bytes of 128 and above are valid header bytes.
  EXPECT_EQ(client_header_value("0.2.7\tx"), "linux/0.2.7\tx");
  EXPECT_EQ(user_agent("0.2.7-\xC3\xA9"), "TavrenaRestaurant/0.2.7-\xC3\xA9 (Linux; WebKitGTK)");
}

TEST(HeaderValues, Validity) {
  EXPECT_TRUE(is_valid_header_value(""));
  EXPECT_TRUE(is_valid_header_value("a b\tc~"));
  // Where char is signed these bytes are negative, so a plain comparison with 32 would wrongly
  // count them as control characters.
  EXPECT_TRUE(is_valid_header_value("\x80\xFF"));
  EXPECT_FALSE(is_valid_header_value("a\x1f"));
  EXPECT_FALSE(is_valid_header_value("a\x7f"));
  EXPECT_FALSE(is_valid_header_value(std::string("a\0", 2)));
}

TEST(PlatformClient, SettingsAsRunBuildsThem) {
  const ClientConfig cfg = tavrena::testing::platform_client_config(false);
  ASSERT_EQ(cfg.default_headers.size(), 2u);
  EXPECT_EQ(cfg.default_headers[0], (std::pair<std::string, std::string>{"x-qorn-audience", "staff"}));
  EXPECT_EQ(cfg.default_headers[1], (std::pair<std::string, std::string>{"x-qorn-client", "linux/0.2.7"}));
  EXPECT_EQ(cfg.user_agent, "TavrenaRestaurant/0.2.7 (Linux; WebKitGTK)");
  EXPECT_EQ(cfg.connect_timeout, 15s);
  // No limit over the whole client; a request brings its own in Request::timeout.
  EXPECT_FALSE(cfg.total_timeout);
  EXPECT_FALSE(cfg.gzip);
  EXPECT_FALSE(cfg.allow_loopback_http);
  // http on the loopback is allowed only for a debug build whose origin is http.
  EXPECT_TRUE(tavrena::testing::platform_client_config(true).allow_loopback_http);
  // Each of the two cores lacks one of the conditions: the first has an http origin without the
  // debug flag, the second the flag with an https origin. Both must come out as not allowed.
  const auto release = tavrena::testing::make_core(tavrena::testing::parse_base_url("http://127.0.0.1:1"), false);
  EXPECT_FALSE(release.get<ApiClient>().http().config().allow_loopback_http);
  const auto https = tavrena::testing::make_core(tavrena::testing::parse_base_url("https://127.0.0.1:1"), true);
  EXPECT_FALSE(https.get<ApiClient>().http().config().allow_loopback_http);
}

TEST(ClientBuild, RefusesAnInvalidDefaultHeader) {
  ClientConfig cfg;
  cfg.default_headers = {{"x-test", "bad\nvalue"}};
  // A valid user agent here leaves the line break in the default header as the only reason for
  // refusal; the second configuration has the user agent as its only fault.
  cfg.user_agent = "ok";
  EXPECT_EQ(Client::build(cfg), nullptr);
  ClientConfig ua;
  ua.user_agent = "bad\r";
  EXPECT_EQ(Client::build(ua), nullptr);
}

// ---- requests --------------------------------------------------------------------------

TEST(HttpClient, SendsTheClientHeadersAndNoAcceptEncoding) {
  TestServer server;
  std::mutex mu;
  // Has the type of the library's own header map, with its comparison that ignores case, so the
  // request's headers can be assigned and found in whatever case they arrive.
  std::multimap<std::string, std::string, httplib::detail::ci> seen;
  std::string body;
  auto record = [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu);
    seen = req.headers;
    body = req.body;
    res.set_content("{}", "application/json");
  };
  server.routes().Get("/api/auth/me", record);
  server.routes().Post("/api/orders", record);
  server.start();
  auto client = platform_client();

  for (const bool post : {false, true}) {
    Request r = get(server.url(post ? "/api/orders" : "/api/auth/me"));
    if (post) {
      r.method = "POST";
      r.body = R"({"a":1})";
      r.headers = {{"Content-Type", "application/json"}};
    }
    const auto outcome = client->perform(r);
    EXPECT_EQ(response_of(outcome).status, 200);
    // The handler wrote these on a server thread. perform has returned, so the answer for this
    // round is in, and the lock makes the written values visible here.
    std::lock_guard lock(mu);
    EXPECT_EQ(seen.count("x-qorn-audience"), 1u);
    EXPECT_EQ(seen.find("x-qorn-audience")->second, "staff");
    ASSERT_EQ(seen.count("x-qorn-client"), 1u);
    EXPECT_EQ(seen.find("x-qorn-client")->second, "linux/0.2.7");
    ASSERT_EQ(seen.count("User-Agent"), 1u);
    EXPECT_EQ(seen.find("User-Agent")->second, "TavrenaRestaurant/0.2.7 (Linux; WebKitGTK)");
    // The find after the stream operator runs only if the count is not 0, so it never dereferences
    // the end of the map.
    EXPECT_EQ(seen.count("Accept-Encoding"), 0u) << seen.find("Accept-Encoding")->second;
    // With an Expect header a client may pause for an interim answer before it sends the body.
    EXPECT_EQ(seen.count("Expect"), 0u);
    if (post) {
      EXPECT_EQ(body, R"({"a":1})");
    }
  }
}

TEST(HttpClient, RequestHeaderOverridesDefaultOfTheSameName) {
  TestServer server;
  std::string audience;
  server.routes().Get("/h", [&](const httplib::Request& req, httplib::Response& res) {
    audience = req.get_header_value("x-qorn-audience");
    res.set_content("ok", "text/plain");
  });
  server.start();
  auto client = platform_client();
  Request r = get(server.url("/h"));
  // Written in another case than the default "x-qorn-audience", to show that header names are
  // matched without regard to case.
  r.headers = {{"X-Qorn-Audience", "other"}};
  EXPECT_EQ(response_of(client->perform(r)).status, 200);
  EXPECT_EQ(audience, "other");
}

TEST(HttpClient, AnswerHeadersAndBody) {
  TestServer server;
  server.routes().Get("/etag", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("ETag", "\"v1\"");
    // The library adds a header of the same name instead of replacing it, so two Set-Cookie lines
    // go out, and all() has to return both in their order.
    res.set_header("Set-Cookie", "a=1");
    res.set_header("Set-Cookie", "b=2");
    res.status = 200;
    res.set_content("hello", "text/plain");
  });
  server.start();
  auto client = platform_client();
  const auto outcome = client->perform(get(server.url("/etag")));
  const Response& res = response_of(outcome);
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, "hello");
  EXPECT_EQ(res.header("etag"), "\"v1\"");
  EXPECT_EQ(res.header("ETAG"), "\"v1\"");
  EXPECT_THAT(res.all("set-cookie"), ::testing::ElementsAre("a=1", "b=2"));
  EXPECT_FALSE(res.body_error);
  EXPECT_FALSE(res.body_too_large);
}

TEST(HttpClient, RedirectIsHandedBackAsItIs) {
  TestServer server;
  server.routes().Get("/from", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/to", 302); });
  // The target exists and would answer 200, so a client that followed the redirect would show it
  // both in the status and in the recorded paths.
  server.routes().Get("/to",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("no", "text/plain"); });
  server.start();
  auto client = platform_client();
  const auto outcome = client->perform(get(server.url("/from")));
  const Response& res = response_of(outcome);
  EXPECT_EQ(res.status, 302);
  EXPECT_EQ(res.header("Location"), "/to");
  EXPECT_THAT(server.paths(), ::testing::ElementsAre("/from"));
}

TEST(HttpClient, ErrorStatusIsAResponse) {
  TestServer server;
  server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_header("Retry-After", "5");
    res.set_content(R"({"error":"Topilmadi.","code":"NOT_FOUND"})", "application/json");
  });
  server.start();
  auto client = platform_client();
  const auto outcome = client->perform(get(server.url("/missing")));
  const Response& res = response_of(outcome);
  EXPECT_EQ(res.status, 404);
  EXPECT_EQ(res.header("retry-after"), "5");
  // Takes the answer on to the error the interface sees. The message comes from the body's "error"
  // text. The waiting time is a separate argument and empty here, so retryAfterSeconds is null
  // although the answer carried Retry-After.
  const ApiError e = error_from_status(res.status, read_error_body(res.body), std::nullopt);
  EXPECT_EQ(to_json(e).dump(), R"({"kind":"notFound","message":"Topilmadi.","status":404,"retryAfterSeconds":null})");
}

// ---- refused addresses -----------------------------------------------------------------

// An IPv4 address of this machine that is not a loopback address, if it has one.
std::optional<std::string> non_loopback_ipv4() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> out;
  // The test of out in the condition ends the walk at the first suitable address without an early
  // return, so freeifaddrs below is always reached.
  for (ifaddrs* a = list; a != nullptr && !out; a = a->ifa_next) {
    // An interface may come without an address, so the pointer is tested before its family is
    // read.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
    char buf[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) out = buf;
  }
  freeifaddrs(list);
  return out;
}

TEST(HttpClient, HttpToANonLoopbackHostFailsBeforeSending) {
  TestServer server("0.0.0.0");
  server.routes().Get("/x",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  server.start();
  auto client = platform_client(/*allow_loopback_http=*/true);
  // The server listens on every address, so a request that were sent would reach it.
  // 127.0.0.2 reaches it too on Linux but is not one of the client's loopback names.
  std::vector<std::string> hosts = {"127.0.0.2"};
  if (auto ip = non_loopback_ipv4()) hosts.push_back(*ip);
  for (const auto& host : hosts) {
    const auto outcome = client->perform(get(server.url("/x", host)));
    ASSERT_TRUE(std::holds_alternative<TransportFailure>(outcome)) << host;
    EXPECT_EQ(error_from_transport(std::get<TransportFailure>(outcome)).kind, ApiErrorKind::Network);
  }
  const auto remote = client->perform(get("http://example.com/"));
  EXPECT_TRUE(std::holds_alternative<TransportFailure>(remote));
  // The same address through the loopback name is served, so the server was reachable.
  EXPECT_EQ(server.requests(), 0);
  EXPECT_EQ(response_of(client->perform(get(server.url("/x")))).status, 200);
  EXPECT_EQ(server.requests(), 1);
}

TEST(HttpClient, OtherSchemesFailBeforeSending) {
  TestServer server;
  server.routes().Get("/x",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  server.start();
  auto client = platform_client(true);
  const std::string port = std::to_string(server.port());
  // The ftp and gopher addresses carry the test server's port, so a client that ignored the scheme
  // would connect there and raise the count. The last two entries have no scheme at all.
  const std::vector<std::string> urls = {"ftp://127.0.0.1:" + port + "/x", "file:///etc/hostname",
                                         "gopher://127.0.0.1:" + port + "/x", "not a url", ""};
  for (const auto& url : urls) {
    const auto outcome = client->perform(get(url));
    EXPECT_TRUE(std::holds_alternative<TransportFailure>(outcome)) << url;
  }
  EXPECT_EQ(server.requests(), 0);
}

TEST(HttpClient, HttpLoopbackNeedsTheSwitch) {
  TestServer server;
  server.routes().Get("/x",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  server.start();
  auto strict = platform_client(/*allow_loopback_http=*/false);
  for (const char* host : {"127.0.0.1", "localhost"}) {
    const auto outcome = strict->perform(get(server.url("/x", host)));
    ASSERT_TRUE(std::holds_alternative<TransportFailure>(outcome)) << host;
  }
  EXPECT_EQ(server.requests(), 0);
  auto loose = platform_client(true);
  // The same server and route that the strict client was refused, so the switch alone makes the
  // difference.
  EXPECT_EQ(response_of(loose->perform(get(server.url("/x", "localhost")))).status, 200);
}

TEST(HttpClient, HttpToTheIpv6Loopback) {
  {
    // A probe: the zeroed address leaves the port at 0, which lets the system choose a free one,
    // so a busy port cannot make the bind fail. The probe is closed before the test is skipped or
    // goes on.
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = in6addr_loopback;
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) GTEST_SKIP() << "no IPv6 loopback here";
  }
  TestServer server("::1");
  server.routes().Get("/x",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("v6", "text/plain"); });
  server.start();
  auto client = platform_client(true);
  // The server binds the bare "::1", but a URL needs the brackets to tell the address's colons
  // from the one before the port.
  const auto outcome = client->perform(get(server.url("/x", "[::1]")));
  EXPECT_EQ(response_of(outcome).body, "v6");
}

// ---- bodies, failures, time-outs and cancellation --------------------------------------

TEST(HttpClient, BodyOverItsCap) {
  TestServer server;
  server.routes().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(100000, 'x'), "text/plain");
  });
  server.start();
  auto client = platform_client();
  Request r = get(server.url("/big"));
  // The body has 100,000 bytes, far above this cap. The answer still counts as a response with its
  // status; the overrun shows in body_too_large and body_error, and at most 1,000 bytes are kept.
  r.body_cap = 1000;
  const auto outcome = client->perform(r);
  const Response& res = response_of(outcome);
  EXPECT_EQ(res.status, 200);
  EXPECT_TRUE(res.body_too_large);
  ASSERT_TRUE(res.body_error);
  EXPECT_EQ(error_from_transport(*res.body_error).kind, ApiErrorKind::Malformed);
  EXPECT_LE(res.body.size(), 1000u);
  // Exactly at the cap is fine.
  r.body_cap = 100000;
  const auto exact = client->perform(r);
  EXPECT_FALSE(response_of(exact).body_too_large);
  EXPECT_EQ(response_of(exact).body.size(), 100000u);
}

TEST(HttpClient, BodyCutOffIsMalformed) {
  TestServer server;
  server.routes().Get("/cut", [](const httplib::Request&, httplib::Response& res) {
    // Announces 1,000 bytes but sends 10. The library asks again at offset 10, the provider
    // returns false, and the connection closes with 990 bytes outstanding.
    res.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset > 0) return false;  // drops the connection after the first piece
      sink.write("0123456789", 10);
      return true;
    });
  });
  server.start();
  auto client = platform_client();
  const auto outcome = client->perform(get(server.url("/cut")));
  const Response& res = response_of(outcome);
  EXPECT_EQ(res.status, 200);
  // The head had arrived before the break, so the result is a Response that carries the failure in
  // body_error, not a TransportFailure.
  ASSERT_TRUE(res.body_error);
  EXPECT_EQ(error_from_transport(*res.body_error).kind, ApiErrorKind::Malformed);
}

TEST(HttpClient, ConnectionRefused) {
  // A bound socket that does not listen: connecting to it is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  // The bind asked for port 0, so the system chose one; this reads back which.
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int port = ntohs(addr.sin_port);
  auto client = platform_client();
  // The socket stays open during the request, so no other process can take the port and accept the
  // connection.
  const auto outcome = client->perform(get("http://127.0.0.1:" + std::to_string(port) + "/x"));
  ::close(fd);
  ASSERT_TRUE(std::holds_alternative<TransportFailure>(outcome));
  const auto& failure = std::get<TransportFailure>(outcome);
  EXPECT_TRUE(has_cause(failure, TransportCause::Connect));
  EXPECT_EQ(error_from_transport(failure).kind, ApiErrorKind::Network);
}

TEST(HttpClient, StallPastTheRequestTimeout) {
  TestServer server;
  server.routes().Get("/stall", [&server](const httplib::Request&, httplib::Response& res) {
    server.hold();
    res.set_content("late", "text/plain");
  });
  server.start();
  auto client = platform_client();
  Request r = get(server.url("/stall"));
  // Far shorter than the 30 seconds of hold(), so the time-out has to end the request. No head has
  // come by then, which makes the outcome a TransportFailure and not a Response.
  r.timeout = 300ms;
  const auto started = std::chrono::steady_clock::now();
  const auto outcome = client->perform(r);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(std::holds_alternative<TransportFailure>(outcome));
  const auto& failure = std::get<TransportFailure>(outcome);
  EXPECT_TRUE(has_cause(failure, TransportCause::Timeout));
  EXPECT_EQ(error_from_transport(failure).kind, ApiErrorKind::Timeout);
  // Set a little under the 300 ms to leave room for timer rounding; a smaller value would mean the
  // request gave up too early.
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 10s);
}

TEST(HttpClient, StallWhileReadingTheBodyIsATimeout) {
  TestServer server;
  server.routes().Get("/slow-body", [&server](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [&server](size_t offset, httplib::DataSink& sink) {
      // The first call, at offset 0, sends five bytes, and with them the client has the head. The
      // next call, at offset 5, blocks, so the time-out strikes while the body is read and ends up
      // in body_error beside status 200.
      if (offset == 0) {
        sink.write("first", 5);
        return true;
      }
      server.hold();
      sink.done();
      return true;
    });
  });
  server.start();
  auto client = platform_client();
  Request r = get(server.url("/slow-body"));
  r.timeout = 500ms;
  const auto outcome = client->perform(r);
  const Response& res = response_of(outcome);
  EXPECT_EQ(res.status, 200);
  ASSERT_TRUE(res.body_error);
  EXPECT_EQ(error_from_transport(*res.body_error).kind, ApiErrorKind::Timeout);
}

TEST(HttpClient, CancelTokenAborts) {
  TestServer server;
  server.routes().Get("/stall", [&server](const httplib::Request&, httplib::Response& res) {
    server.hold();
    res.set_content("late", "text/plain");
  });
  server.start();
  auto client = platform_client();
  Request r = get(server.url("/stall"));
  // Well above the 5 seconds allowed below, so an early return can only come from the cancel.
  r.timeout = 20s;
  CancelToken token;
  r.cancel = token;
  // Holds a copy of the token, as the request does. The copies share one state, so cancelling this
  // one reaches the transfer.
  std::thread canceller([token] {
    token.sleep_for(200ms);
    token.cancel();
  });
  const auto started = std::chrono::steady_clock::now();
  const auto outcome = client->perform(r);
  const auto took = std::chrono::steady_clock::now() - started;
  canceller.join();
  EXPECT_TRUE(std::holds_alternative<Cancelled>(outcome));
  EXPECT_LT(took, 5s);
}

TEST(HttpClient, ACancelWakesAStalledTransferAtOnce) {
  // A stalled transfer waits in a poll that ends only every second; the cancel must end it
  // now, not at the next poll. Three stops in a row rule out a lucky moment.
  TestServer server;
  server.routes().Get("/stall", [&server](const httplib::Request&, httplib::Response& res) {
    server.hold();
    res.set_content("late", "text/plain");
  });
  server.start();
  auto client = platform_client();
  for (int round = 0; round < 3; ++round) {
    Request r = get(server.url("/stall"));
    r.timeout = 20s;
    CancelToken token;
    r.cancel = token;
    // The server's count runs on through the rounds, so it is noted before the request is sent.
    // The canceller takes any change from it as the sign that this round's request has arrived.
    const auto before = server.requests();
    std::chrono::steady_clock::time_point cancelled_at;
    std::thread canceller([&] {
      while (server.requests() == before) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(50ms);  // the client sits in its wait by now
      cancelled_at = std::chrono::steady_clock::now();
      token.cancel();
    });
    const auto outcome = client->perform(r);
    const auto returned_at = std::chrono::steady_clock::now();
    // The join comes before cancelled_at is read: the other thread writes that plain variable, and
    // joining makes the value visible here without a race.
    canceller.join();
    EXPECT_TRUE(std::holds_alternative<Cancelled>(outcome));
    // Clearly less than the one-second poll, so a cancel that waited for the next poll would
    // usually go over it, and three rounds would hardly all stay below by chance.
    EXPECT_LT(returned_at - cancelled_at, 400ms) << "round " << round;
  }
}

TEST(HttpClient, AQuietStreamIsLookedAtWhenItsCheckIsDueNotEachSecond) {
  // An open stream that falls quiet after its first bytes: with the moment of its next idle
  // check named, the transfer waits until then (or a cancel) and does not wake each second.
  // The second part: a check that falls due ends the stream.
  TestServer server;
  server.routes().Get("/quiet", [&server](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/event-stream", [&server](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) return sink.write(": open\n\n", 8);
      server.hold();
      sink.done();
      return true;
    });
  });
  server.start();
  auto client = platform_client();
  // In the first round the check lies an hour ahead, so the cancel after 3.5 seconds is what ends
  // the stream. In the second it falls due 300 ms after opening, long before that cancel.
  for (const bool due : {false, true}) {
    Request r = get(server.url("/quiet"));
    r.timeout = 30s;
    CancelToken token;
    r.cancel = token;
    // These are atomic because the canceller thread reads open while the client's callbacks write
    // it.
    std::atomic<bool> open{false};
    std::atomic<int> looks{0};
    std::atomic<std::chrono::steady_clock::rep> opened_at{0};
    r.on_chunk = [&](std::string_view) {
      // Stored before open is set, so whoever sees open as true also reads a valid opening time.
      opened_at.store(std::chrono::steady_clock::now().time_since_epoch().count());
      open.store(true);
      return true;
    };
    const auto check_at = [&] {
      const std::chrono::steady_clock::time_point opened{std::chrono::steady_clock::duration(opened_at.load())};
      return opened + (due ? std::chrono::steady_clock::duration(300ms) : std::chrono::steady_clock::duration(1h));
    };
    r.should_abort = [&] {
      if (!open.load()) return false;
      // The looks while the first bytes are taken in do not count.
      const std::chrono::steady_clock::time_point opened{std::chrono::steady_clock::duration(opened_at.load())};
      // Looks in the first 500 ms are left out. Over the 3.5 seconds a look each second would
      // still add about three, which the limit of one below tells apart from a real wait.
      if (std::chrono::steady_clock::now() - opened > 500ms) ++looks;
      return std::chrono::steady_clock::now() >= check_at();
    };
    // Until the first bytes arrive there is no opening time to count from, so a moment an hour
    // ahead stands for no check due.
    r.next_check = [&] { return open.load() ? check_at() : std::chrono::steady_clock::now() + 1h; };
    std::thread canceller([&] {
      while (!open.load() && !token.cancelled()) std::this_thread::sleep_for(1ms);
      token.sleep_for(3500ms);
      token.cancel();
    });
    const auto outcome = client->perform(r);
    // Needed if the stream never opened: the canceller loops until it sees either open or a
    // cancelled token, and without this the join would not return.
    token.cancel();
    canceller.join();
    if (due) {
      const Response& res = response_of(outcome);
      // A stop through should_abort is reported in the response's body_error; the outcome
      // Cancelled is left for the token.
      EXPECT_TRUE(res.body_error) << "the due check ended the stream";
    } else {
      EXPECT_TRUE(std::holds_alternative<Cancelled>(outcome));
      EXPECT_LE(looks.load(), 1) << "the quiet stream was looked at each second";
    }
  }
}

TEST(HttpClient, AlreadyCancelledTokenSendsNothingUseful) {
  TestServer server;
  server.routes().Get("/x",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  server.start();
  auto client = platform_client();
  Request r = get(server.url("/x"));
  CancelToken token;
  // Cancelled before the request is made. The route would answer 200 at once, so the outcome shows
  // that the token is honoured even where nothing stalls.
  token.cancel();
  r.cancel = token;
  EXPECT_TRUE(std::holds_alternative<Cancelled>(client->perform(r)));
}

TEST(HttpClient, StreamedBodyAndHead) {
  TestServer server;
  server.routes().Get("/stream", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Kind", "stream");
    res.set_chunked_content_provider("text/event-stream", [](size_t offset, httplib::DataSink& sink) {
      // The offset counts the bytes sent so far: 0 and 17 are below 30 and send a line each, and
      // at 34 the stream is ended. That gives exactly the two lines compared below.
      if (offset < 30) {
        sink.write("data: 0123456789\n", 17);
      } else {
        sink.done();
      }
      return true;
    });
  });
  server.start();
  auto client = platform_client();
  Request r = get(server.url("/stream"));
  std::string streamed;
  std::uint16_t head_status = 0;
  std::string head_kind;
  // Copies out what the test needs, so nothing refers to the head after the callback has returned.
  r.on_head = [&](const Response& head) {
    head_status = head.status;
    head_kind = head.header("x-kind").value_or("");
  };
  r.on_chunk = [&](std::string_view chunk) {
    streamed += chunk;
    return true;
  };
  const auto outcome = client->perform(r);
  const Response& res = response_of(outcome);
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(head_status, 200);
  EXPECT_EQ(head_kind, "stream");
  // The pieces went to on_chunk, so they are not collected in the response as well.
  EXPECT_TRUE(res.body.empty());
  EXPECT_EQ(streamed, "data: 0123456789\ndata: 0123456789\n");
  EXPECT_FALSE(res.body_error);
}

TEST(HttpClient, ASuccessBodyStreamsUnderItsCapAndAnErrorBodyIsCollected) {
  TestServer server;
  // Three pieces of 1,000 bytes without a length, and a body of announced length.
  server.routes().Get("/pieces", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
      if (offset < 3000) {
        // The offsets 0, 1000 and 2000 give the letters a, b and c, so the joined text also proves
        // the order of the pieces.
        const std::string piece(1000, static_cast<char>('a' + offset / 1000));
        sink.write(piece.data(), piece.size());
      } else {
        sink.done();
      }
      return true;
    });
  });
  server.routes().Get("/announced", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(5000, 'x'), "application/octet-stream");
  });
  server.routes().Get("/refused", [](const httplib::Request&, httplib::Response& res) {
    res.status = 403;
    res.set_content(R"({"message":"no"})", "application/json");
  });
  server.start();
  auto client = platform_client();
  std::string streamed;
  // Clears streamed first, so each call's checks see that call alone. The lambda returns the
  // Response by value, which matters because the outcome it comes from is a temporary.
  auto fetch = [&](const std::string& path, std::size_t cap, std::size_t stop_after = SIZE_MAX) {
    streamed.clear();
    Request r = get(server.url(path));
    r.body_cap = cap;
    r.on_success_body = [&streamed, stop_after](std::string_view piece) {
      streamed += piece;
      // False asks the client to stop. With the default SIZE_MAX this does not happen; with 1000
      // it happens once the first 1,000 bytes are in.
      return streamed.size() < stop_after;
    };
    return response_of(client->perform(r));
  };

  const Response whole = fetch("/pieces", 3000);
  EXPECT_EQ(streamed, std::string(1000, 'a') + std::string(1000, 'b') + std::string(1000, 'c'));
  EXPECT_TRUE(whole.body.empty());
  EXPECT_FALSE(whole.body_error);

  // Arriving past the cap: nothing past it is passed on.
  const Response over = fetch("/pieces", 2500);
  EXPECT_TRUE(over.body_too_large);
  EXPECT_TRUE(over.body_error);
  EXPECT_LE(streamed.size(), 2500u);

  // Announced past the cap: refused before any of it.
  const Response announced = fetch("/announced", 4999);
  EXPECT_TRUE(announced.body_too_large);
  EXPECT_EQ(streamed, "");
  EXPECT_EQ(fetch("/announced", 5000).body_error, std::nullopt);
  EXPECT_EQ(streamed.size(), 5000u);

  // A sink that stops ends the transfer as the caller's own stop.
  const Response stopped = fetch("/pieces", 3000, 1000);
  ASSERT_TRUE(stopped.body_error);
  // Tells the two ways of ending early apart: both set body_error, but body_too_large belongs to
  // the cap alone.
  EXPECT_FALSE(stopped.body_too_large);
  EXPECT_LT(streamed.size(), 3000u);

  // Any other answer's body is collected as usual, for its error.
  const Response refused = fetch("/refused", 3000);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body, R"({"message":"no"})");
  // on_success_body is not called for status 403, so the error text is found in body and the sink
  // stays empty.
  EXPECT_EQ(streamed, "");
}

}  // namespace
}  // namespace tavrena::http
