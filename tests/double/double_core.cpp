/*
 * Builds the JSON answers routes give, picks the route for a request and feeds open streams to the
 * threads that send them. A request passes through path matching, the gate and the handler in that
 * order, and a plain JSON result then gets its ETag. The stream hub keeps one list under one mutex
 * and one condition variable, which sending threads and callers waiting for a stream count share,
 * so changes wake all waiters. Routes, gate and fallback are read without a lock and must be set
 * before requests arrive.
 */
#include "double_core.hpp"

#include <algorithm>

#include "http_text.hpp"

namespace tavrena::testing {

Answer json_answer(int status, const Json& body) {
  Answer answer;
  answer.status = status;
  answer.body = body.dump();
  return answer;
}

Answer error_answer(int status, std::string_view message, std::string_view code) {
  Json body = {{"error", message}};
  if (!code.empty()) body["code"] = code;
  return json_answer(status, body);
}

Answer not_found() { return error_answer(404, "Topilmadi."); }

Answer unauthorized() { return error_answer(401, "Sessiya tugagan. Qaytadan kiring.", "UNAUTHORIZED"); }

Answer forbidden() { return error_answer(403, "Bu amal uchun ruxsat yo'q.", "FORBIDDEN"); }

Answer bad_request(std::string_view message) { return error_answer(400, message, "VALIDATION_ERROR"); }

Answer method_not_allowed(std::string_view allow) {
  auto answer = error_answer(405, "Bu so'rov usuli qo'llanilmaydi.", "METHOD_NOT_ALLOWED");
  answer.headers.emplace_back("Allow", std::string(allow));
  return answer;
}

std::optional<std::string> Call::param(std::string_view name) const {
  for (const auto& [key, value] : params) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::optional<std::string> Call::header(std::string_view name) const { return header_in(headers, name); }

// --- the route table ---------------------------------------------------------------------------

void RouteTable::add(std::string method, std::string pattern, Access access, Handler handler) {
  Route route{std::move(method), {}, access, std::move(handler)};
  // Cut by the same split as the request path in answer(), so both sides treat slashes alike.
  for (auto part : split(pattern, '/')) route.segments.emplace_back(part);
  routes_.push_back(std::move(route));
}

void RouteTable::set_gate(Gate gate) { gate_ = std::move(gate); }

void RouteTable::set_fallback(Handler handler) { fallback_ = std::move(handler); }

bool RouteTable::matches(const Route& route, const std::vector<std::string_view>& parts,
                         std::vector<std::string>& ids) {
  if (route.segments.size() != parts.size()) return false;
  // An earlier candidate may have failed after storing some ids; they must not leak into this
  // match.
  ids.clear();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (route.segments[i] == "{id}") {
      if (!is_id(parts[i])) return false;
      ids.emplace_back(parts[i]);
    } else if (route.segments[i] != parts[i]) {
      return false;
    }
  }
  return true;
}

Answer RouteTable::answer(Call call) const {
  const auto parts = split(call.path, '/');
  const Route* found = nullptr;
  std::string allow;
  std::vector<std::string> ids;
  for (const auto& route : routes_) {
    // Routes are tried in the order they were added, so the first one fitting both path and method
    // wins.
    if (!matches(route, parts, ids)) continue;
    if (route.method == call.method) {
      found = &route;
      break;
    }
    // The path fits but the method does not: for a DELETE on a path with GET and POST routes this
    // grows to "GET, POST".
    allow += (allow.empty() ? "" : ", ") + route.method;
  }
  // A path known under another method skips the fallback and gets 405.
  if (!found && allow.empty() && fallback_) return fallback_(call);
  if (!found) return allow.empty() ? not_found() : method_not_allowed(allow);
  call.ids = std::move(ids);

  if (found->access != Access::Anyone) {
    // Without a gate, guarded routes stay closed to everyone.
    if (!gate_) return unauthorized();
    auto admitted = gate_(found->access, call.headers);
    if (auto* refusal = std::get_if<Answer>(&admitted)) return std::move(*refusal);
    call.user = std::move(std::get<Account>(admitted));
  }

  Answer answer = found->handler(call);
  // Only a GET with status 200 and exactly this content type is tagged; errors and streams pass
  // unchanged.
  if (call.method == "GET" && answer.status == 200 && !answer.stream && answer.content_type == "application/json") {
    const auto etag = etag_of(answer.body);
    answer.headers.emplace_back("ETag", etag);
    const auto held = call.header("If-None-Match");
    if (held && etag_matches(*held, etag)) {
      answer.status = 304;
      answer.body.clear();
    }
  }
  return answer;
}

// --- open streams --------------------------------------------------------------------------------

void StreamHub::open(std::shared_ptr<Stream> stream) {
  {
    std::lock_guard lock(mu_);
    streams_.push_back(std::move(stream));
  }
  cv_.notify_all();
}

void StreamHub::close(const std::shared_ptr<Stream>& stream) {
  {
    std::lock_guard lock(mu_);
    // Does nothing when next() has already retired the stream, so closing twice is harmless.
    streams_.remove(stream);
  }
  cv_.notify_all();
}

void StreamHub::broadcast(const std::function<std::string()>& make) {
  {
    std::lock_guard lock(mu_);
    // Runs once per broadcast, even with no stream open; every stream gets a copy of the same
    // chunk.
    const auto chunk = make();
    for (auto& stream : streams_) stream->chunks.push_back(chunk);
  }
  cv_.notify_all();
}

void StreamHub::end_all(bool cleanly) {
  {
    std::lock_guard lock(mu_);
    // Only marks the streams; each stays listed, and counted by size(), until next() retires it or
    // it is closed.
    for (auto& stream : streams_) (cleanly ? stream->end : stream->abort) = true;
  }
  cv_.notify_all();
}

std::size_t StreamHub::size() const {
  std::lock_guard lock(mu_);
  return streams_.size();
}

bool StreamHub::wait_for(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] { return streams_.size() >= count; });
}

// Carries no state itself: the flag given to next() must be set before this call, since woken
// threads check it again.
void StreamHub::wake() { cv_.notify_all(); }

StreamHub::Step StreamHub::next(const std::shared_ptr<Stream>& stream, std::chrono::milliseconds wait,
                                const std::atomic<bool>& stopping) {
  std::unique_lock lock(mu_);
  cv_.wait_for(lock, wait, [&] { return stopping.load() || stream->abort || stream->end || !stream->chunks.empty(); });
  // A stream that ends leaves the list before its last bytes go out, so a client that has seen
  // the end also sees it gone.
  auto retire = [&](Step::Kind kind) {
    streams_.remove(stream);
    lock.unlock();
    cv_.notify_all();
    return Step{kind, {}};
  };
  // Checked before the queue, so an abort discards waiting chunks, while a clean end lets them out
  // first: two queued chunks and end give Chunk, Chunk, Finish.
  if (stopping.load() || stream->abort) return retire(Step::Kind::Abort);
  if (!stream->chunks.empty()) {
    Step step{Step::Kind::Chunk, std::move(stream->chunks.front())};
    stream->chunks.pop_front();
    return step;
  }
  if (stream->end) return retire(Step::Kind::Finish);
  return Step{Step::Kind::Idle, {}};
}

}  // namespace tavrena::testing
