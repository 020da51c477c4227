// Helpers of the order tests: log capture, the shared desk against the platform double, and
// order records as the platform writes them.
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

#include "base/log.hpp"
#include "desk_fixture.hpp"
#include "log_capture.hpp"

namespace tavrena::testing {

// The shared desk against an empty platform double, not signed in: the double serves it as a
// member of the restaurant's staff, and applies order moves as asked so that a test sees the
// client's own sequence of calls.
class DeskTest : public DeskFixture {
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

  DeskTest() : DeskFixture(desk_platform()) {}

  void SetUp() override {
    start_platform(/*seeded=*/false);
    HeadlessOptions options;
    options.config_dir = config_.path();
    start_desk(std::move(options));
  }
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
