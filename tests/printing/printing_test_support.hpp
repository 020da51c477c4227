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

#include <nlohmann/json.hpp>

#include "desk_fixture.hpp"
#include "desktop/printing/fake_printing.hpp"
#include "printing/print_store.hpp"
#include "test_app.hpp"

namespace tavrena::testing {

using Json = nlohmann::ordered_json;
using desktop::PrinterFacts;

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

// The shared desk without a platform (nothing it prints asks one), signed in.
class PrintingTest : public DeskFixture {
 protected:
  void SetUp() override { start(); }

  // (Re)starts the desk on the same configuration folder, as a restart of the program does.
  void start() {
    printers_ = std::make_shared<desktop::FakePrinterSource>();
    printers_->set_printers({queue("Kitchen", true), queue("Bar58")});
    pages_ = std::make_shared<desktop::FakePagePrinter>(printers_);
    dialog_ = std::make_shared<desktop::FakeSaveDialog>(saves_.path());
    HeadlessOptions options = desk_options();
    options.config_dir = config_.path();
    start_desk(std::move(options));
    store().set_clocks(clocks_.clocks());
    sign_in_locally();
  }
  // The desk's options: no platform, and the test's print server, page printer and Save dialog.
  HeadlessOptions desk_options() const {
    HeadlessOptions options;
    options.base_url = kDeadOrigin;
    options.services.print_devices =
        std::make_shared<desktop::PrintDevices>(desktop::PrintDevices{printers_, pages_, dialog_});
    return options;
  }

  void sign_in() { sign_in_locally(); }
  void sign_out() { sign_out_locally(); }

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

  TempDir saves_;
  ManualClocks clocks_;
  std::shared_ptr<desktop::FakePrinterSource> printers_;
  std::shared_ptr<desktop::FakePagePrinter> pages_;
  std::shared_ptr<desktop::FakeSaveDialog> dialog_;
};

// The error record of an `invalid` answer carrying the expired-job message.
inline Json expired_error() {
  return Json{
      {"kind", "invalid"}, {"message", std::string(kJobExpired)}, {"status", nullptr}, {"retryAfterSeconds", nullptr}};
}

}  // namespace tavrena::testing
