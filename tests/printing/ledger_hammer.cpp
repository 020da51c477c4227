// tavrena-ledger-hammer <folder> [write|fsync|rename]: counts one print, says READY, then counts
// prints without end, each followed by a save of printed.json, until it is killed.
//
// Named a step of the save, it stops itself (SIGSTOP) at that step of the first save after
// READY, so that a kill is sure to land inside a save whatever the file system: in the middle of
// writing the temporary file (half of it written), before it is flushed, or before it is renamed
// over printed.json. The steps are caught by wrapping the C library's calls at link time.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "printing/print_store.hpp"

extern "C" {
ssize_t __real_write(int fd, const void* buf, size_t count);
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
}

namespace {

const char* stop_at = nullptr;  // the step of a save to stop at, once READY was said
bool ready = false;

// Whether the file behind `fd` is a temporary file of the ledger's save.
bool is_ledger_temporary(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return std::strstr(target, "/.printed.json.tmp") != nullptr;
}

bool stops_here(const char* step) {
  if (!ready || stop_at == nullptr || std::strcmp(stop_at, step) != 0) return false;
  stop_at = nullptr;
  return true;
}

}  // namespace

extern "C" {
ssize_t __wrap_write(int fd, const void* buf, size_t count) {
  if (count > 1 && is_ledger_temporary(fd) && stops_here("write")) {
    const ssize_t half = __real_write(fd, buf, count / 2);
    ::raise(SIGSTOP);
    return half;
  }
  return __real_write(fd, buf, count);
}
int __wrap_fsync(int fd) {
  if (is_ledger_temporary(fd) && stops_here("fsync")) ::raise(SIGSTOP);
  return __real_fsync(fd);
}
int __wrap_rename(const char* from, const char* to) {
  if (std::strstr(from, "/.printed.json.tmp") != nullptr && stops_here("rename")) ::raise(SIGSTOP);
  return __real_rename(from, to);
}
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  if (argc == 3) stop_at = argv[2];
  auto store = tavrena::PrintStore::load(std::filesystem::path(argv[1]));
  auto first = store->begin("first:kitchen", false);
  store->finish(first.job_id.value_or(""), true);
  std::puts("READY");
  std::fflush(stdout);
  ready = true;
  for (unsigned long i = 0;; ++i) {
    auto job = store->begin("o" + std::to_string(i % 2500) + ":kitchen", false);
    store->finish(job.job_id.value_or(""), true);
  }
}
