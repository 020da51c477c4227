/*
 * Keeps the chosen update channel, saved on disk when there is a path, and the found update, held
 * in memory until it is taken or replaced. Two mutexes guard them separately, so storing a find
 * does not wait for a channel change. The change count lets a check notice that the channel was
 * set while it was under way.
 */
#include "updater/update_store.hpp"

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"

namespace tavrena {

std::string_view channel_text(UpdateChannel c) { return records::text_of(c); }

std::optional<UpdateChannel> parse_channel(std::string_view text) { return records::choice_of<UpdateChannel>(text); }

UpdatePrefs read_update_prefs(std::string_view text) {
  if (!text::is_valid_utf8(text)) return {};
  auto doc = strict_json::parse(text);
  // A "channel" that is not one of the two words makes the whole file unusable.
  return doc ? records::read_record<UpdatePrefs>(*doc).value_or(UpdatePrefs{}) : UpdatePrefs{};
}

std::string update_prefs_text(const UpdatePrefs& prefs) {
  return strict_json::write_pretty(records::write_record(prefs)).value_or("");
}

std::shared_ptr<UpdateStore> UpdateStore::load(std::optional<std::filesystem::path> path) {
  auto store = std::make_shared<UpdateStore>();
  store->path_ = std::move(path);
  if (store->path_) {
    if (auto text = files::read_file(*store->path_)) store->prefs_ = read_update_prefs(*text);
  }
  return store;
}

UpdateChannel UpdateStore::channel() const {
  std::lock_guard lock(prefs_mu_);
  return prefs_.channel;
}

// Both values come from under one lock; asking channel() and channel_changes() in turn could pair
// an old channel with a newer count.
std::pair<UpdateChannel, std::uint64_t> UpdateStore::channel_and_changes() const {
  std::lock_guard lock(prefs_mu_);
  return {prefs_.channel, channel_changes_};
}

std::uint64_t UpdateStore::channel_changes() const {
  std::lock_guard lock(prefs_mu_);
  return channel_changes_;
}

void UpdateStore::set_channel(UpdateChannel channel) {
  UpdatePrefs prefs;
  {
    std::lock_guard lock(prefs_mu_);
    prefs_.channel = channel;
    // Counts every call, also one that sets the same channel again.
    ++channel_changes_;
    prefs = prefs_;
  }
  // The file is written from the copy after the lock is released, so readers of the channel do not
  // wait for the disk.
  if (!path_) return;
  files::ensure_dir(path_->parent_path());
  if (auto err = files::write_file_atomic(*path_, update_prefs_text(prefs))) {
    logger("updater")->warn("update.json not saved: {}", *err);
  }
}

void UpdateStore::put_found(std::optional<FoundUpdate> found) {
  std::lock_guard lock(found_mu_);
  found_ = std::move(found);
}

std::optional<FoundUpdate> UpdateStore::take_found() {
  std::lock_guard lock(found_mu_);
  auto out = std::move(found_);
  // Moving out of an optional leaves it engaged, so without the reset has_found() would still say
  // yes.
  found_.reset();
  return out;
}

bool UpdateStore::has_found() const {
  std::lock_guard lock(found_mu_);
  return found_.has_value();
}

}  // namespace tavrena
