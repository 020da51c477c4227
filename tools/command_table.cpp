// Writes the native command table and the names of the events the native side sends, as
// JSON, so the interface can check its own lists against them.
#include <fstream>
#include <iostream>

#include "app/command_table.hpp"

int main(int argc, char** argv) {
  const auto table = tavrena::commands::table_json().dump(2) + "\n";
  auto events = nlohmann::ordered_json::array();
  for (auto name : tavrena::commands::event_names()) events.push_back(name);
  if (argc > 2) {
    std::ofstream(argv[1]) << table;
    std::ofstream(argv[2]) << events.dump(2) << "\n";
  } else {
    std::cout << table;
  }
  return 0;
}
