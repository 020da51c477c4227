/*
 * Carries requests to the platform under the stored session. The public calls go through
 * `send_request`, which checks the path, takes the cookie together with the current epoch,
 * performs the request and files session cookies from the answer; `record_outcome` then turns the
 * result into the connection state. The epoch is what keeps sessions apart: a sign-out, an
 * accepted 401 and `bump_epoch` move it on, and an answer carrying an older one may change neither
 * the stored session nor the cache. Where two locks are needed, `epoch_mu_` is taken before
 * `cache_mu_`.
 */
#include "http/api_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"
#include "desktop/secrets/session_store.hpp"

namespace tavrena {

namespace {

// Bytes above 126 fail, so UTF-8 text in a header is refused as a whole. An empty string passes,
// and callers that need content test for it themselves.
bool visible_ascii(std::string_view s, bool allow_tab = true) {
  return std::all_of(s.begin(), s.end(), [&](char ch) {
    const auto b = static_cast<unsigned char>(ch);
    return (b >= 32 && b <= 126) || (allow_tab && b == '\t');
  });
}

bool contains_ci(std::string_view hay, std::string_view needle) {
  // Only `hay` is lowered, so `needle` must already be in lower case.
  return text::lower_ascii(hay).find(needle) != std::string::npos;
}

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

std::shared_ptr<spdlog::logger> http_log() { return logger("http"); }

}  // namespace

RequestBody RequestBody::json(const nlohmann::json& value) {
  RequestBody b;
  b.kind = Kind::Json;
  b.content_type = "application/json";
  // Invalid UTF-8 in a string would make `dump` throw; with `replace` it becomes U+FFFD and the
  // request still goes out.
  b.bytes = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return b;
}

// The ordered type writes its keys in insertion order, where plain `nlohmann::json` sorts them.
RequestBody RequestBody::json(const nlohmann::ordered_json& value) {
  RequestBody b;
  b.kind = Kind::Json;
  b.content_type = "application/json";
  b.bytes = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return b;
}

RequestBody RequestBody::raw(std::string content_type, std::string bytes) {
  RequestBody b;
  b.kind = Kind::Raw;
  b.content_type = std::move(content_type);
  b.bytes = std::move(bytes);
  return b;
}

std::optional<std::string> content_disposition_filename(std::string_view header) {
  const auto at = header.find("filename=");
  if (at == std::string_view::npos) return std::nullopt;
  // 9 is the length of "filename=". The extended form `filename*=` does not contain that text, so
  // it is not picked up here.
  std::string rest = text::trim_ascii(header.substr(at + 9));
  std::string name;
  if (!rest.empty() && rest.front() == '"') {
    const auto close = rest.find('"', 1);
    // With no closing quote, the rest of the header is taken as the name.
    name = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    name = text::trim_ascii(rest.substr(0, rest.find(';')));
  }
  // Directories go first, then characters outside the small set: `"a/b report.xlsx"` becomes `b
  // report.xlsx` and is kept as `breport.xlsx`.
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string kept;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_') kept.push_back(c);
  }
  // A leading dot would allow `..` or a hidden file as the name; the caller gets nullopt and must
  // pick its own.
  if (kept.empty() || kept.size() > 120 || kept.front() == '.') return std::nullopt;
  return kept;
}

