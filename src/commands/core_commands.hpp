// The two commands that live in the dispatcher itself.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {

// {version, apiBaseUrl (no trailing "/"), updaterEnabled, debug}
Outcome app_info(Call& call);
// {online, sse, lastSuccessAt, lastErrorKind}
Outcome get_connection_status(Call& call);

}  // namespace tavrena::commands
