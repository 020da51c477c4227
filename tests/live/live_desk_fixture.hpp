// The live desk's fixture: the sample restaurant on the platform double, a desk against it whose
// ring plays into a recording sound output, and what its tests read of the desk and the double.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "demo_data.hpp"
#include "desk_fixture.hpp"
#include "event_routes.hpp"
#include "order_routes.hpp"
#include "desktop/sound/sound_output.hpp"

namespace tavrena::live_tests {

using namespace std::chrono_literals;
namespace demo = testing::demo;

// Records what the ring plays; every sound "plays" until stopped.
class RecordingSound final : public desktop::SoundOutput {
 public:
  bool start(std::span<const std::uint8_t>) override {
    std::lock_guard lock(mu_);
    ++starts_;
    playing_ = true;
    cv_.notify_all();
    return true;
  }
  void stop() override {
    std::lock_guard lock(mu_);
    playing_ = false;
    cv_.notify_all();
  }
  bool play(std::span<const std::uint8_t>) override { return true; }
  bool wait_playing(bool want, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return playing_ == want; });
  }
  int starts() {
    std::lock_guard lock(mu_);
    return starts_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool playing_ = false;
  int starts_ = 0;
};

// The shared desk against the sample restaurant, with a stream heartbeat of a second and a sound
// output that records what the ring plays.
class LiveDesk : public testing::DeskFixture {
 protected:
  static testing::PlatformDoubleOptions live_platform() {
    testing::PlatformDoubleOptions options;
    options.stream_heartbeat = 1000ms;
    return options;
  }
  LiveDesk() : DeskFixture(live_platform()) {}

  void SetUp() override {
    start_platform();
    sound_ = std::make_shared<RecordingSound>();
    HeadlessOptions options;
    options.services.sound = sound_;
    start_desk(std::move(options));
  }

  // Signs in as the manager and waits for the live-events stream the sign-in opens.
  void sign_in() {
    DeskFixture::sign_in();
    ASSERT_TRUE(platform_.events().wait_for_streams(1, 10s)) << "a sign-in opens the live-events stream";
  }
  std::vector<testing::RecordedRequest> order_lists() {
    return requests_where(
        [](const auto& r) { return r.path == "/api/orders" && r.target.find("before=") == std::string::npos; });
  }
  std::optional<desktop::EmittedEvent> last(const std::string& name, std::size_t after = 0) {
    const auto events = app_->shell().events();
    std::optional<desktop::EmittedEvent> found;
    for (std::size_t i = after; i < events.size(); ++i)
      if (events[i].name == name) found = events[i];
    return found;
  }
  bool wait_ring(bool ringing, std::size_t after = 0) {
    for (int i = 0; i < 200; ++i) {
      auto e = last("alert:ring", after);
      if (e && e->payload["ringing"] == ringing) return true;
      app_->shell().wait_for("alert:ring", 100ms, app_->shell().events().size());
    }
    return false;
  }
  // Requests for the older pages of the order list.
  std::size_t older_page_reads() {
    return requests_where(
               [](const auto& r) { return r.path == "/api/orders" && r.target.find("before=") != std::string::npos; })
        .size();
  }
  // `count` orders of `status`, placed one a minute, the newest `minutes_ago` minutes ago; their
  // ids, newest first.
  std::vector<std::string> place_orders(int count, const std::string& status, int minutes_ago) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
      auto order = factory_.pending_order(testing::Clock::now() - std::chrono::minutes(minutes_ago + count - 1 - i));
      order["status"] = status;
      ids.insert(ids.begin(), order["id"].get<std::string>());
      platform_.orders().add(std::move(order));
    }
    return ids;
  }
  // The order list as the desk shows it (the live list the "Yangi" tab, the badge and the search
  // read) after a refresh.
  nlohmann::ordered_json desk_list() {
    auto answer = app_->call("list_orders");
    EXPECT_TRUE(answer.contains("answer")) << answer.dump();
    return answer.contains("answer") ? answer["answer"] : nlohmann::ordered_json::object();
  }
  static std::vector<std::string> waiting_in(const nlohmann::ordered_json& page) {
    std::vector<std::string> out;
    for (const auto& o : page.value("orders", nlohmann::ordered_json::array()))
      if (o["status"] == "PENDING") out.push_back(o["id"].get<std::string>());
    return out;
  }
  std::vector<std::string> pending_ids() {
    std::vector<std::string> out;
    for (const auto& o : platform_.orders().all())
      if (o["status"] == "PENDING") out.push_back(o["id"].get<std::string>());
    return out;
  }

  std::shared_ptr<RecordingSound> sound_;
  demo::OrderFactory factory_{5001};
};

}  // namespace tavrena::live_tests
