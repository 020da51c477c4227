// The real client, signed in as the sample restaurant's manager, against the platform double
// with the sample menu; helpers to read what the platform received.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/headless.hpp"
#include "demo_data.hpp"
#include "menu_routes.hpp"
#include "platform/secrets/session_store.hpp"
#include "platform/sound/fake_sound_output.hpp"
#include "platform_double.hpp"

namespace tavrena::testing {

using Out = nlohmann::ordered_json;

inline const std::string kR = std::string("/api/admin/restaurants/") + demo::kRestaurantId;

class MenuDesk : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_.start();
    demo::seed(platform_);
    auto created = HeadlessApp::create({platform_.origin(), std::make_shared<MemorySessionStore>(), std::nullopt,
                                        std::make_shared<sound::FakeSoundOutput>()});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HeadlessApp>>(created));
    app_ = std::move(std::get<std::unique_ptr<HeadlessApp>>(created));
    sign_in();
  }
  void TearDown() override {
    app_.reset();
    platform_.stop();
  }

  // Signs in and stops the live tasks a sign-in starts, so that the journal holds only what a
  // test sends; then empties the journal.
  void sign_in() {
    const auto reply = app_->call("login", {{"login", demo::kManagerLogin}, {"password", demo::kPassword}});
    ASSERT_TRUE(reply.contains("answer")) << reply.dump();
    app_->part<LiveTasks>().stop_sse_client();
    app_->part<WatcherControl>().stop_order_watcher();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    platform_.clear_journal();
  }

  Out call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    return app_->call(name, std::move(args));
  }

  // "METHOD target" of every request the platform received since the journal was emptied.
  std::vector<std::string> sent() const {
    std::vector<std::string> out;
    for (const auto& r : platform_.journal()) out.push_back(r.method + " " + r.target);
    return out;
  }
  // The one request received, with its body as JSON.
  RecordedRequest only_request() const {
    const auto journal = platform_.journal();
    EXPECT_EQ(journal.size(), 1u) << ::testing::PrintToString(sent());
    return journal.empty() ? RecordedRequest{} : journal.front();
  }
  static nlohmann::json body_of(const RecordedRequest& r) { return nlohmann::json::parse(r.body, nullptr, false); }

  // The connection health as the interface reads it.
  Out health() { return call("get_connection_status")["answer"]; }

  MenuPlatform& menu() { return platform_.menu(); }

  PlatformDouble platform_;
  std::unique_ptr<HeadlessApp> app_;
};

inline Out error_of(const std::string& kind, std::optional<std::string> message = std::nullopt,
                    std::optional<int> status = std::nullopt) {
  Out e;
  e["kind"] = kind;
  e["message"] = message ? Out(*message) : Out(nullptr);
  e["status"] = status ? Out(*status) : Out(nullptr);
  e["retryAfterSeconds"] = nullptr;
  return Out{{"error", e}};
}

inline Out invalid(const std::string& message) { return error_of("invalid", message); }
inline Out malformed() { return error_of("malformed"); }

}  // namespace tavrena::testing
