// The live-events stream's task slot and the state it reports to the interface.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "base/choices.hpp"
#include "base/tasks.hpp"

namespace tavrena {

class EventSink;

enum class SseState : std::uint8_t { Disconnected, Connecting, Connected, Reconnecting };
constexpr auto choices(SseState) {
  using records::Choice;
  return std::array{Choice{SseState::Disconnected, "disconnected"}, Choice{SseState::Connecting, "connecting"},
                    Choice{SseState::Connected, "connected"}, Choice{SseState::Reconnecting, "reconnecting"}};
}
std::string_view sse_state_name(SseState s);

class LiveTasks {
 public:
  SseState current_sse_state() const;
  // Stores the state and emits "live:status" when it changed; a cancelled task's late
  // writes are dropped so they never overwrite a newer task's state.
  void set_sse_state(SseState s, EventSink& sink, const CancelToken& token);
  // Stops the stream task (without waiting) and sets the state to disconnected, silently.
  void stop_sse_client();
  TaskSlot& sse_task() { return sse_task_; }

 private:
  mutable std::mutex state_mu_;
  SseState state_ = SseState::Disconnected;
  TaskSlot sse_task_;
};

}  // namespace tavrena
