/*
 * Moves a test's desk through its life against one platform double. Requests go from `call`
 * through `app_` to the double, whose journal the query methods filter afterwards. The double must
 * be started before the desk, and the desk must exist before any sign-in or `quiet_desk`, since
 * these use `app_` unchecked.
 */
#include "desk_fixture.hpp"

#include <chrono>
#include <thread>
#include <variant>

#include "demo_data.hpp"
#include "live/watcher.hpp"
#include "sse/live_tasks.hpp"

namespace tavrena::testing {

void DeskFixture::TearDown() {
  // `app_` is null when `start_desk` failed, and teardown still runs then.
  if (app_) app_->call("logout");
  app_.reset();
  platform_.stop();
}

void DeskFixture::start_platform(bool seeded) {
  platform_.start();
  if (seeded) demo::seed(platform_);
}

void DeskFixture::start_desk(HeadlessOptions options) {
  // The old desk is destroyed before its successor is built; if creation fails, `app_` stays null.
  app_.reset();
  if (options.base_url.empty()) options.base_url = platform_.origin();
  auto made = HeadlessApp::create(std::move(options));
  // The error text is read only on failure, when the variant holds the string; the assertion
  // leaves just this function, not its caller.
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HeadlessApp>>(made)) << std::get<std::string>(made);
  app_ = std::move(std::get<std::unique_ptr<HeadlessApp>>(made));
}

void DeskFixture::sign_in(std::string_view restaurant_role) {
  // Any role other than "STAFF" signs in as the manager.
  sign_in_as(restaurant_role == "STAFF" ? demo::kStaffLogin : demo::kManagerLogin);
}

void DeskFixture::sign_in_as(const std::string& login) {
  const auto answer = call("login", {{"login", login}, {"password", demo::kPassword}});
  ASSERT_TRUE(answer.contains("answer")) << answer.dump();
}

void DeskFixture::quiet_desk() {
  // Both tasks stop before the journal is cleared, or they could add requests afterwards.
  app_->part<LiveTasks>().stop_sse_client();
  app_->part<WatcherControl>().stop_order_watcher();
  // A request a stopped task already sent may still be answered; let it land first.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  platform_.clear_journal();
}

void DeskFixture::sign_in_locally(std::string_view restaurant_role) {
  SessionUser user;
  user.id = "u-1";
  user.role = "RESTAURANT_ADMIN";
  user.full_name = "Dilnoza Karimova";
  user.restaurant_id = "r-1";
  user.restaurant_role = std::string(restaurant_role);
  app_->part<SessionSlot>().set(user);
}

void DeskFixture::sign_out_locally() { app_->part<SessionSlot>().set(std::nullopt); }

std::vector<std::string> DeskFixture::sent() const {
  std::vector<std::string> out;
  for (const auto& r : platform_.journal()) out.push_back(r.method + " " + r.target);
  return out;
}

std::vector<RecordedRequest> DeskFixture::requests_to(std::string_view prefix) const {
  // A plain text prefix: "/a" also matches "/ab" and "/a?x=1".
  return requests_where([&](const RecordedRequest& r) { return r.target.starts_with(prefix); });
}

std::vector<RecordedRequest> DeskFixture::requests_where(
    const std::function<bool(const RecordedRequest&)>& keep) const {
  std::vector<RecordedRequest> out;
  for (const auto& r : platform_.journal())
    if (keep(r)) out.push_back(r);
  return out;
}

}  // namespace tavrena::testing
