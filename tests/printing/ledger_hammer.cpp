// tavrena-ledger-hammer <folder>: counts one print, says READY, then counts prints without
// end, each followed by a save of printed.json, until it is killed.
#include <cstdio>
#include <string>

#include "printing/print_store.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto store = tavrena::PrintStore::load(std::filesystem::path(argv[1]));
  auto first = store->begin("first:kitchen", false);
  store->finish(first.job_id.value_or(""), true);
  std::puts("READY");
  std::fflush(stdout);
  for (unsigned long i = 0;; ++i) {
    auto job = store->begin("o" + std::to_string(i % 2500) + ":kitchen", false);
    store->finish(job.job_id.value_or(""), true);
  }
}
