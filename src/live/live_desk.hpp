// The live order desk's parts and its two tasks: the live-events stream and the order
// watcher, with the sink that lets a stream event wake the watcher.
#pragma once

#include <memory>

#include "events/event_sink.hpp"

namespace tavrena {

class ApiClient;
class LiveFeed;
class LiveTasks;
class SeenPending;
class WatcherControl;

// Forwards to the application's sink; a nudge the watcher acts on is remembered and wakes
// the watcher, and so does every change of the stream state.
class LiveEventSink final : public EventSink {
 public:
  LiveEventSink(std::shared_ptr<EventSink> inner, std::shared_ptr<LiveFeed> feed,
                std::shared_ptr<WatcherControl> watcher)
      : inner_(std::move(inner)), feed_(std::move(feed)), watcher_(std::move(watcher)) {}
  void emit_event(std::string_view name, const nlohmann::ordered_json& payload) override;
  void notify_new_orders(std::vector<NewOrderNote>) override {}
  void set_restaurant_name(std::string) override {}

 private:
  std::shared_ptr<EventSink> inner_;
  std::shared_ptr<LiveFeed> feed_;
  std::shared_ptr<WatcherControl> watcher_;
};

// What the desk's tasks share.
struct LiveDesk {
  std::shared_ptr<ApiClient> api;
  std::shared_ptr<EventSink> events;
  std::shared_ptr<LiveTasks> live;
  std::shared_ptr<WatcherControl> watcher;
  std::shared_ptr<SeenPending> seen;
  std::shared_ptr<LiveFeed> feed;

  // Starts the order watcher and the live-events task, each unless it still runs; answers
  // whether one was started.
  bool start_tasks() const;
  // Stops both without waiting for them.
  void stop_tasks() const;
  // Forgets what the desk knew of the session's orders (session end and start).
  void forget_orders() const;
};

}  // namespace tavrena
