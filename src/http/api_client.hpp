// The platform API client: one HTTP client, the stored session's cookie (read from the
// credential store once per session and kept, see CachedSessionStore), the GET response cache
// and the connection health.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "http/api_error.hpp"
#include "http/base_url.hpp"
#include "http/http_client.hpp"
#include "base/cancel.hpp"

namespace tavrena {

class SessionStore;

// What the API client tells the rest of the program.
class ApiListener {
 public:
  virtual ~ApiListener() = default;
  // The platform refused the session; `time_up` when it had reached the end of its time.
  virtual void expire_session(bool time_up) = 0;
  virtual void emit_connection_status(bool online) = 0;
};

struct RequestBody {
  enum class Kind { None, Json, Raw };
  Kind kind = Kind::None;
  std::string content_type;
  std::string bytes;

  static RequestBody none() { return {}; }
  static RequestBody json(const nlohmann::json& value);
  // A record written in its own key order.
  static RequestBody json(const nlohmann::ordered_json& value);
  static RequestBody raw(std::string content_type, std::string bytes);
};

// What a request that begins now goes with: the session epoch, and the stored session's cookie
// header when one is held.
struct RequestSession {
  std::uint64_t epoch = 0;
  std::optional<std::string> cookie;
};

// An HTTP answer of any status, with the session epoch its request began in.
struct ApiResponse {
  http::Response http;
  std::uint64_t epoch = 0;
};

struct BinaryBody {
  std::string bytes;
  std::string content_type;
  std::optional<std::string> file_name;
};

// A byte answer whose body went to a sink as it arrived.
struct StreamedBody {
  std::string content_type;
  std::optional<std::string> file_name;
  std::uint64_t size = 0;     // bytes passed to the sink
  bool sink_stopped = false;  // the sink ended the transfer (the answer itself was good so far)
};
using BodySink = std::function<bool(std::string_view)>;

template <class T>
struct Fetched {
  T value;
  bool from_cache = false;
};

template <class T>
using Decoder = std::function<std::optional<T>(const nlohmann::json&)>;
// A decoder of the answer's text itself, for a record read straight from it by the strict
// reader's rules (records::parse_record).
template <class T>
using TextDecoder = std::function<std::optional<T>(std::string_view)>;

// Body caps while reading: JSON answers, error bodies.
inline constexpr std::size_t kJsonBodyCap = 16u << 20;
inline constexpr std::size_t kErrorBodyCap = 64u << 10;
inline constexpr std::size_t kCacheBodyLimit = 2u << 20;
inline constexpr std::size_t kCachePaths = 16;

// The file name of a Content-Disposition header, reduced to safe characters.
std::optional<std::string> content_disposition_filename(std::string_view header);
// The session cookie ("qorn_staff") of one Set-Cookie header, when it is that cookie.
struct SessionCookie {
  std::string value;
  std::optional<std::int64_t> max_age;
  bool removes = false;  // an empty value, max-age at most 0, or an expiry date already past
};
std::optional<SessionCookie> parse_session_cookie(std::string_view set_cookie);

// Retry-After as whole seconds: an unsigned decimal with an optional "+", nothing else.
std::optional<std::uint64_t> parse_retry_after(std::string_view value);

class ApiClient {
 public:
  ApiClient(http::BaseUrl base_url, std::chrono::milliseconds timeout, std::unique_ptr<http::Client> client,
            std::shared_ptr<SessionStore> sessions, std::shared_ptr<ApiListener> listener, bool debug);

  const http::BaseUrl& base_url() const { return base_url_; }
  bool debug() const { return debug_; }
  SessionStore& sessions() const { return *sessions_; }
  const http::Client& http() const { return *client_; }
  std::chrono::milliseconds timeout() const { return timeout_; }

  // The session epoch: bumped at logout, at session end and at the start of a login. Work
  // that began in an older epoch saves no cookie and ends no session.
  std::uint64_t epoch() const { return epoch_.load(); }
  void bump_epoch();
  // The desk signs out: in one step the epoch moves on and the stored session is forgotten, so
  // nothing begun from now on carries it; answers its cookie header, for the sign-out's own
  // request. Until the next epoch (a login begins) no request is sent at all.
  std::optional<std::string> sign_out();
  // The epoch and cookie a request that begins now goes with; `noSession` after a sign-out, when
  // nothing is sent.
  Result<RequestSession> request_session();

  // The full URL of an API path, or `invalid` for a path that could leave the API.
  Result<std::string> api_url(std::string_view path) const;

  // Sends one request and answers the HTTP answer of any status, or the error of a refused
  // path or of a request that got no answer. Set-Cookie answers renew or remove the session.
  Result<ApiResponse> send_request(std::string_view method, std::string_view path, std::string_view accept,
                                   const RequestBody& body, std::optional<std::string> etag = std::nullopt,
                                   const std::optional<CancelToken>& cancel = std::nullopt,
                                   std::size_t body_cap = kJsonBodyCap,
                                   std::function<bool(const http::Response&)> accept_head = {},
                                   BodySink success_body = {});
  // The error for an answer whose status is not a success; a 401 ends the session.
  ApiError error_from_response(const ApiResponse& response);
  // The outcome of one finished request: success, or its error.
  void record_outcome(const std::optional<ApiError>& failure);

