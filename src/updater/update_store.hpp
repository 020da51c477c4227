// The update channel kept in "update.json", and the managed `UpdateStore`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace tavrena {

enum class UpdateChannel : std::uint8_t { Stable, Pilot };
std::string_view channel_text(UpdateChannel c);
// Exactly "stable" or "pilot".
std::optional<UpdateChannel> parse_channel(std::string_view text);

struct UpdatePrefs {
  UpdateChannel channel = UpdateChannel::Stable;
};

// Reads the text of "update.json"; anything unreadable gives the stable channel.
UpdatePrefs read_update_prefs(std::string_view text);

class UpdateStore {
 public:
  static std::shared_ptr<UpdateStore> load(std::optional<std::filesystem::path> path);
  UpdateChannel channel() const;
  const std::optional<std::filesystem::path>& path() const { return path_; }

 private:
  std::optional<std::filesystem::path> path_;
  mutable std::mutex prefs_mu_;
  UpdatePrefs prefs_;
};

}  // namespace tavrena
