// The stored session kept in memory: the credential store is read once per session, and every
// change goes through to it before it is kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktop/secrets/session_store.hpp"

namespace tavrena {
namespace {

using ::testing::ElementsAre;

// Tests that need a second version copy this value and change only the cookie, so the cookie alone
// tells which copy an answer came from.
const StoredSession kSession{"c1", std::nullopt, "2026-12-13T10:00:00Z", "127.0.0.1"};

// Holds the cache and the store beneath it, so a test can act behind the cache through inner and
// see from its operation log which calls got that far. inner must stay declared before cached,
// because members are initialised in declaration order.
struct CachedStore : ::testing::Test {
  std::shared_ptr<MemorySessionStore> inner = std::make_shared<MemorySessionStore>();
  CachedSessionStore cached{inner};
};

TEST_F(CachedStore, AStoredSessionIsReadOnceThenKept) {
  ASSERT_TRUE(inner->save_stored_session(kSession).ok());
  // Drops the filling save from the log, leaving only what the cache asks for.
  inner->clear_operations();
  for (int i = 0; i < 3; ++i) {
    auto loaded = cached.load_stored_session();
    // The outer value says the load worked, the inner one that a session is stored.
    ASSERT_TRUE(loaded && loaded->has_value());
    EXPECT_EQ(**loaded, kSession);
  }
  EXPECT_THAT(inner->operations(), ElementsAre("load"));
}

TEST_F(CachedStore, WritesGoThroughAndWhatIsKeptFollowsThem) {
  StoredSession renewed = kSession;
  renewed.cookie = "c2";
  ASSERT_TRUE(cached.save_stored_session(renewed).ok());
  EXPECT_EQ(cached.load_stored_session()->value().cookie, "c2");
  EXPECT_THAT(inner->operations(), ElementsAre("save")) << "the saved value is kept, not read back";
  ASSERT_TRUE(cached.delete_stored_session().ok());
  EXPECT_FALSE(inner->raw());
  EXPECT_FALSE(cached.load_stored_session()->has_value());
  EXPECT_FALSE(cached.load_stored_session()->has_value());
  EXPECT_THAT(inner->operations(), ElementsAre("save", "delete", "load", "load"))
      << "nothing stored is not kept: signed out, each load asks the store";
}

TEST_F(CachedStore, AFailedSaveKeepsNothingSoTheStoreIsAskedAgain) {
  ASSERT_TRUE(cached.save_stored_session(kSession).ok());
  // The cache still holds c1 here; the failed save must drop it, or the next load would answer c1
  // and hide the failure.
  inner->fail_all(true);
  StoredSession renewed = kSession;
  renewed.cookie = "c2";
  EXPECT_FALSE(cached.save_stored_session(renewed).ok());
  EXPECT_FALSE(cached.load_stored_session().ok()) << "the store's failure, not the old copy";
  inner->fail_all(false);
  EXPECT_EQ(cached.load_stored_session()->value().cookie, "c1") << "what the store still holds";
}

TEST_F(CachedStore, ReloadAsksTheStoreAgain) {
  ASSERT_TRUE(cached.save_stored_session(kSession).ok());
  StoredSession elsewhere = kSession;
  elsewhere.cookie = "changed-outside";
  // Written behind the cache, which goes on answering c1 until a reload replaces what it keeps.
  ASSERT_TRUE(inner->save_stored_session(elsewhere).ok());
  EXPECT_EQ(cached.load_stored_session()->value().cookie, "c1");
  EXPECT_EQ(cached.reload_stored_session()->value().cookie, "changed-outside");
  EXPECT_EQ(cached.load_stored_session()->value().cookie, "changed-outside");
}

}  // namespace
}  // namespace tavrena
