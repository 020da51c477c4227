// The live-events stream: frames pushed to every open stream.
//   GET /api/events   → text/event-stream, held open
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "double_core.hpp"

namespace tavrena::testing {

class EventRoutes {
 public:
  EventRoutes(RouteTable& routes, StreamHub& hub, const PlatformDoubleOptions& options);

  // A frame "event: <event>", "id: <n>", "data: <data compact>" to every open stream.
  void push_event(const std::string& event, const Json& data);
  // A "refresh" frame {"type":"refresh","reason":reason,"offer":offer,"at":now}.
  void push_refresh(const std::string& reason = "order", const std::optional<std::string>& offer = std::nullopt);
  // Bytes exactly as given to every open stream (partial lines, CR LF, split characters, ...).
  void push_raw(std::string bytes);
  // The "refresh" frame of a change the platform made itself, unless the options keep them
  // back (a test then sends every frame itself).
  void nudge(const std::string& reason, const std::string& at);
  // What each new stream is sent first, chunk by chunk (default: one comment line).
  void set_preamble(std::vector<std::string> chunks);
  // Ends every open stream: cleanly (the closing chunk) or by breaking the connection.
  void end_streams(bool cleanly = true);
  std::size_t open_streams() const;
  bool wait_for_streams(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  Answer stream(const Call& call);

  StreamHub& hub_;
  const bool nudge_on_change_;
  std::uint64_t seq_ = 0;  // under the hub's lock
  mutable std::mutex mu_;
  std::vector<std::string> preamble_{": live events\n\n"};
};

}  // namespace tavrena::testing
