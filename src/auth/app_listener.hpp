// What the API client's session end and connection changes do to the rest of the program.
#pragma once

#include <memory>

#include "auth/session_slot.hpp"
#include "events/event_sink.hpp"
#include "http/api_client.hpp"
#include "lib/image_cache.hpp"
#include "live/live_tasks.hpp"
#include "ring/ring.hpp"

namespace tavrena {

class AppListener final : public ApiListener {
 public:
  AppListener(std::shared_ptr<EventSink> events, std::shared_ptr<LiveTasks> live,
              std::shared_ptr<WatcherControl> watcher, std::shared_ptr<Ring> ring,
              std::shared_ptr<SessionSlot> session, std::shared_ptr<ImageCache> images)
      : events_(std::move(events)),
        live_(std::move(live)),
        watcher_(std::move(watcher)),
        ring_(std::move(ring)),
        session_(std::move(session)),
        images_(std::move(images)) {}

  // Stops the live tasks, silences the ring, forgets the user and the images, and tells
  // the interface with "session:expired".
  void expire_session() override;
  // "connection:status" {online, sse, lastSuccessAt: null, lastErrorKind: null}
  void emit_connection_status(bool online) override;

 private:
  std::shared_ptr<EventSink> events_;
  std::shared_ptr<LiveTasks> live_;
  std::shared_ptr<WatcherControl> watcher_;
  std::shared_ptr<Ring> ring_;
  std::shared_ptr<SessionSlot> session_;
  std::shared_ptr<ImageCache> images_;
};

}  // namespace tavrena
