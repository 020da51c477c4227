// What the interface is told of the connection to the platform: the answer of
// get_connection_status and the payload of "connection:status", one record.
#pragma once

#include <optional>
#include <string>

#include "base/errors.hpp"
#include "base/records.hpp"
#include "sse/live_tasks.hpp"

namespace tavrena {

class ApiClient;

struct ConnectionStatus {
  bool online = true;
  SseState sse = SseState::Disconnected;
  std::optional<std::string> last_success_at;
  std::optional<ApiErrorKind> last_error_kind;
  bool operator==(const ConnectionStatus&) const = default;
  static constexpr auto fields() {
    using R = ConnectionStatus;
    using records::field;
    return std::tuple{field("online", &R::online), field("sse", &R::sse), field("lastSuccessAt", &R::last_success_at),
                      field("lastErrorKind", &R::last_error_kind)};
  }
};

// The connection as the API client's health and the live stream tell it now.
ConnectionStatus connection_status(const ApiClient& api, const LiveTasks& live);
// A change of the online state as it is announced: the stream's state while online, else
// "reconnecting"; the last success and the last error are the answer's to tell, never the
// announcement's.
ConnectionStatus connection_change(bool online, const LiveTasks& live);

}  // namespace tavrena
