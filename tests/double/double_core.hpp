// What the areas of the platform double are built from: the answer a route gives, the request
// as a route sees it, the table that finds the route for a request, and the hub of open
// streams. Each area (sign-in, the restaurant, orders, …) keeps its own data and adds its routes
// to the table when it is made; the server (double_server.hpp) turns requests into calls and
// answers into bytes, with the scripted failures and the journal.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform_double.hpp"

namespace tavrena::testing {

// A held-open answer: what is queued is sent chunk by chunk until the stream ends.
struct Stream {
  std::deque<std::string> chunks;
  bool end = false;       // finish cleanly once the chunks are out
  bool abort = false;     // break the connection
  std::string heartbeat;  // sent when the stream has been idle a while; empty: nothing
};

struct Answer {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  HeaderList headers;
  std::shared_ptr<Stream> stream;  // a stream instead of a body
  // The body goes out byte for byte with its length, never compressed by the server (an
  // outside service's answer whose sizes and encoding a test sets exactly).
  bool as_sent = false;
  bool drop = false;  // the connection is closed without any answer
};

Answer json_answer(int status, const Json& body);
// {"error": message, "code": code}; no code when empty.
Answer error_answer(int status, std::string_view message, std::string_view code = {});
Answer not_found();
Answer unauthorized();
Answer forbidden();
Answer bad_request(std::string_view message = "So'rov noto'g'ri.");
Answer method_not_allowed(std::string_view allow);

// Who may use a route.
enum class Access {
  Anyone,
  SignedIn,  // a valid session
  Staff,     // a valid session of an account that works for this restaurant
};

// One request as a route sees it.
struct Call {
  std::string method;            // HEAD is read as GET
  std::string path;              // decoded, without the query
  std::vector<std::string> ids;  // the values of the route's "{id}" segments, in order
  HeaderList headers;
  std::string body;
  std::vector<std::pair<std::string, std::string>> params;  // the query
  std::optional<Account> user;                              // the admitted account; none for routes open to anyone

  std::optional<std::string> param(std::string_view name) const;
  std::optional<std::string> header(std::string_view name) const;
};

using Handler = std::function<Answer(const Call&)>;
// Admits a request to a route of the given access (the account) or refuses it (the answer).
using Gate = std::function<std::variant<Account, Answer>(Access, const HeaderList&)>;

// The routes of every area. Routes are added before the server starts and never change after.
class RouteTable {
 public:
  // `pattern` is a path; a segment "{id}" matches an identifier ("/api/orders/{id}/dispatch").
  void add(std::string method, std::string pattern, Access access, Handler handler);
  void set_gate(Gate gate);
  // Answers the requests whose path no route has (default: 404), as they are: no gate, no ETag.
  void set_fallback(Handler handler);

  // The answer of the request's route: 404 when no route has its path, 405 with Allow when
  // none has its method, the gate's refusal when it is not admitted. Every JSON record read
  // with GET carries a strong ETag over its body, and a request that already holds it gets 304.
  Answer answer(Call call) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    Access access;
    Handler handler;
  };
  static bool matches(const Route& route, const std::vector<std::string_view>& parts, std::vector<std::string>& ids);

  std::vector<Route> routes_;
  Gate gate_;
  Handler fallback_;
};

// The open streams. A route answers with a new stream; the server opens it here when the
// answer goes out and asks for the next step until it ends.
class StreamHub {
 public:
  void open(std::shared_ptr<Stream> stream);
  void close(const std::shared_ptr<Stream>& stream);
  // Queues what `make` answers on every open stream. `make` runs under the hub's lock, so
  // chunks numbered in it reach every stream in the order of their numbers.
  void broadcast(const std::function<std::string()>& make);
  // Ends every open stream: cleanly (the closing chunk) or by breaking the connection.
  void end_all(bool cleanly);
  std::size_t size() const;
  bool wait_for(std::size_t count, std::chrono::milliseconds timeout) const;
  // Wakes every waiting stream (the server stops).
  void wake();

  struct Step {
    enum class Kind { Chunk, Abort, Finish, Idle } kind;
    std::string chunk;
  };
  // The next step of one stream, waiting up to `wait` for one: a chunk to send; Abort when the
  // stream is broken off or the server stops; Finish when it ends cleanly; Idle when nothing
  // happened. A stream that aborts or finishes has left the hub when this answers.
  Step next(const std::shared_ptr<Stream>& stream, std::chrono::milliseconds wait, const std::atomic<bool>& stopping);

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::list<std::shared_ptr<Stream>> streams_;
};

}  // namespace tavrena::testing
