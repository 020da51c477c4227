// What the API client's session end and connection changes do to the rest of the program.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "auth/session_life.hpp"
#include "events/event_sink.hpp"
#include "http/api_client.hpp"
#include "sse/live_tasks.hpp"

namespace tavrena {

class AppListener final : public ApiListener {
 public:
  AppListener(std::shared_ptr<EventSink> events, std::shared_ptr<LiveTasks> live)
      : events_(std::move(events)), live_(std::move(live)) {}

  // The session life cycle, known once the API client it belongs to exists. Held weakly: the
  // life cycle owns the API client, which owns this listener.
  void set_life(const std::shared_ptr<SessionLife>& life) {
    std::lock_guard lock(mu_);
    life_ = life;
  }

  // Ends the session as the platform refused it (the interface hears "session:expired", with
  // whether the session's time was up).
  void expire_session(bool time_up) override;
  // "connection:status" {online, sse, lastSuccessAt: null, lastErrorKind: null}
  void emit_connection_status(bool online) override;

 private:
  std::shared_ptr<EventSink> events_;
  std::shared_ptr<LiveTasks> live_;
  std::mutex mu_;
  std::weak_ptr<SessionLife> life_;
};

}  // namespace tavrena
