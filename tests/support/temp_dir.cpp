/*
 * Creates a uniquely named folder, keeps its path for the object's lifetime and deletes the whole
 * tree in the destructor. The read and write members only join a name to that path and hand over
 * to the free functions, which take any path. A snapshot is a map keyed by relative path, so two
 * of them taken around an action compare with ==. Failing to create the folder throws, while a
 * file that cannot be opened reads as none.
 */
#include "temp_dir.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tavrena::testing {

TempDir::TempDir() {
  const auto base = std::filesystem::temp_directory_path() / "tavrena-test-XXXXXX";
  std::string tmpl = base.string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer; the copied range
  // has no terminator, hence the added zero.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // Folders made read-only by a test must not keep their content from being removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // This comes before the increment, which opens the folder to go into it.
    if (it->is_directory(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ec);
  }
  // The iterator does not yield the root itself, and removing its entries needs write permission
  // on it.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(std::string_view name, std::string_view content) const {
  write_file(path_ / std::string(name), content);
}

std::optional<std::string> TempDir::read(std::string_view name) const { return read_file(path_ / std::string(name)); }

void write_file(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return std::move(ss).str();
}

FolderSnapshot snapshot(const std::filesystem::path& folder) {
  FolderSnapshot out;
  if (!std::filesystem::exists(folder)) return out;
  // The folder's own time changes whenever an entry is created, renamed or removed in it.
  FileState self;
  self.is_dir = true;
  self.mtime = std::filesystem::last_write_time(folder);
  out.emplace(".", self);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    FileState st;
    st.is_dir = entry.is_directory();
    st.mtime = entry.last_write_time();
    if (!st.is_dir) {
      st.size = entry.file_size();
      // An unreadable file is recorded with empty content instead of ending the walk.
      st.content = read_file(entry.path()).value_or("");
    }
    out.emplace(std::filesystem::relative(entry.path(), folder).string(), std::move(st));
  }
  return out;
}

}  // namespace tavrena::testing
