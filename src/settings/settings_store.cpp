/*
 * Keeps the sound flag in memory and mirrors it to a JSON file when there is a path. Loading falls
 * back to the defaults and saving reports trouble only in the log, so memory holds the new flag
 * even when the disk does not.
 */
#include "settings/settings_store.hpp"

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/strict_json.hpp"

namespace tavrena {

std::optional<Settings> read_settings(std::string_view text) {
  auto doc = strict_json::parse(text);
  return doc ? records::read_record<Settings>(*doc) : std::nullopt;
}

std::shared_ptr<SettingsStore> SettingsStore::load(std::optional<std::filesystem::path> path) {
  Settings s;
  if (path) {
    if (auto text = files::read_file(*path)) {
      if (auto read = read_settings(*text)) s = *read;
    }
  }
  return std::make_shared<SettingsStore>(std::move(path), s);
}

bool SettingsStore::read_sound_enabled() const {
  std::lock_guard lock(mu_);
  return settings_.sound_enabled;
}

Settings SettingsStore::set_sound_enabled(bool enabled) {
  {
    std::lock_guard lock(mu_);
    settings_.sound_enabled = enabled;
  }
  // Built from the argument, not read back from settings_, so the file work needs no lock and the
  // answer is this call's own value.
  const Settings s{enabled};
  if (path_) {
    files::ensure_dir(path_->parent_path());
    std::string err;
    auto text = strict_json::write_pretty(to_json(s), &err);
    if (!text) {
      logger("settings")->warn("settings not serialisable: {}", err);
    } else if (auto werr = files::write_file_atomic(*path_, *text)) {
      logger("settings")->warn("settings not saved: {}", *werr);
    }
  }
  return s;
}

}  // namespace tavrena