// Reads the seconds form only; an HTTP date contains letters and gives nullopt.
std::optional<std::uint64_t> parse_retry_after(std::string_view value) {
  if (!visible_ascii(value)) return std::nullopt;
  std::string v = text::trim_ascii(value);
  if (!v.empty() && v.front() == '+') v.erase(0, 1);
  // The largest 64-bit value has 20 digits. Leading zeros count towards the limit, and a lone "+"
  // ends here as empty.
  if (v.empty() || v.size() > 20) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned overflow would wrap silently. At n =
    // 1844674407370955161 a final 5 still fits and gives the maximum, while a final 6 is refused.
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

ApiClient::ApiClient(http::BaseUrl base_url, std::chrono::milliseconds timeout, std::unique_ptr<http::Client> client,
                     std::shared_ptr<SessionStore> sessions, std::shared_ptr<ApiListener> listener, bool debug)
    : base_url_(std::move(base_url)),
      timeout_(timeout),
      client_(std::move(client)),
      sessions_(std::move(sessions)),
      listener_(std::move(listener)),
      debug_(debug) {
  // Read from the member, as the parameter has already been moved from. Stored sessions are
  // compared with this host.
  host_ = base_url_.host;
}

// Starts a new session epoch and lifts the block that `sign_out` sets. Requests still under way
// keep the old number, so their cookies and bodies are dropped on arrival.
void ApiClient::bump_epoch() {
  std::lock_guard lock(epoch_mu_);
  epoch_.fetch_add(1);
  signed_out_ = false;
}

std::optional<std::string> ApiClient::sign_out() {
  std::optional<std::string> cookie;
  {
    std::lock_guard lock(epoch_mu_);
    // Must come before the deletion: this copy is the caller's last chance to have the cookie of
    // the ended session.
    cookie = session_cookie_header();
    (void)sessions_->delete_stored_session();
    epoch_.fetch_add(1);
    // Set in the same locked step as the new epoch, so a request gets either the old cookie with
    // the old epoch or `NoSession`.
    signed_out_ = true;
  }
  // Can wait until the lock is released, because `store_in_cache` already refuses answers of the
  // old epoch.
  clear_response_cache();
  return cookie;
}

Result<RequestSession> ApiClient::request_session() {
  // The cookie goes with the epoch it was read in: a session ended by a 401 deletes its cookie
  // in the same step as it moves the epoch on, so no request of the next epoch sends it.
  std::lock_guard lock(epoch_mu_);
  if (signed_out_) return ApiError(ApiErrorKind::NoSession);
  // Having no stored cookie is not an error: the request goes out without a `Cookie` header.
  return RequestSession{epoch_.load(), session_cookie_header()};
}

Result<std::string> ApiClient::api_url(std::string_view path) const {
  const ApiError refused(ApiErrorKind::Invalid);
  if (path.size() <= 4 || path.substr(0, 5) != "/api/") return refused;
  // Only the path can climb or double its slashes; a query may hold dots (an audit cursor
  // such as "a..b" is the platform's own).
  const auto route = path.substr(0, path.find('?'));
  if (route.find("//") != std::string_view::npos || route.find("..") != std::string_view::npos) return refused;
  // Nothing that a server or URL layer could turn into another path or a fragment.
  for (char c : path) {
    const auto b = static_cast<unsigned char>(c);
    // Spaces, control characters and non-ASCII bytes must already be percent-encoded by the
    // caller.
    if (b <= 32 || b >= 127 || c == '\\' || c == '#') return refused;
  }
  // Looks at the query too: `?c=a.b` passes, but `?c=a%2Eb` is refused.
  if (contains_ci(path, "%2e")) return refused;
  return base_url_.origin + std::string(path);
}

// Both callers hold `epoch_mu_`. That matters because this read can also delete the stored
// session, and saving a new one happens under the same lock.
std::optional<std::string> ApiClient::session_cookie_header() const {
  auto loaded = sessions_->load_stored_session();
  if (!loaded || !loaded->has_value()) return std::nullopt;
  const StoredSession& s = **loaded;
  // A cookie saved for another host is removed and not sent to this one. A session stored without
  // a host is accepted.
  if (s.api_host && *s.api_host != host_) {
    (void)sessions_->delete_stored_session();
    return std::nullopt;
  }
  std::string value = "qorn_staff=" + s.cookie;
  if (!http::is_valid_header_value(value)) return std::nullopt;
  return value;
}

Result<ApiResponse> ApiClient::send_request(std::string_view method, std::string_view path, std::string_view accept,
                                            const RequestBody& body, std::optional<std::string> etag,
                                            const std::optional<CancelToken>& cancel, std::size_t body_cap,
                                            std::function<bool(const http::Response&)> accept_head,
                                            BodySink success_body) {
  auto url = api_url(path);
  if (!url) return url.error();
  auto session = request_session();
  if (!session) {
    http_log()->debug("{} {} not sent: signed out", method, path);
    return session.error();
  }
  // Fixed before sending and returned with the answer, so later steps can tell whether the session
  // ended in between.
  const std::uint64_t epoch = session->epoch;
  auto& cookie = session->cookie;

  http::Request req;
  req.method = std::string(method);
  req.url = std::move(*url);
  req.timeout = timeout_;
  req.body_cap = body_cap;
  // Errors have a limit of their own, so a large `body_cap` for a download does not apply to an
  // error text.
  req.error_body_cap = kErrorBodyCap;
  req.headers.emplace_back("Accept", std::string(accept));
  if (cookie) req.headers.emplace_back("Cookie", std::move(*cookie));
  if (etag) req.headers.emplace_back("If-None-Match", *etag);
  if (body.kind != RequestBody::Kind::None) {
    req.headers.emplace_back("Content-Type", body.content_type);
    req.body = body.bytes;
  }
  req.cancel = cancel;
  req.accept_head = std::move(accept_head);
  req.on_success_body = std::move(success_body);

  const auto start = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> head_at;
  // The logged time ends at the head, so a long download does not look like a slow answer. The
  // lambda holds a reference to a local, which outlives the `perform` call below.
  req.on_head = [&head_at](const http::Response&) { head_at = std::chrono::steady_clock::now(); };
  auto outcome = client_->perform(req);

  if (auto* resp = std::get_if<http::Response>(&outcome)) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        head_at.value_or(std::chrono::steady_clock::now()) - start)
                        .count();
    http_log()->debug("{} {} → {} in {} ms", method, path, resp->status, ms);
    // Runs for every status, before the caller looks at it, so an error answer can also set or
    // remove the session cookie.
    process_set_cookies(*resp, epoch);
    return ApiResponse{std::move(*resp), epoch};
  }
  if (std::holds_alternative<http::Cancelled>(outcome)) {
    // A cancelled request is the end of its task; it reaches nobody.
    return ApiError(ApiErrorKind::Network);
  }
  ApiError err = error_from_transport(std::get<TransportFailure>(outcome));
  http_log()->info("{} {} failed: {}", method, path, log_name(err.kind));
  return err;
}

