/*
 * Turns a session into JSON text and back, and implements the memory store and the cache in front
 * of another store. Loading runs from the raw secret through the decoder, and a damaged secret is
 * deleted on the way and answered as nothing stored. Both stores guard their state with a mutex
 * that is not recursive, so it must be free before a method calls another that locks it.
 */
#include <nlohmann/json.hpp>

#include "base/strict_json.hpp"
#include "base/text.hpp"
#include "desktop/secrets/session_store.hpp"

namespace tavrena {

std::string encode_stored_session(const StoredSession& s) {
  nlohmann::ordered_json j;
  j["cookie"] = s.cookie;
  j["expires_at"] = s.expires_at ? nlohmann::ordered_json(*s.expires_at) : nullptr;
  j["saved_at"] = s.saved_at;
  j["api_host"] = s.api_host ? nlohmann::ordered_json(*s.api_host) : nullptr;
  // Compact and with non-ASCII text unescaped; invalid UTF-8 is replaced, where the default would
  // throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<StoredSession> decode_stored_session(std::string_view text) {
  auto doc = strict_json::parse(text);
  if (!doc || !doc->is_object()) return std::nullopt;
  strict_json::ObjectReader r(*doc);
  StoredSession s;
  s.cookie = r.text("cookie");
  s.expires_at = r.opt_text("expires_at");
  s.saved_at = r.text("saved_at");
  s.api_host = r.opt_text("api_host");
  // Asked once after the four reads, so nothing in `s` counts until then.
  if (!r.ok()) return std::nullopt;
  return s;
}

std::string_view store_error_text(SessionStoreError e) {
  return e == SessionStoreError::Unreadable ? "stored credential is unreadable" : "credential store unavailable";
}

// Code points from 0x10000 up take two units: an a, an é and an emoji are 7 bytes but 1 + 1 + 2 =
// 4 units. Invalid UTF-8 is counted in bytes.
std::size_t utf16_units(std::string_view utf8) {
  auto cps = text::decode_utf8(utf8);
  if (!cps) return utf8.size();
  std::size_t n = 0;
  for (char32_t c : *cps) n += c >= 0x10000 ? 2 : 1;
  return n;
}

// Calls back into `store` to delete, so the caller must not hold that store's lock. An empty
// cookie counts as damage, and a failed delete is ignored.
LoadResult load_from_secret(SessionStore& store, std::optional<std::string> secret) {
  if (!secret) return std::optional<StoredSession>{};
  auto decoded = decode_stored_session(*secret);
  if (!decoded || decoded->cookie.empty()) {
    // A damaged entry is removed, never reported.
    (void)store.delete_stored_session();
    return std::optional<StoredSession>{};
  }
  return std::optional<StoredSession>{std::move(*decoded)};
}

LoadResult MemorySessionStore::load_stored_session() {
  std::optional<std::string> secret;
  {
    // Held for this block only, because load_from_secret() may delete, which takes the lock again.
    // A damaged secret therefore records "load" and then "delete".
    std::lock_guard lock(mu_);
    ops_.emplace_back("load");
    if (fail_) return SessionStoreError::Unavailable;
    secret = secret_;
  }
  if (secret && !text::is_valid_utf8(*secret)) return SessionStoreError::Unavailable;
  return load_from_secret(*this, std::move(secret));
}

StoreResult MemorySessionStore::save_stored_session(const StoredSession& session) {
  const std::string text = encode_stored_session(session);
  std::lock_guard lock(mu_);
  ops_.emplace_back("save");
  // A refused save is still recorded and leaves the earlier secret in place.
  if (fail_ || utf16_units(text) > kMaxSecretUnits) return SessionStoreError::Unavailable;
  secret_ = text;
  return Done{};
}

StoreResult MemorySessionStore::delete_stored_session() {
  std::lock_guard lock(mu_);
  ops_.emplace_back("delete");
  if (fail_) return SessionStoreError::Unavailable;
  secret_.reset();
  return Done{};
}

void MemorySessionStore::set_raw(std::optional<std::string> secret) {
  std::lock_guard lock(mu_);
  secret_ = std::move(secret);
}

std::optional<std::string> MemorySessionStore::raw() const {
  std::lock_guard lock(mu_);
  return secret_;
}

void MemorySessionStore::fail_all(bool fail) {
  std::lock_guard lock(mu_);
  fail_ = fail;
}

std::vector<std::string> MemorySessionStore::operations() const {
  std::lock_guard lock(mu_);
  return ops_;
}

void MemorySessionStore::clear_operations() {
  std::lock_guard lock(mu_);
  ops_.clear();
}

LoadResult CachedSessionStore::load_stored_session() {
  std::lock_guard lock(mu_);
  if (kept_) return std::optional<StoredSession>(*kept_);
  auto loaded = inner_->load_stored_session();
  // The first test is for a failure, the second for nothing stored; neither is kept, so the next
  // load asks again.
  if (loaded && loaded->has_value()) kept_ = **loaded;
  return loaded;
}

LoadResult CachedSessionStore::reload_stored_session() {
  {
    // Released before the load, which locks the same mutex.
    std::lock_guard lock(mu_);
    kept_.reset();
  }
  return load_stored_session();
}

StoreResult CachedSessionStore::save_stored_session(const StoredSession& session) {
  std::lock_guard lock(mu_);
  auto saved = inner_->save_stored_session(session);
  // A failed save may have left anything behind: the next load asks the store.
  if (saved) {
    kept_ = session;
  } else {
    kept_.reset();
  }
  return saved;
}

StoreResult CachedSessionStore::delete_stored_session() {
  std::lock_guard lock(mu_);
  // Forgotten before the store is asked, so even after a failed delete the next load shows what is
  // really stored.
  kept_.reset();
  return inner_->delete_stored_session();
}

}  // namespace tavrena
