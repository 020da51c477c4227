// Writes the native command table (each row's arguments and answer) and the events the native
// side sends (each with its payload), as JSON, so the interface can check its own lists and
// records against them.
#include <fstream>
#include <iostream>

#include "app/command_table.hpp"

int main(int argc, char** argv) {
  const auto table = tavrena::commands::table_json().dump(2) + "\n";
  const auto events = tavrena::commands::event_table_json().dump(2) + "\n";
  if (argc > 2) {
    std::ofstream(argv[1]) << table;
    std::ofstream(argv[2]) << events;
  } else {
    std::cout << table;
  }
  return 0;
}
