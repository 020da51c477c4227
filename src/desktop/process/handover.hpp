// Handing the desktop over to a new copy of the program: where the running program's file is,
// letting go of the single-instance lock, starting a program detached and ending this process.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavrena::desktop {

class ProcessHandover {
 public:
  virtual ~ProcessHandover() = default;

  // The file this process runs from; none when it cannot be told or was removed or replaced
  // meanwhile.
  virtual std::optional<std::filesystem::path> running_program() = 0;

  // Releases the single-instance lock at once, so that a copy started next becomes the
  // running one instead of handing itself to this process.
  virtual void release_instance() = 0;

  // Starts `program` with no arguments in a session of its own, directly (no shell), with
  // this process's environment, standard input from /dev/null, standard output and error
  // shared, and no other open file. Does not wait for it. None on success, else the failure
  // text.
  virtual std::optional<std::string> start_detached(const std::filesystem::path& program) = 0;

  // Ends this process with `code` once the log is flushed; nothing is unwound. Only a fake
  // returns.
  virtual void exit_process(int code) = 0;
};

}  // namespace tavrena::desktop