  // GET of a JSON record through the response cache.
  template <class T>
  Result<Fetched<T>> get_json(std::string_view path, const Decoder<T>& decode) {
    std::optional<T> out;
    auto r = get_json_checked(path, [&](const nlohmann::json& j) {
      out = decode(j);
      return out.has_value();
    });
    if (!r) return r.error();
    return Fetched<T>{std::move(*out), *r};
  }
  // The same for a record read straight from the answer's text.
  template <class T>
  Result<Fetched<T>> get_record(std::string_view path, const TextDecoder<T>& decode) {
    std::optional<T> out;
    auto r = get_text_checked(path, [&](std::string_view text) {
      out = decode(text);
      return out.has_value();
    });
    if (!r) return r.error();
    return Fetched<T>{std::move(*out), *r};
  }
  // A request other than GET with an optional JSON body, answered by any JSON value.
  Result<nlohmann::json> send_json(std::string_view method, std::string_view path,
                                   const std::optional<nlohmann::json>& body);
  // A request whose success answer is a JSON record read by `decode`; a body that does not read
  // (an empty one included) is `malformed`. With `on_no_content`, a 204 answer is a success
  // without a body that gives that value.
  template <class T>
  Result<T> send_json(std::string_view method, std::string_view path, const std::optional<nlohmann::json>& body,
                      const Decoder<T>& decode) {
    return send_json(method, path, body ? RequestBody::json(*body) : RequestBody::none(), decode);
  }
  template <class T>
  Result<T> send_json(std::string_view method, std::string_view path, const RequestBody& body, const Decoder<T>& decode,
                      std::optional<T> on_no_content = std::nullopt) {
    std::optional<T> out;
    auto r = send_json_checked(
        method, path, body,
        [&](const nlohmann::json& j) {
          out = decode(j);
          return out.has_value();
        },
        on_no_content.has_value());
    if (!r) return r.error();
    if (!*r) return std::move(*on_no_content);
    return std::move(*out);
  }
  // GET of a byte answer of one of `allowed_types` (another type is refused on its head) and
  // at most `max_size` bytes.
  Result<BinaryBody> get_bytes(std::string_view path, std::string_view accept,
                               const std::vector<std::string>& allowed_types, std::size_t max_size);
  // The same, the body passed to `sink` as it arrives instead of held, so memory stays flat
  // whatever its size. A sink that answers false ends the transfer: the head is still
  // answered, with `sink_stopped`, and the platform counts as reached.
  Result<StreamedBody> stream_bytes(std::string_view path, std::string_view accept,
                                    const std::vector<std::string>& allowed_types, std::size_t max_size,
                                    const BodySink& sink);
  void clear_response_cache();
  std::size_t cached_paths() const;

  // Connection health.
  bool offline() const { return offline_.load(); }
  std::optional<std::string> last_success_at() const;
  std::optional<ApiErrorKind> last_error_kind() const;

 private:
  using Check = std::function<bool(const nlohmann::json&)>;
  Result<bool> get_json_checked(std::string_view path, const Check& check);
  // GET through the response cache; `check` tells whether the answer's text reads.
  Result<bool> get_text_checked(std::string_view path, const std::function<bool(std::string_view)>& check);
  // The answer read, or none for a 204 when `no_content_ok`.
  Result<std::optional<nlohmann::json>> send_json_checked(std::string_view method, std::string_view path,
                                                          const RequestBody& body, const Check& check,
                                                          bool no_content_ok = false);
  Result<StreamedBody> fetch_bytes(std::string_view path, std::string_view accept,
                                   const std::vector<std::string>& allowed_types, std::size_t max_size,
                                   const BodySink& sink, std::string* collected);
  // "qorn_staff=<cookie>" from the stored session, when there is a usable one.
  std::optional<std::string> session_cookie_header() const;
  void process_set_cookies(const http::Response& response, std::uint64_t epoch);
  // Whether the stored session has come to the end of its time.
  bool session_time_up();
  // Keeps an answer of the session epoch `epoch`; one of an ended session is dropped.
  void store_in_cache(const std::string& path, const std::string& etag, const std::string& body, std::uint64_t epoch);

  struct CachedResponse {
    std::string etag;
    std::string body;
    std::uint64_t epoch = 0;  // the session epoch of the request that fetched it
  };

  http::BaseUrl base_url_;
  std::string host_;
  std::chrono::milliseconds timeout_;
  std::unique_ptr<http::Client> client_;
  std::shared_ptr<SessionStore> sessions_;
  std::shared_ptr<ApiListener> listener_;
  bool debug_;

  std::atomic<std::uint64_t> epoch_{0};
  std::mutex epoch_mu_;      // orders session saves and cache stores against epoch bumps; before cache_mu_
  bool signed_out_ = false;  // the epoch began with the desk's own sign-out (guarded by epoch_mu_)

  mutable std::mutex cache_mu_;
  std::unordered_map<std::string, CachedResponse> cache_;

  std::atomic<bool> offline_{false};
  mutable std::mutex success_mu_;
  std::optional<std::string> last_success_;
  mutable std::mutex kind_mu_;
  std::optional<ApiErrorKind> last_error_kind_;
};

}  // namespace tavrena
