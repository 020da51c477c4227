// A fresh folder under the system's temporary folder, removed with everything in it when the
// helper goes out of scope, and small file helpers for tests.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavrena::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / std::string(name); }

  // Writes `content` to `name` inside the folder (creating parent folders).
  void write(std::string_view name, std::string_view content) const;
  // The content of `name`, or none when it cannot be read.
  std::optional<std::string> read(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// What a folder holds, recursively: relative path → size, modification time and content.
struct FileState {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type mtime;
  std::string content;
  bool is_dir = false;
  bool operator==(const FileState&) const = default;
};
using FolderSnapshot = std::map<std::string, FileState>;
FolderSnapshot snapshot(const std::filesystem::path& folder);

void write_file(const std::filesystem::path& path, std::string_view content);
std::optional<std::string> read_file(const std::filesystem::path& path);

}  // namespace tavrena::testing
