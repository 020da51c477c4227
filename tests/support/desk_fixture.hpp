// The desk every area's tests start from, in three steps: the platform double started and
// seeded with the sample restaurant, a headless desk against it with fake services, and a user
// signed in. A fixture passes the double's options to the constructor, and steps in where its
// tests need something else: a desk with services of its own (`start_desk(options)`), a double
// left empty, a desk whose live tasks keep running.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/headless.hpp"
#include "platform_double.hpp"
#include "temp_dir.hpp"

namespace tavrena::testing {

class DeskFixture : public ::testing::Test {
 protected:
  explicit DeskFixture(PlatformDoubleOptions platform = {}) : platform_(std::move(platform)) {}

  // The double with the sample restaurant, and a desk against it; nobody signed in yet.
  void SetUp() override {
    start_platform();
    start_desk();
  }
  // Signs out through the platform while the double still answers, then stops both.
  void TearDown() override;

  // Starts the double; with the sample restaurant (demo::seed) when `seeded`.
  void start_platform(bool seeded = true);
  // (Re)starts the desk with `options`: against the double unless they name a base URL, with the
  // in-process fake of every desktop service they leave empty.
  void start_desk(HeadlessOptions options = {});

  // Signs in through the platform as the sample restaurant's manager or staff member ("MANAGER",
  // "STAFF"); the live stream and the order watcher that a sign-in starts keep running.
  void sign_in(std::string_view restaurant_role = "MANAGER");
  // The same as one of the sample restaurant's accounts, by its login.
  void sign_in_as(const std::string& login);
  // Stops the live tasks a sign-in starts, lets what they already sent be answered, and empties
  // the journal, so that it holds only what a test sends from here on.
  void quiet_desk();
  // Puts a user of that restaurant role into the session without asking the platform, as a
  // restored session leaves it: for desks whose platform answers only what a test scripts.
  void sign_in_locally(std::string_view restaurant_role = "MANAGER");
  void sign_out_locally();

  nlohmann::ordered_json call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    return app_->call(name, std::move(args));
  }

  // "METHOD target" of every request the double received since its journal was emptied.
  std::vector<std::string> sent() const;
  // The requests whose target (the path with its query) starts with `prefix`, in the order they came.
  std::vector<RecordedRequest> requests_to(std::string_view prefix) const;
  // The requests that fulfil `keep`, in the order they came.
  std::vector<RecordedRequest> requests_where(const std::function<bool(const RecordedRequest&)>& keep) const;

  PlatformDouble platform_;
  TempDir config_;
  std::unique_ptr<HeadlessApp> app_;
};

}  // namespace tavrena::testing
