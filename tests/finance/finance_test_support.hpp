// The finance commands' fixture: the shared desk against the platform double, a real temporary
// Downloads folder, and a user of a chosen role in the session.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "desk_fixture.hpp"
#include "desktop/downloads/fake_downloads.hpp"

namespace tavrena::testing {

class FinanceDeskTest : public DeskFixture {
 protected:
  // The double answers what a test scripts (the finance routes serve the sample restaurant's
  // money to the demo); the desk exports into a real temporary Downloads folder.
  void SetUp() override {
    start_platform(/*seeded=*/false);
    downloads_ = std::make_shared<desktop::FakeDownloads>(downloads_dir_.path());
    HeadlessOptions options;
    options.config_dir = config_.path();
    options.services.downloads = downloads_;
    start_desk(std::move(options));
    sign_in_locally("MANAGER");
  }

  static nlohmann::json with_query(nlohmann::json query) { return nlohmann::json{{"query", std::move(query)}}; }

  TempDir downloads_dir_;
  std::shared_ptr<desktop::FakeDownloads> downloads_;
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
