// Collects what one module logs while the capture lives: each record with its logger, level and
// text, readable as records, as plain texts, or as "level: text" lines ("warn: …", "info: …"),
// and waitable for a record that another thread has still to write.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "base/log.hpp"

namespace tavrena::testing {

struct LoggedLine {
  std::string logger;
  spdlog::level::level_enum level;
  std::string text;
};

class LogCapture {
 public:
  static constexpr std::chrono::milliseconds kWait{30000};

  explicit LogCapture(std::string_view module) : logger_(logger(module)), sink_(std::make_shared<Sink>()) {
    logger_->sinks().push_back(sink_);
  }
  ~LogCapture() { std::erase(logger_->sinks(), std::static_pointer_cast<spdlog::sinks::sink>(sink_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LoggedLine> records() const { return sink_->records(); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& r : records()) out.push_back(r.text);
    return out;
  }
  // "warn: text", "info: text", … for each record.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& r : records()) out.push_back(line_of(r));
    return out;
  }

  // Records whose "level: text" line is `line`.
  std::size_t count(std::string_view line) const {
    std::size_t n = 0;
    for (const auto& r : records()) n += line_of(r) == line ? 1 : 0;
    return n;
  }
  // Records whose text is `text`.
  std::size_t count_text(std::string_view text) const {
    std::size_t n = 0;
    for (const auto& r : records()) n += r.text == text ? 1 : 0;
    return n;
  }
  // Records whose text starts with `prefix`.
  std::size_t count_starting(std::string_view prefix) const {
    std::size_t n = 0;
    for (const auto& r : records()) n += r.text.starts_with(prefix) ? 1 : 0;
    return n;
  }
  // Whether a record of that level has a text starting with `prefix`.
  bool has(spdlog::level::level_enum level, std::string_view prefix) const {
    for (const auto& r : records())
      if (r.level == level && r.text.starts_with(prefix)) return true;
    return false;
  }

  // Waits until a "level: text" line matches.
  bool wait_for(const std::function<bool(const std::string&)>& match, std::chrono::milliseconds timeout = kWait) const {
    return sink_->wait(timeout, [&](const std::vector<LoggedLine>& rs) {
      for (const auto& r : rs)
        if (match(line_of(r))) return true;
      return false;
    });
  }
  bool wait_for_line(const std::string& line, std::chrono::milliseconds timeout = kWait) const {
    return wait_for([&](const std::string& l) { return l == line; }, timeout);
  }
  // Waits until `times` records have a text starting with `prefix`.
  bool wait_for_text_starting(std::string_view prefix, std::size_t times = 1,
                              std::chrono::milliseconds timeout = kWait) const {
    return sink_->wait(timeout, [&](const std::vector<LoggedLine>& rs) {
      std::size_t n = 0;
      for (const auto& r : rs) n += r.text.starts_with(prefix) ? 1 : 0;
      return n >= times;
    });
  }

 private:
  static std::string line_of(const LoggedLine& r) {
    const auto name = spdlog::level::to_string_view(r.level);
    const std::string level = r.level == spdlog::level::warn ? "warn" : std::string(name.data(), name.size());
    return level + ": " + r.text;
  }

  class Sink final : public spdlog::sinks::base_sink<std::mutex> {
   public:
    std::vector<LoggedLine> records() const {
      std::lock_guard lock(records_mu_);
      return records_;
    }
    bool wait(std::chrono::milliseconds timeout, const std::function<bool(const std::vector<LoggedLine>&)>& pred) {
      std::unique_lock lock(records_mu_);
      return cv_.wait_for(lock, timeout, [&] { return pred(records_); });
    }

   protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
      {
        std::lock_guard lock(records_mu_);
        records_.push_back({std::string(msg.logger_name.begin(), msg.logger_name.end()), msg.level,
                            std::string(msg.payload.begin(), msg.payload.end())});
      }
      cv_.notify_all();
    }
    void flush_() override {}

   private:
    mutable std::mutex records_mu_;
    std::vector<LoggedLine> records_;
    std::condition_variable cv_;
  };

  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<Sink> sink_;
};

}  // namespace tavrena::testing
