#include "updater/update_store.hpp"

#include "base/files.hpp"
#include "base/strict_json.hpp"
#include "base/text.hpp"

namespace tavrena {

std::string_view channel_text(UpdateChannel c) { return c == UpdateChannel::Pilot ? "pilot" : "stable"; }

std::optional<UpdateChannel> parse_channel(std::string_view text) {
  if (text == "stable") return UpdateChannel::Stable;
  if (text == "pilot") return UpdateChannel::Pilot;
  return std::nullopt;
}

UpdatePrefs read_update_prefs(std::string_view text) {
  UpdatePrefs prefs;
  if (!text::is_valid_utf8(text)) return prefs;
  auto doc = strict_json::parse(text);
  if (!doc || !doc->is_object()) return prefs;
  auto it = doc->find("channel");
  if (it == doc->end() || !it->is_string()) return prefs;
  if (auto c = parse_channel(it->get<std::string>())) prefs.channel = *c;
  return prefs;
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

}  // namespace tavrena
