/*
 * Keeps the session as one JSON secret in the Secret Service, using libsecret's blocking calls and
 * two fixed attributes to find it. A save replaces the entry with the same attributes, so a load
 * expects one match at most and hands its text to the decoding shared with the memory store.
 * Failures of the service become Unavailable and its own error text is dropped.
 */
#include <libsecret/secret.h>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/text.hpp"
#include "desktop/secrets/session_store.hpp"

namespace tavrena {

namespace {

constexpr const char* kAccount = "staff-session";

// The schema name and both attributes take part in the search, so changing one would leave entries
// saved earlier unfound. The attribute list ends at the null name.
const SecretSchema* schema() {
  static const SecretSchema s = {"uz.tavrena.restaurant.Session",
                                 SECRET_SCHEMA_NONE,
                                 {
                                     {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                 },
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

// The table has no free functions because its keys and values are constants; releasing it frees
// the table alone. The caller releases it.
GHashTable* attributes() {
  GHashTable* attrs = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attrs, const_cast<char*>("service"), const_cast<char*>(files::kAppId.data()));
  g_hash_table_insert(attrs, const_cast<char*>("username"), const_cast<char*>(kAccount));
  return attrs;
}

// Every call goes to the Secret Service afresh; nothing is kept in memory.
class SecretServiceStore final : public SessionStore {
 public:
  LoadResult load_stored_session() override {
    GError* err = nullptr;
    GHashTable* attrs = attributes();
    // Asks for all matches, not just the first, so that duplicates are noticed. Unlocking may make
    // the desktop prompt the person, and this call waits for that.
    GList* items = secret_password_searchv_sync(
        schema(), attrs,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &err);
    g_hash_table_unref(attrs);
    if (err != nullptr) {
      g_error_free(err);
      return SessionStoreError::Unavailable;
    }
    const guint count = g_list_length(items);
    // An empty GList is a null pointer, so there is nothing to free.
    if (count == 0) return std::optional<StoredSession>{};
    // With two entries there is no telling which is current, so neither is used and both stay
    // stored.
    if (count > 1) {
      g_list_free_full(items, g_object_unref);
      return SessionStoreError::Unreadable;
    }
    SecretValue* value = secret_retrievable_retrieve_secret_sync(SECRET_RETRIEVABLE(items->data), nullptr, &err);
    // The value has a reference of its own and outlives the list.
    g_list_free_full(items, g_object_unref);
    if (err != nullptr) g_error_free(err);
    if (value == nullptr) return SessionStoreError::Unavailable;
    gsize len = 0;
    const gchar* bytes = secret_value_get(value, &len);
    std::string secret(bytes ? bytes : "", bytes ? len : 0);
    secret_value_unref(value);
    // Bytes that are not UTF-8 are reported and left stored, whereas text that does not decode is
    // deleted by load_from_secret().
    if (!text::is_valid_utf8(secret)) return SessionStoreError::Unavailable;
    return load_from_secret(*this, std::move(secret));
  }

  StoreResult save_stored_session(const StoredSession& session) override {
    const std::string text = encode_stored_session(session);
    // Checked before the service is asked, so an oversized session leaves the stored one as it
    // was.
    if (utf16_units(text) > kMaxSecretUnits) return SessionStoreError::Unavailable;
    GError* err = nullptr;
    const std::string label = std::string(kAccount) + "." + std::string(files::kAppId);
    GHashTable* attrs = attributes();
    const gboolean ok = secret_password_storev_sync(schema(), attrs, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                    text.c_str(), nullptr, &err);
    g_hash_table_unref(attrs);
    if (err != nullptr || !ok) {
      if (err) g_error_free(err);
      return SessionStoreError::Unavailable;
    }
    return Done{};
  }

  StoreResult delete_stored_session() override {
    GError* err = nullptr;
    GHashTable* attrs = attributes();
    secret_password_clearv_sync(schema(), attrs, nullptr, &err);
    g_hash_table_unref(attrs);
    // Only an error counts: a false result without one means that nothing matched, and deleting
    // nothing is a success.
    if (err != nullptr) {
      g_error_free(err);
      return SessionStoreError::Unavailable;
    }
    return Done{};
  }
};

}  // namespace

std::shared_ptr<SessionStore> make_secret_service_store() { return std::make_shared<SecretServiceStore>(); }

}  // namespace tavrena
