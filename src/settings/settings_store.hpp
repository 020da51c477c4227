// The computer's own desk settings ("settings.json"): whether the new-order ring sounds.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "base/records.hpp"

namespace tavrena {

// As "settings.json" keeps them (also as the array of their values) and the interface receives them.
struct Settings {
  bool sound_enabled = true;
  bool operator==(const Settings&) const = default;
  static constexpr bool kArrayForm = true;
  static constexpr auto fields() { return std::tuple{records::field("soundEnabled", &Settings::sound_enabled)}; }
};

// Reads the text of "settings.json"; nullopt when it is not a readable record.
std::optional<Settings> read_settings(std::string_view text);

class SettingsStore {
 public:
  SettingsStore(std::optional<std::filesystem::path> path, Settings initial)
      : path_(std::move(path)), settings_(initial) {}
  // Reads the file at `path`; any failure gives the defaults. Nothing is written.
  static std::shared_ptr<SettingsStore> load(std::optional<std::filesystem::path> path);

  bool read_sound_enabled() const;
  // Stores the flag and writes the file (outside the lock); a failed write is only logged.
  Settings set_sound_enabled(bool enabled);
  const std::optional<std::filesystem::path>& path() const { return path_; }

 private:
  std::optional<std::filesystem::path> path_;
  mutable std::mutex mu_;
  Settings settings_;
};

}  // namespace tavrena
