// The user's Downloads folder, where saved reports go, and showing a saved file to the user
// in the desktop's file manager.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavrena::desktop {

class Downloads {
 public:
  virtual ~Downloads() = default;
  // The user's Downloads folder; nullopt when the desktop cannot name one. The folder is
  // named, never created: a missing folder makes the save fail instead.
  virtual std::optional<std::filesystem::path> folder() = 0;
  // Shows `file` selected in the file manager, without waiting for the file manager (callable
  // on the main thread). None once the request is on its way; the failure text when nothing
  // could be started.
  virtual std::optional<std::string> reveal(const std::filesystem::path& file) = 0;
};

}  // namespace tavrena::desktop
