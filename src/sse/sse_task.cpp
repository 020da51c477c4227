#include "sse/sse_task.hpp"

#include <algorithm>
#include <chrono>

#include "sse/event_names.hpp"
#include "http/api_client.hpp"
#include "base/clock.hpp"
#include "base/log.hpp"
#include "sse/live_tasks.hpp"
#include "sse/sse_parser.hpp"

namespace tavrena {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::string_view kPath = "/api/events";

// What one connection to the stream came to.
struct Attempt {
  http::Outcome outcome;
  std::uint64_t epoch = 0;  // the session epoch the request began in
  bool opened = false;      // a success head came: the stream was open
  bool got_bytes = false;
  bool overflow = false;  // a frame over the parser's cap ended the stream
  bool idle = false;      // silence over the idle limit ended the wait
  std::uint16_t status = 0;
  std::string error_body;  // the body of a refusal, for its message
  Clock::time_point opened_at{};
};

// Opens the stream once and reads it until it ends, passing its refresh nudges on.
Attempt read_stream(EventSink& sink, ApiClient& api, LiveTasks& live, const CancelToken& token,
                    const SseTimings& timings, const std::string& url, const RequestSession& session) {
  auto log = logger("sse");
  Attempt a;
  http::Request req;
  req.url = url;
  req.headers.emplace_back("Accept", "text/event-stream");
  if (session.cookie) req.headers.emplace_back("Cookie", *session.cookie);
  req.cancel = token;
  a.epoch = session.epoch;

  sse::Utf8StreamDecoder decoder;
  sse::FrameParser parser;
  std::atomic<Clock::rep> last_chunk{Clock::now().time_since_epoch().count()};
  const auto began = Clock::now();

  auto dispatch = [&](const sse::Frame& f) {
    log->debug("live events: frame {} ({} bytes)", f.event, f.data.size());
    if (f.event != "refresh") return;
    auto nudge = sse::read_nudge(f.data);
    if (nudge.type != "refresh" || token.cancelled()) return;
    sink.emit(sse_events::kLiveRefresh, nudge);
  };

  req.on_head = [&](const http::Response& head) {
    const std::uint16_t st = head.status;
    a.status = st;
    last_chunk.store(Clock::now().time_since_epoch().count());
    if (st < 200 || st > 299) return;
    a.opened = true;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
    a.opened_at = Clock::now();
    last_chunk.store(a.opened_at.time_since_epoch().count());
    logger("http")->info("GET {} → {} (stream open, {} ms, {})", kPath, st, ms, head.http_version);
    api.record_outcome(std::nullopt);
    live.set_sse_state(SseState::Connected, sink, token);
  };
  req.on_chunk = [&](std::string_view bytes) {
    last_chunk.store(Clock::now().time_since_epoch().count());
    if (!a.opened) {
      if (a.error_body.size() + bytes.size() > kErrorBodyCap) return false;
      a.error_body.append(bytes);
      return true;
    }
    a.got_bytes = true;
    if (!parser.feed(decoder.feed(bytes), dispatch)) {
      a.overflow = true;
      return false;
    }
    return true;
  };
  // The idle rule covers the whole wait: for the answer's head, for a refusal's body and
  // between the stream's bytes. A platform that accepts the connection and then says
  // nothing is dropped and asked again like any other silent stream.
  req.should_abort = [&] {
    const auto since = Clock::now() - Clock::time_point(Clock::duration(last_chunk.load()));
    if (since >= timings.idle_limit) {
      a.idle = true;
      return true;
    }
    return false;
  };
  req.next_check = [&] { return Clock::time_point(Clock::duration(last_chunk.load())) + timings.idle_limit; };
  req.error_body_cap = kErrorBodyCap;

  a.outcome = api.http().perform(req);
  return a;
}

}  // namespace

void sse_task(EventSink& sink, ApiClient& api, LiveTasks& live, const CancelToken& token, const SseTimings& timings) {
  auto log = logger("sse");
  auto http_log = logger("http");
  std::chrono::seconds backoff{1};
  bool first = true;

  auto backoff_wait = [&] {
    live.set_sse_state(SseState::Reconnecting, sink, token);
    const bool slept = token.sleep_for(backoff);
    backoff = std::min(backoff * 2, timings.max_backoff);
    return slept;
  };

  while (!token.cancelled()) {
    live.set_sse_state(first ? SseState::Connecting : SseState::Reconnecting, sink, token);
    first = false;

    auto url = api.api_url(kPath);
    if (!url) return;  // a constant path: cannot happen
    // Signed out: the stream is not opened again, whatever stopped it.
    const auto session = api.request_session();
    if (!session) {
      log->info("live events stopped: {}", log_name(session.error().kind));
      live.set_sse_state(SseState::Disconnected, sink, token);
      return;
    }
    Attempt a = read_stream(sink, api, live, token, timings, *url, *session);
    if (token.cancelled() || std::holds_alternative<http::Cancelled>(a.outcome)) break;

    if (auto* failure = std::get_if<TransportFailure>(&a.outcome)) {
      ApiError err = a.idle ? ApiError(ApiErrorKind::Timeout) : error_from_transport(*failure);
      if (a.idle) log->info("live events: no answer for {} s, reconnecting", timings.idle_limit.count());
      http_log->info("GET {} failed: {}", kPath, log_name(err.kind));
      api.record_outcome(err);
      if (!backoff_wait()) break;
      continue;
    }
    auto& resp = std::get<http::Response>(a.outcome);
    if (!a.opened) {
      http_log->info("GET {} → {} (stream refused)", kPath, a.status);
      ApiResponse wrapped{resp, a.epoch};
      wrapped.http.body = std::move(a.error_body);
      ApiError err = api.error_from_response(wrapped);
      api.record_outcome(err);
      if (err.kind == ApiErrorKind::Unauthorized || err.kind == ApiErrorKind::Forbidden ||
          err.kind == ApiErrorKind::NoSession) {
        log->info("live events stopped: {}", log_name(err.kind));
        live.set_sse_state(SseState::Disconnected, sink, token);
        return;
      }
      if (err.retry_after_seconds) {
        live.set_sse_state(SseState::Reconnecting, sink, token);
        auto wait = std::chrono::seconds(std::clamp<std::uint64_t>(
            *err.retry_after_seconds, 1, static_cast<std::uint64_t>(timings.max_retry_after.count())));
        if (!token.sleep_for(wait)) break;
        continue;
      }
      if (!backoff_wait()) break;
      continue;
    }
    // The stream ended.
    if (a.idle) log->info("live events: no bytes for {} s, reconnecting", timings.idle_limit.count());
    if (a.overflow) log->info("live events: frame too large; reconnecting");
    const bool normal_end = !resp.body_error && !a.idle && !a.overflow;
    if (normal_end && a.got_bytes && Clock::now() - a.opened_at >= timings.normal_close_after) {
      log->info("live events: server closed the stream (10-minute cap or deploy); reconnecting now");
      backoff = std::chrono::seconds(1);
      continue;
    }
    log->info("live events: stream dropped; reconnecting with backoff");
    if (!backoff_wait()) break;
  }
  // A stop has already set the state; a task that ends by itself says so.
  live.set_sse_state(SseState::Disconnected, sink, token);
}

}  // namespace tavrena
