// The session store against a real Secret Service (a private session bus with an unlocked
// keyring, started by tests/support/desktop.py with --keyring).
#include <gtest/gtest.h>

#include <variant>

#include "desktop/secrets/session_store.hpp"

namespace tavrena {
namespace {

std::optional<StoredSession> loaded(SessionStore& store) {
  auto r = store.load_stored_session();
  EXPECT_TRUE(r.ok()) << "the store reported a failure";
  if (!r) return std::nullopt;
  return *r;
}

TEST(SecretServiceStore, SavesReplacesAndDeletesOneEntry) {
  auto store = make_secret_service_store();
  ASSERT_TRUE(store->delete_stored_session().ok()) << "deleting when nothing is stored succeeds";
  EXPECT_FALSE(loaded(*store).has_value());

  StoredSession first{"abc", "2026-12-14T07:00:00Z", "2026-12-13T07:00:00Z", "127.0.0.1"};
  ASSERT_TRUE(store->save_stored_session(first).ok());
  EXPECT_EQ(loaded(*store), first);

  StoredSession second{"def", std::nullopt, "2026-12-13T08:00:00Z", std::nullopt};
  ASSERT_TRUE(store->save_stored_session(second).ok());
  EXPECT_EQ(loaded(*store), second) << "a second save replaces the first, the entry stays one";

  ASSERT_TRUE(store->delete_stored_session().ok());
  EXPECT_FALSE(loaded(*store).has_value());
}

TEST(SecretServiceStore, RefusesAnOversizedSecretAndKeepsTheOldOne) {
  auto store = make_secret_service_store();
  StoredSession kept{"kept", std::nullopt, "2026-12-13T07:00:00Z", std::nullopt};
  ASSERT_TRUE(store->save_stored_session(kept).ok());
  // The JSON form around the cookie is fixed; grow the cookie until the text is 1281 units.
  StoredSession big{"", std::nullopt, "2026-12-13T07:00:00Z", std::nullopt};
  const std::size_t frame = utf16_units(encode_stored_session(big));
  big.cookie.assign(kMaxSecretUnits + 1 - frame, 'x');
  ASSERT_EQ(utf16_units(encode_stored_session(big)), kMaxSecretUnits + 1);
  EXPECT_EQ(store->save_stored_session(big).error(), SessionStoreError::Unavailable);
  EXPECT_EQ(loaded(*store), kept);

  big.cookie.pop_back();
  EXPECT_TRUE(store->save_stored_session(big).ok()) << "1280 units are stored";
  EXPECT_EQ(loaded(*store), big);
  (void)store->delete_stored_session();
}

}  // namespace
}  // namespace tavrena
