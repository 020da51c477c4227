// Where the last exported report went: one path for the application, kept by the composition
// beside the other shared parts, under a lock of its own that is held only while the path is
// replaced or copied. It is never written to disk and outlives sign-outs.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

namespace tavrena::finance {

class LastExport {
 public:
  void set(std::filesystem::path path) {
    std::lock_guard lock(mu_);
    path_ = std::move(path);
  }
  std::optional<std::filesystem::path> get() const {
    std::lock_guard lock(mu_);
    return path_;
  }

 private:
  mutable std::mutex mu_;
  std::optional<std::filesystem::path> path_;
};

}  // namespace tavrena::finance
