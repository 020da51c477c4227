// Downloads in memory for tests: a folder the test chooses (none: the desktop names none),
// and a record of the files revealed; a reveal can be told to fail.
#pragma once

#include <mutex>
#include <vector>

#include "desktop/downloads/downloads.hpp"

namespace tavrena::desktop {

class FakeDownloads final : public Downloads {
 public:
  explicit FakeDownloads(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

  std::optional<std::filesystem::path> folder() override;
  std::optional<std::string> reveal(const std::filesystem::path& file) override;

  // --- for tests ---
  void set_folder(std::optional<std::filesystem::path> folder);
  // Every later reveal fails with this text (none: reveals succeed again).
  void fail_reveals_with(std::optional<std::string> error);
  std::vector<std::filesystem::path> revealed() const;  // in call order, failed ones left out

 private:
  mutable std::mutex mu_;
  std::optional<std::filesystem::path> folder_;
  std::optional<std::string> failure_;
  std::vector<std::filesystem::path> revealed_;
};

}  // namespace tavrena::desktop
