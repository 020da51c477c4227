// The finance commands' fixture: the real dispatcher and state (headless) against the
// platform double, a real temporary Downloads folder, and a signed-in user of a chosen role.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/headless.hpp"
#include "platform/downloads/fake_downloads.hpp"
#include "platform/sound/fake_sound_output.hpp"
#include "platform_double.hpp"
#include "temp_dir.hpp"

namespace tavrena::testing {

class FinanceDeskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    double_.start();
    downloads_ = std::make_shared<platform::FakeDownloads>(downloads_dir_.path());
    HeadlessOptions options;
    options.base_url = double_.origin();
    options.config_dir = config_.path();
    options.sound = std::make_shared<sound::FakeSoundOutput>();
    options.downloads = downloads_;
    auto made = HeadlessApp::create(std::move(options));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HeadlessApp>>(made)) << std::get<std::string>(made);
    app_ = std::move(std::get<std::unique_ptr<HeadlessApp>>(made));
    sign_in("MANAGER");
  }

  void sign_in(const std::string& restaurant_role) {
    SessionUser user;
    user.id = "u-1";
    user.role = "RESTAURANT_ADMIN";
    user.full_name = "Dilnoza Karimova";
    user.restaurant_id = "r-1";
    user.restaurant_role = restaurant_role;
    app_->part<SessionSlot>().set(user);
  }
  void sign_out() { app_->part<SessionSlot>().set(std::nullopt); }

  nlohmann::ordered_json call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    return app_->call(name, std::move(args));
  }
  static nlohmann::json with_query(nlohmann::json query) { return nlohmann::json{{"query", std::move(query)}}; }

  // "GET /api/restaurant/finance?preset=today", one line a request.
  std::vector<std::string> requests() const {
    std::vector<std::string> out;
    for (const auto& r : double_.journal()) out.push_back(r.method + " " + r.target);
    return out;
  }

  PlatformDouble double_;
  TempDir config_;
  TempDir downloads_dir_;
  std::shared_ptr<platform::FakeDownloads> downloads_;
  std::unique_ptr<HeadlessApp> app_;
};

// The error record a command answered with, or null when it answered otherwise.
inline nlohmann::ordered_json error_of(const nlohmann::ordered_json& answer) {
  return answer.contains("error") ? answer["error"] : nlohmann::ordered_json(nullptr);
}

inline nlohmann::ordered_json error_record(const char* kind, nlohmann::ordered_json message = nullptr,
                                           nlohmann::ordered_json status = nullptr) {
  nlohmann::ordered_json e;
  e["kind"] = kind;
  e["message"] = std::move(message);
  e["status"] = std::move(status);
  e["retryAfterSeconds"] = nullptr;
  return e;
}

}  // namespace tavrena::testing
