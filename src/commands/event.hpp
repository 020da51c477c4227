// An event the native side sends to the interface: its name and the type of its payload,
// declared once among the event names of the area that sends it. The payload is written by its
// record's field list, and the command table shows the interface its shape.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/record_shapes.hpp"

namespace tavrena::commands {

template <class Payload>
struct Event {
  using Type = Payload;
  std::string_view name;
};

// An event as the table lists it: its name and its payload's shape.
struct EventSpec {
  std::string_view name;
  nlohmann::ordered_json (*payload)();
};

template <class Payload>
constexpr EventSpec event_spec(Event<Payload> event) {
  return {event.name, &records::value_shape<Payload>};
}

}  // namespace tavrena::commands
