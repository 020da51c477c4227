/*
 * Finds the program's folders and reads, replaces and tidies its files. Replacing writes a
 * temporary beside the target and renames it into place; temporary_prefix names these files for
 * both the writer and the cleanup, so the two must keep agreeing on the form. The cleanup does not
 * check whether a temporary is still being written, so it belongs before any write of the same
 * names.
 */
#include "base/files.hpp"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include <glib.h>

namespace tavrena::files {

namespace {
// ".<name>.tmp", how the temporaries of replace_file begin. Built by appending: GCC 12 at -O3
// warns falsely (-Wrestrict) on a string that is put in front of another one.
std::string temporary_prefix(std::string_view name) {
  std::string prefix;
  prefix.reserve(name.size() + 5);
  prefix.append(".").append(name).append(".tmp");
  return prefix;
}

// A null or empty base gives none; otherwise an empty one would yield a path relative to the
// current folder.
std::optional<std::filesystem::path> under(const char* base) {
  if (base == nullptr || *base == '\0') return std::nullopt;
  return std::filesystem::path(base) / std::string(kAppId);
}
}  // namespace

std::optional<std::filesystem::path> config_dir() { return under(g_get_user_config_dir()); }
std::optional<std::filesystem::path> log_dir() { return under(g_get_user_state_dir()); }

std::optional<std::filesystem::path> runtime_dir() {
  const char* dir = g_get_user_runtime_dir();
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  return std::filesystem::path(dir);
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // Only the input stream is checked: copying an empty file sets the fail bit on ss, yet the
  // answer is rightly an empty text, not nullopt.
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

std::size_t remove_stale_temporaries(const std::filesystem::path& dir, std::initializer_list<std::string_view> names) {
  std::size_t removed = 0;
  std::error_code ec;
  // The error_code forms do not throw: a missing folder gives 0, and a failure midway ends the
  // loop with the count so far.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    for (const auto name : names) {
      const std::string prefix = temporary_prefix(name);
      // The name must be longer than the prefix, so at least one digit follows: for "a.log",
      // ".a.log.tmp7" qualifies and ".a.log.tmp" does not.
      if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) continue;
      const bool digits = std::all_of(file.begin() + static_cast<std::ptrdiff_t>(prefix.size()), file.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
      if (digits && ::unlink(it->path().c_str()) == 0) ++removed;
    }
  }
  return removed;
}

void ensure_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
}

namespace {
// Writes all of `bytes`, going on after interruptions; 0 or the errno of the failure.
int write_all_errno(int fd, std::string_view bytes) {
  std::size_t off = 0;
  while (off < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take only part: if 4 of 10 bytes go out, the next turn starts at byte 4 with 6
    // left.
    off += static_cast<std::size_t>(n);
  }
  return 0;
}
}  // namespace

std::optional<std::string> write_all(int fd, std::string_view bytes) {
  if (const int err = write_all_errno(fd, bytes)) return std::string(std::strerror(err));
  return std::nullopt;
}

std::error_code replace_file(const std::filesystem::path& path, std::string_view content, unsigned mode) {
  // The temporary must share the target's folder, since rename cannot cross file systems. A bare
  // "a.json" has an empty parent, so "." stands in and can also be opened for the sync below.
  const auto dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  std::random_device rd;
  std::filesystem::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
    tmp = dir / temporary_prefix(path.filename().string()).append(std::to_string(rd()));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    // Only a taken name earns another try, up to 64 in all; another error, such as a missing
    // folder, ends the loop at once.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return {errno, std::system_category()};
  // The caller's errno arrives by value, before close and unlink can change it.
  auto fail = [&](int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return std::error_code(err, std::system_category());
  };
  if (const int err = write_all_errno(fd, content)) return fail(err);
  // The content must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (::fsync(fd) != 0) return fail(errno);
  const int closed = ::close(fd);
  // Marks the descriptor as gone even if close failed, so fail does not close it a second time.
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
  // The rename itself reaches the disk too.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failures from here on are not reported, because the new file is already in place under its
  // name.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

std::optional<std::string> write_file_atomic(const std::filesystem::path& path, std::string_view content) {
  if (auto ec = replace_file(path, content)) return std::string(std::strerror(ec.value()));
  return std::nullopt;
}

}  // namespace tavrena::files
