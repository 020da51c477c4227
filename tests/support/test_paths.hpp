// The paths a test program needs of the build's programs and of the checkout. The build writes
// them into a small source of each program's own (tavrena_test_paths in tests/CMakeLists.txt),
// so the test sources themselves compile alike in every checkout and build folder, and a
// compiler cache shared by checkouts holds them. A program defines only those it needs.
#pragma once

namespace tavrena::test_paths {

// The build's programs.
const char* program();             // Tavrena-Restaurant
const char* invoke();              // tavrena-invoke
const char* update_json_writer();  // tavrena-update-json-writer
const char* handover_probe();      // tavrena-handover-probe
const char* ledger_hammer();       // tavrena-ledger-hammer
// The checkout.
const char* source_dir();
const char* pulse_server();  // tests/ring/pulse_server.sh

}  // namespace tavrena::test_paths
