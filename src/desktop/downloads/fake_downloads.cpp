/*
 * Answers folder and reveal requests from values held in memory, with one mutex around that state
 * so that a test can change the answers while another thread is asking.
 */
#include "desktop/downloads/fake_downloads.hpp"

namespace tavrena::desktop {

std::optional<std::filesystem::path> FakeDownloads::folder() {
  std::lock_guard lock(mu_);
  return folder_;
}

std::optional<std::string> FakeDownloads::reveal(const std::filesystem::path& file) {
  std::lock_guard lock(mu_);
  if (failure_) return failure_;
  revealed_.push_back(file);
  return std::nullopt;
}

void FakeDownloads::set_folder(std::optional<std::filesystem::path> folder) {
  std::lock_guard lock(mu_);
  folder_ = std::move(folder);
}

void FakeDownloads::fail_reveals_with(std::optional<std::string> error) {
  std::lock_guard lock(mu_);
  failure_ = std::move(error);
}

// Copied under the lock, so later reveals don't alter the list a caller already holds.
std::vector<std::filesystem::path> FakeDownloads::revealed() const {
  std::lock_guard lock(mu_);
  return revealed_;
}

}  // namespace tavrena::desktop
