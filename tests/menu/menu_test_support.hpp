// The shared desk, signed in as the sample restaurant's manager, against the platform double
// with the sample menu; helpers to read what the platform received.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "demo_data.hpp"
#include "desk_fixture.hpp"
#include "menu_routes.hpp"

namespace tavrena::testing {

using Out = nlohmann::ordered_json;

inline const std::string kR = std::string("/api/admin/restaurants/") + demo::kRestaurantId;

// The desk signed in as the manager, with its live tasks stopped and the journal emptied, so
// that the journal holds only what a test sends.
class MenuDesk : public DeskFixture {
 protected:
  void SetUp() override {
    DeskFixture::SetUp();
    sign_in();
    quiet_desk();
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

  MenuRoutes& menu() { return platform_.menu(); }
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
