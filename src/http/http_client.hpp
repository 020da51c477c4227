// An HTTP client over libcurl with fixed default headers, time-outs, no redirects and a
// chosen set of schemes. The platform API, the weather service and the updater each build
// their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "http/api_error.hpp"
#include "base/cancel.hpp"

namespace tavrena::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// A header value is valid when each byte is a tab or at least 32 and not 127.
bool is_valid_header_value(std::string_view value);
// "x-qorn-client": "linux/<version>", or "linux" when that is not a valid header value.
std::string client_header_value(std::string_view version);
// "TavrenaRestaurant/<version> (Linux; WebKitGTK)", or "TavrenaRestaurant".
std::string user_agent(std::string_view version);

struct ClientConfig {
  Headers default_headers;  // sent with every request, in this order
  std::string user_agent;
  std::chrono::milliseconds connect_timeout{15000};
  std::optional<std::chrono::milliseconds> total_timeout;  // none: set per request
  bool gzip = false;
  // http is accepted only for a loopback host (debug builds of the platform client).
  bool allow_loopback_http = false;
};

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::optional<std::string> body;
  std::optional<std::chrono::milliseconds> timeout;
  // Past this many body bytes the read stops and the body counts as unreadable.
  std::size_t body_cap = 16u << 20;
  // The cap for the body of an answer whose status is not a success (0: body_cap).
  std::size_t error_body_cap = 0;
  // Streams the body instead of collecting it; answering false stops the transfer.
  std::function<bool(std::string_view)> on_chunk;
  // Streams the body of a success answer (2xx) instead of collecting it, under the same
  // `body_cap`: a body announced or arriving larger ends the read as too large, before any of
  // its excess is passed on. Any other answer's body is still collected under its own cap.
  // Answering false stops the transfer.
  std::function<bool(std::string_view)> on_success_body;
  // Called once the head of the final answer has arrived (before the body); the response
  // then holds the status, the headers and the protocol version.
  std::function<void(const struct Response&)> on_head;
  // Judges the head of the final answer before any of its body is read; answering false ends
  // the transfer there (the response keeps its head and carries a body error).
  std::function<bool(const struct Response&)> accept_head;
  std::optional<CancelToken> cancel;
  // Polled about once a second while the transfer runs; answering true ends it (for
  // idle limits of streams).
  std::function<bool()> should_abort;
  // When set, the moment `should_abort` may next answer true: between arrivals the transfer
  // then waits until that moment instead of looking each second, so a quiet stream does not
  // wake its thread in between.
  std::function<std::chrono::steady_clock::time_point()> next_check;
};

struct Response {
  std::uint16_t status = 0;
  Headers headers;           // the final answer's headers, in order, names as sent
  std::string http_version;  // "HTTP/1.1", "HTTP/2.0", ...
  std::string body;
  // Set when the body could not be read in full (cut off, over its cap, time-out).
  std::optional<TransportFailure> body_error;
  bool body_too_large = false;

  // First value of a header (case-insensitive name).
  std::optional<std::string> header(std::string_view name) const;
  std::vector<std::string> all(std::string_view name) const;
};

struct Cancelled {};
using Outcome = std::variant<Response, TransportFailure, Cancelled>;

class Client {
 public:
  // nullptr when the client cannot be built (curl unavailable or a header refused).
  static std::unique_ptr<Client> build(ClientConfig config);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  Outcome perform(const Request& request) const;
  const ClientConfig& config() const { return config_; }

 private:
  explicit Client(ClientConfig config);
  struct Shared;
  ClientConfig config_;
  std::unique_ptr<Shared> shared_;
};

// Initialises libcurl once for the process; call before any thread starts.
void global_init();

}  // namespace tavrena::http
