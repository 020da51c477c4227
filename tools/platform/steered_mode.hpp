// The steered mode, for the end-to-end walk: the sample restaurant and its staff with no order
// waiting at start and nothing happening on its own. The test drives it through standard input,
// one command a line, and reads one JSON answer a line on standard output ({"ok":true,...} or
// {"ok":false,"error":"..."}); the first line says it is ready ({"ok":true,"ready":ORIGIN,...}).
// It ends on "quit", at the end of its input, or on SIGINT/SIGTERM.
//
// The commands, their arguments and what each answers are written once, in the table of
// steered_mode.cpp; "help" answers them as a list, and tavrena-platform --help prints it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "demo_data.hpp"
#include "platform_double.hpp"
#include "stop_signal.hpp"

namespace tavrena::platform_program {

// What the steered commands work on: the platform, and the maker of new orders (whose numbers go
// on from one command to the next).
struct SteeredDesk {
  explicit SteeredDesk(testing::PlatformDouble& on) : platform(on) {}
  // Answers one command line ({"ok":true,...} or {"ok":false,"error":"..."}); none for a blank
  // line.
  std::optional<testing::Json> run(const std::string& line);

  testing::PlatformDouble& platform;
  testing::demo::OrderFactory factory{1041, 20250514};
  bool quit = false;  // "quit" was answered: nothing more is read
};

// One steered command: its name, its arguments and one line of help, as the usage lists them,
// and what it does (given every word of the line, its name first).
struct SteeredCommand {
  std::string_view name;
  std::string_view arguments;
  std::string_view help;
  testing::Json (*run)(SteeredDesk& desk, const std::vector<std::string>& words);
};

// Every steered command, in the order the usage lists them: SteeredDesk::run reads the commands
// through this table, and the usage is made of it.
std::span<const SteeredCommand> steered_commands();
// One line a command: its name and arguments, then its help (on a line of its own below them
// when they are long).
std::string steered_usage();

// Takes away the orders that wait at start: the test places every new order.
void clear_waiting_orders(testing::PlatformDouble& platform);
// Answers the commands on standard input until "quit", the end of input or a stop signal.
void run_steered(testing::PlatformDouble& platform, const StopSignal& stop);

}  // namespace tavrena::platform_program