// nullopt means the header is not a readable session cookie; a header that ends the session is
// still returned, with `removes` set.
std::optional<SessionCookie> parse_session_cookie(std::string_view value) {
  if (!visible_ascii(value)) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Adds at least one part even for an empty value, so `parts[0]` below exists.
  while (true) {
    const auto semi = value.find(';', start);
    parts.emplace_back(value.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  const auto eq = parts[0].find('=');
  if (eq == std::string::npos || text::trim_ascii(parts[0].substr(0, eq)) != "qorn_staff") return std::nullopt;
  SessionCookie out;
  out.value = text::trim_ascii(parts[0].substr(eq + 1));
  while (!out.value.empty() && out.value.front() == '"') out.value.erase(0, 1);
  while (!out.value.empty() && out.value.back() == '"') out.value.pop_back();
  bool expired_by_date = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const auto& part = parts[i];
    const auto peq = part.find('=');
    const std::string name =
        peq == std::string::npos ? text::lower_ascii(part) : text::lower_ascii(text::trim_ascii(part.substr(0, peq)));
    const std::string val = peq == std::string::npos ? std::string() : text::trim_ascii(part.substr(peq + 1));
    if (name == "max-age") {
      // A repeated attribute replaces the earlier one, even when the later one is unreadable and
      // leaves the age unset.
      out.max_age.reset();
      if (!val.empty()) {
        try {
          std::size_t used = 0;
          const long long n = std::stoll(val, &used, 10);
          // The whole text must be a number: "60s" stops after two characters and is ignored.
          // Overflow and plain words make `stoll` throw and end the same way.
          if (used == val.size()) out.max_age = n;
        } catch (const std::exception&) {
        }
      }
    } else if (name == "expires") {
      // A date in 1970 is the usual way to delete a cookie and counts as past without being
      // parsed.
      if (val.find("1970") != std::string::npos) {
        expired_by_date = true;
      } else {
        // Any other date already past ends the cookie as well.
        const time_t when = curl_getdate(val.c_str(), nullptr);
        if (when != -1 && when <= std::time(nullptr)) expired_by_date = true;
      }
    }
  }
  // `Max-Age` outranks `Expires`, as in the cookie standard: an age of 3600 beside a 1970 date
  // keeps the cookie, and an age of 0 removes it whatever the date.
  out.removes = out.value.empty() || (out.max_age && *out.max_age <= 0) || (!out.max_age && expired_by_date);
  return out;
}

void ApiClient::process_set_cookies(const http::Response& response, std::uint64_t epoch) {
  for (const auto& header : response.all("set-cookie")) {
    auto cookie = parse_session_cookie(header);
    if (!cookie) continue;
    // Held from the epoch test to the save or deletion, so a sign-out cannot fall between them and
    // have its cookie written back.
    std::lock_guard lock(epoch_mu_);
    if (epoch != epoch_.load()) {
      http_log()->debug("session cookie of an ended session dropped");
      continue;
    }
    if (cookie->removes) {
      (void)sessions_->delete_stored_session();
      continue;
    }
    const auto now = clock::now();
    StoredSession s;
    s.cookie = cookie->value;
    // A max-age past what a clock can hold leaves the expiry unknown.
    constexpr std::int64_t kLongestMaxAge = 100LL * 365 * 24 * 3600;
    // The limit is 3,153,600,000 seconds. Without an expiry, `session_time_up` later answers
    // false.
    if (cookie->max_age && *cookie->max_age <= kLongestMaxAge) {
      s.expires_at = clock::format_rfc3339(now + std::chrono::seconds(*cookie->max_age));
    }
    s.saved_at = clock::format_rfc3339(now);
    s.api_host = host_;
    // A failed save is logged and no more: the answer that brought the cookie is still good for
    // its caller.
    if (auto saved = sessions_->save_stored_session(s); !saved) {
      http_log()->warn("session could not be stored in the credential manager: {}", store_error_text(saved.error()));
    }
  }
}

ApiError ApiClient::error_from_response(const ApiResponse& response) {
  const auto& resp = response.http;
  std::optional<std::uint64_t> retry;
  if (auto ra = resp.header("retry-after")) retry = parse_retry_after(*ra);
  std::optional<std::string> message;
  // A body that broke off may hold half a message, so it is not read.
  if (!resp.body_error) message = read_error_body(resp.body);
  ApiError err = error_from_status(resp.status, message, retry);
  if (resp.status == 401) {
    // A `unique_lock`, because it must be released before the listener is called.
    std::unique_lock lock(epoch_mu_);
    // When two requests of one session both get 401, the first moves the epoch on and the second
    // stops here, so the listener hears of the end once.
    if (response.epoch != epoch_.load()) {
      // The request belongs to a session that has already ended; a newer one stays.
      return err;
    }
    // Needs the stored expiry, so it must run before the deletion.
    const bool time_up = session_time_up();
    (void)sessions_->delete_stored_session();
    epoch_.fetch_add(1);
    lock.unlock();
    clear_response_cache();
    // Called without the epoch lock, so a listener that comes back into the client, for example
    // through `bump_epoch`, does not block on it.
    listener_->expire_session(time_up);
  }
  return err;
}

bool ApiClient::session_time_up() {
  // A minute of grace for a clock a little behind the platform's.
  constexpr auto kGrace = std::chrono::minutes(1);
  auto stored = sessions_->load_stored_session();
  // With no session or no known expiry, the end is not put down to time.
  if (!stored || !stored->has_value() || !(*stored)->expires_at) return false;
  const auto expires = clock::parse_rfc3339(*(*stored)->expires_at);
  // An expiry of 12:00:30 already counts as reached at 12:00:00. An unreadable date gives false.
  return expires && *expires <= clock::now() + kGrace;
}

void ApiClient::record_outcome(const std::optional<ApiError>& failure) {
  // A request that was never sent, for want of a session, says nothing of the connection.
  if (failure && failure->kind == ApiErrorKind::NoSession) return;
  if (!failure) {
    {
      std::lock_guard lock(success_mu_);
      last_success_ = clock::format_rfc3339(clock::now());
    }
    {
      std::lock_guard lock(kind_mu_);
      last_error_kind_.reset();
    }
    // `exchange` returns the earlier state, so the listener is told of a change and not of each
    // success.
    if (offline_.exchange(false)) listener_->emit_connection_status(true);
    return;
  }
  {
    std::lock_guard lock(kind_mu_);
    last_error_kind_ = failure->kind;
  }
  // An answer of any status means the platform is reachable, 408 included.
  const bool unreachable =
      !failure->status && (failure->kind == ApiErrorKind::Network || failure->kind == ApiErrorKind::Timeout);
  // Other failures, such as a malformed body, show that something answered and bring the state
  // back online.
  if (unreachable) {
    if (!offline_.exchange(true)) listener_->emit_connection_status(false);
  } else {
    if (offline_.exchange(false)) listener_->emit_connection_status(true);
  }
}

std::optional<std::string> ApiClient::last_success_at() const {
  // Returns a copy made under the lock, as another request may replace the text at once.
  std::lock_guard lock(success_mu_);
  return last_success_;
}

std::optional<ApiErrorKind> ApiClient::last_error_kind() const {
  std::lock_guard lock(kind_mu_);
  return last_error_kind_;
}

void ApiClient::clear_response_cache() {
  std::lock_guard lock(cache_mu_);
  cache_.clear();
}

std::size_t ApiClient::cached_paths() const {
  std::lock_guard lock(cache_mu_);
  return cache_.size();
}

void ApiClient::store_in_cache(const std::string& path, const std::string& etag, const std::string& body,
                               std::uint64_t epoch) {
  // An answer of an ended session is never kept: the cache was emptied when it ended, and a
  // platform whose ETags are versions could otherwise answer the next session 304 with it. The
  // epoch lock orders this against the bump that ends the session.
  std::lock_guard epoch_lock(epoch_mu_);
  if (epoch != epoch_.load()) return;
  std::lock_guard lock(cache_mu_);
  // When the cache is full, a new path empties it entirely; there is no eviction by age.
  // Refreshing a path already held leaves the others in place.
  if (cache_.size() >= kCachePaths && cache_.find(path) == cache_.end()) cache_.clear();
  cache_[path] = CachedResponse{etag, body, epoch};
}

Result<bool> ApiClient::get_json_checked(std::string_view path, const Check& check) {
  return get_text_checked(path, [&](std::string_view text) {
    const auto doc = strict_json::parse(text);
    // Text that does not parse counts as a failed check, so the caller sees `Malformed` in both
    // cases.
    return doc && check(*doc);
  });
}

// Answers true when the kept body was used after a 304 and false when a fresh body was read.
// `check` sees the body in both cases, so a caller that fills a value inside it needs no second
// path.
Result<bool> ApiClient::get_text_checked(std::string_view path, const std::function<bool(std::string_view)>& check) {
  auto run = [&]() -> Result<bool> {
    const std::string key(path);
    std::optional<CachedResponse> entry;
    {
      const std::uint64_t epoch = epoch_.load();
      std::lock_guard lock(cache_mu_);
      // The entry is copied out so the cache lock is not held during the request, and an entry
      // from another epoch is passed over.
      if (auto it = cache_.find(key); it != cache_.end() && it->second.epoch == epoch) entry = it->second;
    }
    auto sent = send_request("GET", path, "application/json", RequestBody::none(),
                             entry ? std::optional<std::string>(entry->etag) : std::nullopt);
    if (!sent) return sent.error();
    auto& resp = sent->http;
    bool store = true;
    if (resp.status == 304) {
      // The validator was sent because this copy exists, so it can serve the 304 even if the cache
      // has been emptied since.
      if (entry) {
        if (!check(entry->body)) return ApiError(ApiErrorKind::Malformed);
        return true;
      }
      // Nothing kept to serve the 304: ask once more without a validator.
      sent = send_request("GET", path, "application/json", RequestBody::none(), std::nullopt);
      if (!sent) return sent.error();
      if (!is_success(sent->http.status)) return error_from_response(*sent);
      store = false;
    } else if (!is_success(resp.status)) {
      return error_from_response(*sent);
    }
    // Taken afresh, since `sent` may now hold the second answer.
    auto& ok = sent->http;
    if (ok.body_error) return error_from_transport(*ok.body_error);
    if (!check(ok.body)) return ApiError(ApiErrorKind::Malformed);
    if (store) {
      auto tag = ok.header("etag");
      // The tag is sent back later as a request header, so it must be plain ASCII. Larger bodies
      // are still answered, just not kept.
      if (tag && visible_ascii(*tag) && ok.body.size() <= kCacheBodyLimit) {
        store_in_cache(key, *tag, ok.body, sent->epoch);
      }
    }
    return false;
  };
  auto result = run();
  // Recorded once per call, so a repeated request after a 304 counts as one outcome.
  record_outcome(result ? std::nullopt : std::optional<ApiError>(result.error()));
  return result;
}

Result<std::optional<nlohmann::json>> ApiClient::send_json_checked(std::string_view method, std::string_view path,
                                                                   const RequestBody& body, const Check& check,
                                                                   bool no_content_ok) {
  auto run = [&]() -> Result<std::optional<nlohmann::json>> {
    auto sent = send_request(method, path, "application/json", body);
    if (!sent) return sent.error();
    auto& resp = sent->http;
    if (!is_success(resp.status)) return error_from_response(*sent);
    // Tested before the parser, which has no document to read in a 204. The empty optional tells
    // the caller so; without `no_content_ok` the answer goes on to the parser like any other.
    if (resp.status == 204 && no_content_ok) return std::optional<nlohmann::json>();
    if (resp.body_error) return error_from_transport(*resp.body_error);
    auto doc = strict_json::parse(resp.body);
    if (!doc || !check(*doc)) return ApiError(ApiErrorKind::Malformed);
    return doc;
  };
  auto result = run();
  record_outcome(result ? std::nullopt : std::optional<ApiError>(result.error()));
  return result;
}

Result<nlohmann::json> ApiClient::send_json(std::string_view method, std::string_view path,
                                            const std::optional<nlohmann::json>& body) {
  // The check accepts any document, so well-formed JSON is the sole demand on the body.
  auto answered = send_json_checked(method, path, body ? RequestBody::json(*body) : RequestBody::none(),
                                    [](const nlohmann::json&) { return true; });
  if (!answered) return answered.error();
  // The second dereference counts on a 204 not being accepted here; with `no_content_ok` the
  // optional could be empty.
  return std::move(**answered);
}

Result<BinaryBody> ApiClient::get_bytes(std::string_view path, std::string_view accept,
                                        const std::vector<std::string>& allowed_types, std::size_t max_size) {
  BinaryBody out;
  // An empty sink and a target string choose the collecting mode of `fetch_bytes`; the string is
  // filled only on success.
  auto head = fetch_bytes(path, accept, allowed_types, max_size, {}, &out.bytes);
  if (!head) return head.error();
  out.content_type = std::move(head->content_type);
  out.file_name = std::move(head->file_name);
  return out;
}

Result<StreamedBody> ApiClient::stream_bytes(std::string_view path, std::string_view accept,
                                             const std::vector<std::string>& allowed_types, std::size_t max_size,
                                             const BodySink& sink) {
  return fetch_bytes(path, accept, allowed_types, max_size, sink, nullptr);
}

// Streams a success body into `sink` when one is given, else moves it into `collected`.
Result<StreamedBody> ApiClient::fetch_bytes(std::string_view path, std::string_view accept,
                                            const std::vector<std::string>& allowed_types, std::size_t max_size,
                                            const BodySink& sink, std::string* collected) {
  // The media type of the head, lower case and without parameters; empty when there is none.
  auto type_of = [](const http::Response& resp) {
    std::string type;
    if (auto ct = resp.header("content-type"); ct && visible_ascii(*ct)) {
      type = text::lower_ascii(text::trim_ascii(ct->substr(0, ct->find(';'))));
    }
    return type;
  };
  auto allowed = [&](const std::string& type) {
    // An exact match against a lowered type, so entries of `allowed_types` must be lower case and
    // without parameters: "Text/CSV; charset=utf-8" is compared as "text/csv".
    return std::find(allowed_types.begin(), allowed_types.end(), type) != allowed_types.end();
  };
  StreamedBody out;
  BodySink counting;
  // Without a sink `counting` stays empty and the body is taken from the response at the end.
  if (sink) {
    counting = [&](std::string_view piece) {
      out.size += piece.size();
      if (sink(piece)) return true;
      // Remembers who stopped the transfer, since a refused piece and a broken connection can both
      // leave a body error.
      out.sink_stopped = true;
      return false;
    };
  }
  auto run = [&]() -> Result<StreamedBody> {
    // A success of another type is refused on its head: its body is never waited for.
    auto answered = send_request(
        "GET", path, accept, RequestBody::none(), std::nullopt, std::nullopt, max_size,
        [&](const http::Response& head) { return !is_success(head.status) || allowed(type_of(head)); }, counting);
    if (!answered) return answered.error();
    ApiResponse& sent = *answered;
    auto& resp = sent.http;
    if (!is_success(resp.status)) return error_from_response(sent);
    const std::string type = type_of(resp);
    // Repeated after the transfer, because this is where a type refused on its head becomes an
    // error for the caller.
    if (!allowed(type)) return ApiError(ApiErrorKind::Invalid);
    if (resp.body_too_large) return ApiError(ApiErrorKind::Invalid);
    // A stop by the sink is answered as a success with `sink_stopped` set, so a streaming caller
    // must look at that flag before treating the body as complete.
    if (resp.body_error && !out.sink_stopped) return error_from_transport(*resp.body_error);
    out.content_type = type;
    if (auto cd = resp.header("content-disposition"); cd && visible_ascii(*cd)) {
      out.file_name = content_disposition_filename(*cd);
    }
    if (collected != nullptr) {
      // In collecting mode no piece was counted, so the size comes from the body, before it is
      // moved away.
      out.size = resp.body.size();
      *collected = std::move(resp.body);
    }
    return std::move(out);
  };
  auto result = run();
  record_outcome(result ? std::nullopt : std::optional<ApiError>(result.error()));
  return result;
}

}  // namespace tavrena
