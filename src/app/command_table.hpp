// The interface's commands: every area's rows joined into one table.
#pragma once

#include "commands/dispatcher.hpp"

namespace tavrena::commands {

const CommandTable& command_table();
const CommandSpec* find_command(std::string_view name);
// The table as JSON, for the interface's check of its wrappers.
nlohmann::ordered_json table_json();

// The names of the events the native side sends to the interface.
std::vector<std::string_view> event_names();
// The events with their payloads' shapes as JSON, for the interface's check of its events.
nlohmann::ordered_json event_table_json();

}  // namespace tavrena::commands
