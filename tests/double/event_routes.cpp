/*
 * Answers the live-events route with a response bound to an open stream, and passes frames to the
 * hub for delivery. Numbered frames all go through push_event and so share one id sequence, while
 * raw bytes bypass it and use up no id. The opening chunks have their own mutex and are copied
 * into a stream when it is answered, so changing them affects only streams opened later.
 */
#include "event_routes.hpp"

namespace tavrena::testing {

EventRoutes::EventRoutes(RouteTable& routes, StreamHub& hub, const PlatformDoubleOptions& options)
    : hub_(hub), nudge_on_change_(options.nudge_on_order_change) {
  // The handler captures this, so the object must outlive the calls the route table makes to it.
  routes.add("GET", "/api/events", Access::Staff, [this](const Call& c) { return stream(c); });
}

Answer EventRoutes::stream(const Call&) {
  Answer answer;
  answer.content_type = "text/event-stream";
  answer.headers.emplace_back("Cache-Control", "no-cache");
  answer.stream = std::make_shared<Stream>();
  answer.stream->heartbeat = ": ping\n\n";
  std::lock_guard lock(mu_);
  for (const auto& chunk : preamble_) answer.stream->chunks.push_back(chunk);
  return answer;
}

void EventRoutes::push_event(const std::string& event, const Json& data) {
  hub_.broadcast(
      [&] { return "event: " + event + "\nid: " + std::to_string(++seq_) + "\ndata: " + data.dump() + "\n\n"; });
}

void EventRoutes::push_refresh(const std::string& reason, const std::optional<std::string>& offer) {
  push_event("refresh", Json{{"type", "refresh"},
                             {"reason", reason},
                             {"offer", offer ? Json(*offer) : Json(nullptr)},
                             {"at", rfc3339(Clock::now())}});
}

void EventRoutes::push_raw(std::string bytes) {
  hub_.broadcast([&] { return bytes; });
}

void EventRoutes::nudge(const std::string& reason, const std::string& at) {
  // Returns before a frame is built, so a change that is held back uses up no id.
  if (!nudge_on_change_) return;
  push_event("refresh", Json{{"type", "refresh"}, {"reason", reason}, {"offer", nullptr}, {"at", at}});
}

void EventRoutes::set_preamble(std::vector<std::string> chunks) {
  std::lock_guard lock(mu_);
  preamble_ = std::move(chunks);
}

void EventRoutes::end_streams(bool cleanly) { hub_.end_all(cleanly); }

std::size_t EventRoutes::open_streams() const { return hub_.size(); }

bool EventRoutes::wait_for_streams(std::size_t count, std::chrono::milliseconds timeout) const {
  return hub_.wait_for(count, timeout);
}

}  // namespace tavrena::testing
