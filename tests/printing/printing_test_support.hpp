// The real dispatcher and state without a window, signed in, with a print server, a page
// printer and a Save dialog of the test's own, and clocks the test turns by hand.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/headless.hpp"
#include "platform/printing/fake_printing.hpp"
#include "printing/print_store.hpp"
#include "temp_dir.hpp"

namespace tavrena::testing {

using Json = nlohmann::ordered_json;
using platform::PrinterFacts;

// A ready queue.
inline PrinterFacts queue(std::string name, bool is_default = false) {
  PrinterFacts f;
  f.name = std::move(name);
  f.driver = "Thermal Roll 80";
  f.device_uri = "usb://Thermal/80";
  f.is_default = is_default;
  return f;
}

// Clocks a test moves: the monotonic one ages jobs, the system one stamps the ledger.
class ManualClocks {
 public:
  PrintClocks clocks() {
    return PrintClocks{[this] { return steady(); }, [this] { return system(); }};
  }
  std::chrono::steady_clock::time_point steady() const {
    std::lock_guard lock(mu_);
    return steady_;
  }
  clock::SysTime system() const {
    std::lock_guard lock(mu_);
    return system_;
  }
  void advance(std::chrono::nanoseconds d) {
    std::lock_guard lock(mu_);
    steady_ += d;
    system_ += d;
  }

 private:
  mutable std::mutex mu_;
  std::chrono::steady_clock::time_point steady_{std::chrono::hours(1000)};
  clock::SysTime system_ = clock::now();
};

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  // (Re)starts the app on the same configuration folder, as a restart of the program does.
  void start() {
    app_.reset();
    printers_ = std::make_shared<platform::FakePrinterSource>();
    printers_->set_printers({queue("Kitchen", true), queue("Bar58")});
    pages_ = std::make_shared<platform::FakePagePrinter>(printers_);
    dialog_ = std::make_shared<platform::FakeSaveDialog>(saves_.path());
    HeadlessOptions options;
    options.base_url = "https://127.0.0.1:1";
    options.config_dir = config_.path();
    options.print_devices =
        std::make_shared<platform::PrintDevices>(platform::PrintDevices{printers_, pages_, dialog_});
    auto made = HeadlessApp::create(options);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HeadlessApp>>(made)) << std::get<std::string>(made);
    app_ = std::move(std::get<std::unique_ptr<HeadlessApp>>(made));
    store().set_clocks(clocks_.clocks());
    sign_in();
  }

  void sign_in() {
    SessionUser user;
    user.id = "u1";
    user.role = "RESTAURANT_ADMIN";
    user.restaurant_id = "r1";
    app_->part<SessionSlot>().set(user);
  }
  void sign_out() { app_->part<SessionSlot>().set(std::nullopt); }

  Json call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    return app_->call(name, std::move(args));
  }
  // A call on a thread of its own, for calls that wait.
  std::future<Json> call_async(const std::string& name, nlohmann::json args) {
    return std::async(std::launch::async, [this, name, args] { return app_->call(name, args); });
  }

  // Opens a job and answers its id (fails the test otherwise).
  std::string begin(const std::string& order, const std::string& kind = "kitchen", bool automatic = false) {
    auto out = call("print_begin", {{"orderId", order}, {"kind", kind}, {"automatic", automatic}});
    EXPECT_EQ(out["answer"]["outcome"], "ready") << out.dump();
    return out["answer"].value("jobId", "");
  }
  Json run(const std::string& job, double height = 100.0) {
    return call("print_run", {{"jobId", job}, {"contentHeightMm", height}});
  }
  std::uint32_t count(const std::string& key) {
    auto ledger = store().ledger();
    auto it = ledger.find(key);
    return it == ledger.end() ? 0 : it->second.count;
  }

  PrintStore& store() { return app_->part<PrintStore>(); }
  void set_deadlines(std::chrono::milliseconds each) { store().set_deadlines(PrintDeadlines{each, each, each, each}); }

  TempDir config_;
  TempDir saves_;
  ManualClocks clocks_;
  std::shared_ptr<platform::FakePrinterSource> printers_;
  std::shared_ptr<platform::FakePagePrinter> pages_;
  std::shared_ptr<platform::FakeSaveDialog> dialog_;
  std::unique_ptr<HeadlessApp> app_;
};

// The error record of an `invalid` answer carrying the expired-job message.
inline Json expired_error() {
  return Json{
      {"kind", "invalid"}, {"message", std::string(kJobExpired)}, {"status", nullptr}, {"retryAfterSeconds", nullptr}};
}

}  // namespace tavrena::testing
