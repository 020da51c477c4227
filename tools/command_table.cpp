// Writes the native command table as JSON, so the interface can check its own list against it.
#include <fstream>
#include <iostream>

#include "commands/dispatcher.hpp"

int main(int argc, char** argv) {
  const auto text = tavrena::commands::table_json().dump(2) + "\n";
  if (argc > 1) {
    std::ofstream(argv[1]) << text;
  } else {
    std::cout << text;
  }
  return 0;
}
