// The update channel kept in "update.json", and `UpdateStore`, one part of the running desk: the
// channel and the update the last check found.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/records.hpp"
#include "updater/semver.hpp"

namespace tavrena {

enum class UpdateChannel : std::uint8_t { Stable, Pilot };
constexpr auto choices(UpdateChannel) {
  using records::Choice;
  return std::array{Choice{UpdateChannel::Stable, "stable"}, Choice{UpdateChannel::Pilot, "pilot"}};
}
std::string_view channel_text(UpdateChannel c);
// Exactly "stable" or "pilot".
std::optional<UpdateChannel> parse_channel(std::string_view text);

struct UpdatePrefs {
  UpdateChannel channel = UpdateChannel::Stable;
  static constexpr auto fields() { return std::tuple{records::field("channel", &UpdatePrefs::channel)}; }
};

// Reads the text of "update.json"; anything unreadable gives the stable channel.
UpdatePrefs read_update_prefs(std::string_view text);
// The text written to "update.json": pretty-printed with a two-space indent, no final line break.
std::string update_prefs_text(const UpdatePrefs& prefs);

// An update a check found: what the platform offered, and what installing it needs.
struct FoundUpdate {
  std::string version_text;  // as the platform wrote it
  SemVer version;
  std::string current_version;
  std::optional<std::string> notes;  // null when blank
  std::optional<std::string> date;   // RFC 3339 as the offer shows it
  std::string url;
  std::string signature;  // base64 of the signature file's text
};

class UpdateStore {
 public:
  // Registered at set-up on its own, and refused under this name while it is not.
  static constexpr std::string_view kPartName = "UpdateStore";
  static std::shared_ptr<UpdateStore> load(std::optional<std::filesystem::path> path);

  const std::optional<std::filesystem::path>& path() const { return path_; }

  UpdateChannel channel() const;
  // The channel and how many changes of it came before (checks compare the count).
  std::pair<UpdateChannel, std::uint64_t> channel_and_changes() const;
  std::uint64_t channel_changes() const;
  // Sets the channel and writes update.json (when there is a path). A failed write is logged
  // and changes nothing else: the choice holds until the program ends.
  void set_channel(UpdateChannel channel);

  // The update of the last successful check, replaced as a whole or taken out.
  void put_found(std::optional<FoundUpdate> found);
  std::optional<FoundUpdate> take_found();
  bool has_found() const;

 private:
  std::optional<std::filesystem::path> path_;
  mutable std::mutex prefs_mu_;
  UpdatePrefs prefs_;
  std::uint64_t channel_changes_ = 0;
  mutable std::mutex found_mu_;
  std::optional<FoundUpdate> found_;
};

}  // namespace tavrena
