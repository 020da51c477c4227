// Local folders and safe writing of local files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tavrena::files {

inline constexpr std::string_view kAppId = "uz.tavrena.restaurant";

// XDG config folder + the application identifier; nullopt when no home can be found.
std::optional<std::filesystem::path> config_dir();
// XDG state folder + the application identifier.
std::optional<std::filesystem::path> log_dir();
// XDG runtime folder (falls back to the cache folder).
std::optional<std::filesystem::path> runtime_dir();

// The whole file; nullopt when it is missing or cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Writes to a temporary file in the same folder, flushes it and renames it over the old
// one, so a crash never leaves a torn file. Answers the error text on failure.
std::optional<std::string> write_file_atomic(const std::filesystem::path& path, std::string_view content);
// The same, answering the system's error (empty on success). The temporary file has a fresh
// unpredictable name and is created exclusively, so nothing planted in the folder (a link
// included) is ever followed or overwritten; the file gets `mode` (less the umask).
std::error_code replace_file(const std::filesystem::path& path, std::string_view content, unsigned mode = 0600);

// Writes all of `bytes` to the open file `fd`, going on after interruptions; the error text on
// failure.
std::optional<std::string> write_all(int fd, std::string_view bytes);

// Removes what write_file_atomic leaves behind when the process dies mid-write: files named
// ".<name>.tmp<digits>" in `dir` for each of `names`. Nothing else is touched (a symlink of
// that name is removed itself, never followed). Answers how many were removed.
std::size_t remove_stale_temporaries(const std::filesystem::path& dir, std::initializer_list<std::string_view> names);

// Creates the folder and its parents; failures are ignored (the write that follows reports).
void ensure_dir(const std::filesystem::path& dir);

}  // namespace tavrena::files
