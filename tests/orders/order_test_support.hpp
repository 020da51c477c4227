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
#include <spdlog/sinks/base_sink.h>

#include "app/headless.hpp"
#include "platform/sound/fake_sound_output.hpp"
#include "base/log.hpp"
#include "platform_double.hpp"

namespace tavrena::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrena-orders-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct LogLine {
  std::string logger;
  spdlog::level::level_enum level;
  std::string text;
};

// Collects what one module logs while it lives.
class CapturedLog {
 public:
  explicit CapturedLog(std::string_view module) : logger_(logger(module)), sink_(std::make_shared<Sink>()) {
    logger_->sinks().push_back(sink_);
  }
  ~CapturedLog() {
    auto& sinks = logger_->sinks();
    std::erase(sinks, sink_);
  }
  std::vector<LogLine> lines() const { return sink_->lines(); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines()) out.push_back(l.text);
    return out;
  }

 private:
  class Sink final : public spdlog::sinks::base_sink<std::mutex> {
   public:
    std::vector<LogLine> lines() const {
      std::lock_guard lock(copy_mu_);
      return lines_;
    }

   protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
      std::lock_guard lock(copy_mu_);
      lines_.push_back({std::string(msg.logger_name.begin(), msg.logger_name.end()), msg.level,
                        std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}

   private:
    mutable std::mutex copy_mu_;
    std::vector<LogLine> lines_;
  };

  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<Sink> sink_;
};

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
    auto made = HeadlessApp::create(
        HeadlessOptions{platform_.origin(), nullptr, config_.path(), std::make_shared<sound::FakeSoundOutput>()});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HeadlessApp>>(made)) << std::get<std::string>(made);
    app_ = std::move(std::get<std::unique_ptr<HeadlessApp>>(made));
  }

  nlohmann::ordered_json call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    return app_->call(name, std::move(args));
  }

  PlatformDouble platform_{desk_platform()};
  TempFolder config_;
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
