// Helpers of the order tests: a temporary folder, log capture, the headless app against the
// platform double, and order records as the platform writes them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/headless.hpp"
#include "log_capture.hpp"
#include "temp_dir.hpp"
#include "base/log.hpp"
#include "platform_double.hpp"

namespace tavrena::testing {

// The real dispatcher and state, talking to the platform double. The desk is not signed in:
// the double serves it as a member of the restaurant's staff, and applies order moves as asked
// so that a test sees the client's own sequence of calls.
class DeskTest : public ::testing::Test {
 protected:
  static PlatformDoubleOptions desk_platform() {
    PlatformDoubleOptions options;
    Account staff;
    staff.login = "kassir";
    staff.id = "usr_kassir";
    staff.full_name = "Jasur Aliyev";
    staff.restaurant_id = "rst_test";
    staff.restaurant_role = "STAFF";
    options.signed_out_user = staff;
    options.order_rules = false;
    options.requests_per_connection = 1;
    return options;
  }

  void SetUp() override {
    platform_.start();
    auto made = HeadlessApp::create(HeadlessOptions{platform_.origin(), config_.path()});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HeadlessApp>>(made)) << std::get<std::string>(made);
    app_ = std::move(std::get<std::unique_ptr<HeadlessApp>>(made));
  }

  nlohmann::ordered_json call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    return app_->call(name, std::move(args));
  }

  PlatformDouble platform_{desk_platform()};
  TempDir config_;
  std::unique_ptr<HeadlessApp> app_;
};

// A small order as the platform writes it.
inline nlohmann::ordered_json platform_order(const std::string& id, const std::string& status) {
  nlohmann::ordered_json o;
  o["id"] = id;
  o["orderNumber"] = "TV-1042";
  o["status"] = status;
  o["deliveryType"] = "DELIVERY";
  o["total"] = 54000;
  return o;
}

}  // namespace tavrena::testing
