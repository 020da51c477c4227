// One running copy per user: a lock file and a Unix socket in the runtime folder. A second
// start asks the first to come forward and exits.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavrena::desktop {

class SingleInstance {
 public:
  enum class Role { Primary, Secondary };

  // Takes the lock in `folder` under `name`. Primary: this process owns it (or no folder
  // could be used, and the program runs unguarded). Secondary: another copy runs and has
  // been asked to come forward.
  static std::unique_ptr<SingleInstance> acquire(const std::optional<std::filesystem::path>& folder,
                                                 const std::string& name, Role& role);
  ~SingleInstance();

  // Calls `on_second_start` on the main loop each time another start knocks.
  void listen(std::function<void()> on_second_start);

  // Lets go of the lock and the socket's name at once (any thread), so that the next start
  // becomes the running copy: for handing over to a new version of the program.
  void release();

 private:
  SingleInstance() = default;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  std::atomic<bool> released_{false};
  unsigned source_ = 0;
  std::filesystem::path socket_path_;
  std::function<void()> callback_;
};

}  // namespace tavrena::desktop
