// A small stand-in for the platform's order endpoints on 127.0.0.1 (random port): orders
// by id with ETags, PATCH applies the status as sent, the dispatch POST, the day summary,
// answers scripted per request (also "apply, then lose the answer"), and a journal of
// every request.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tavrena::testing {

struct Recorded {
  std::string method;
  std::string target;  // path with query
  std::string body;
  std::optional<std::string> if_none_match;
  std::optional<std::string> content_type;
};

// How one request is answered instead of the normal handling.
struct Scripted {
  enum class Kind {
    Respond,        // status and body as given; nothing is changed
    ApplyRespond,   // the request is carried out, then answered with status and body as given
    ApplyDrop,      // the request is carried out, then the connection is closed without an answer
    Drop,           // the connection is closed without an answer; nothing is changed
  };
  Kind kind = Kind::Respond;
  int status = 200;
  std::string body;

  static Scripted respond(int status, std::string body) { return {Kind::Respond, status, std::move(body)}; }
  static Scripted apply_respond(int status, std::string body) {
    return {Kind::ApplyRespond, status, std::move(body)};
  }
  static Scripted apply_drop() { return {Kind::ApplyDrop, 0, {}}; }
  static Scripted drop() { return {Kind::Drop, 0, {}}; }
};

class LocalPlatform {
 public:
  LocalPlatform();
  ~LocalPlatform();
  LocalPlatform(const LocalPlatform&) = delete;
  LocalPlatform& operator=(const LocalPlatform&) = delete;

  std::string origin() const;

  // An order record as the platform keeps it (key order as given).
  void put_order(const nlohmann::ordered_json& order);
  std::optional<nlohmann::ordered_json> order(const std::string& id) const;
  // The body GET /api/restaurant/summary answers (with an ETag that changes with the body).
  void set_summary_body(std::string body);

  // The next request with this method whose target equals `target` (and whose body holds
  // `body_part`, when given) is answered so.
  void script(std::string method, std::string target, Scripted how, std::string body_part = {});

  // Called with each request as it arrives, before it is answered (on the server's thread).
  void on_request(std::function<void(const Recorded&)> hook);

  std::vector<Recorded> journal() const;
  // "PATCH /api/orders/o1 {"status":"CONFIRMED"}", "GET /api/orders/o1" …
  std::vector<std::string> journal_lines() const;
  void clear_journal();

 private:
  struct Answer {
    int status = 200;
    std::string body;
    std::optional<std::string> etag;
  };
  void handle(const httplib::Request& req, httplib::Response& res);
  // The normal answer; changes the orders for PATCH.
  Answer serve(const std::string& method, const std::string& target, const std::string& body,
               const std::optional<std::string>& if_none_match);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mu_;
  std::map<std::string, nlohmann::ordered_json> orders_;
  std::map<std::string, std::uint64_t> versions_;
  std::string summary_body_;
  std::uint64_t summary_version_ = 0;
  struct Script {
    std::string method;
    std::string target;
    std::string body_part;
    Scripted how;
  };
  std::deque<Script> scripts_;
  std::vector<Recorded> journal_;
  std::function<void(const Recorded&)> hook_;
};

}  // namespace tavrena::testing
