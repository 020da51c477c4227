// What the printing window tests share: a line per check, counted, and the output of a
// command they read a PDF with.
#pragma once

#include <cstdio>
#include <string>

namespace tavrena::testing::window_checks {

// The checks that failed so far: the test's exit status.
inline int failures = 0;

inline void check(bool ok, const std::string& what, const std::string& detail = "") {
  std::printf("  %s %s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : (": " + detail).c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

inline std::string shell_out(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    ::pclose(p);
  }
  return out;
}

}  // namespace tavrena::testing::window_checks
