// A local stand-in for the outside weather service: the platform double's server core on the
// loopback interface, without routes, answering every request with the next scripted answer (or
// the default one) and keeping a journal of the requests. The answers are written byte for byte
// as scripted, so a test controls sizes and compression exactly.
//
// Every operation is safe to call from any thread, also while requests are being served.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrena::testing {

struct WeatherAnswer {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // added to the answer
  bool gzip = false;  // the body is sent gzip-compressed, with Content-Encoding: gzip
  bool drop = false;  // the connection is closed without an answer
  bool hold = false;  // the answer waits until release_held()

  static WeatherAnswer ok(std::string json_body);
  static WeatherAnswer status_only(int status, std::vector<std::pair<std::string, std::string>> headers = {});
};

struct WeatherRequest {
  std::string method;
  std::string target;  // path with query, as sent
  std::vector<std::pair<std::string, std::string>> headers;

  // The first header of that name (compared case-insensitively), or "" when there is none.
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const;
};

class WeatherDouble {
 public:
  WeatherDouble();
  ~WeatherDouble();  // stops the server
  WeatherDouble(const WeatherDouble&) = delete;
  WeatherDouble& operator=(const WeatherDouble&) = delete;

  // Binds a free port on 127.0.0.1 and starts serving; answers the port. Throws
  // std::runtime_error when the port cannot be bound.
  int start();
  // Releases held answers, stops serving and waits for the server's threads.
  void stop();
  std::string origin() const;  // "http://127.0.0.1:<port>"

  // The next requests get these answers, in order; afterwards the default answer.
  void script(WeatherAnswer answer);
  void set_default(WeatherAnswer answer);
  // Lets every held answer (and every later one scripted to hold) go.
  void release_held();

  std::vector<WeatherRequest> requests() const;
  std::size_t request_count() const;
  // Waits until at least `count` requests have arrived; false on time-out.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Waits until `count` answers are being held; false on time-out.
  bool wait_for_held(std::size_t count, std::chrono::milliseconds timeout) const;

  // The body gzip-compressed (for tests that check sizes).
  static std::string gzip(const std::string& body);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrena::testing
