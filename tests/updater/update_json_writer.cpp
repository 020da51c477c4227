// A test helper: writes update.json in the folder given, switching the channel, until killed.
#include <string>

#include "updater/update_store.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto store = tavrena::UpdateStore::load(std::filesystem::path(argv[1]) / "update.json");
  for (unsigned i = 0;; ++i) {
    store->set_channel(i % 2 == 0 ? tavrena::UpdateChannel::Pilot : tavrena::UpdateChannel::Stable);
  }
}
