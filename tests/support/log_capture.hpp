// Collects what one module logs while the capture lives.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "base/log.hpp"

namespace tavrena::testing {

struct LoggedLine {
  spdlog::level::level_enum level;
  std::string text;
};

class LogCapture {
 public:
  explicit LogCapture(std::string_view module) : logger_(logger(module)), sink_(std::make_shared<Sink>()) {
    logger_->sinks().push_back(sink_);
  }
  ~LogCapture() { std::erase(logger_->sinks(), sink_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LoggedLine> lines() const { return sink_->lines(); }
  // Whether a line of that level starts with `prefix`.
  bool has(spdlog::level::level_enum level, std::string_view prefix) const {
    for (const auto& l : lines())
      if (l.level == level && l.text.starts_with(prefix)) return true;
    return false;
  }

 private:
  class Sink final : public spdlog::sinks::base_sink<std::mutex> {
   public:
    std::vector<LoggedLine> lines() const {
      std::lock_guard lock(copy_mu_);
      return lines_;
    }

   protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
      std::lock_guard lock(copy_mu_);
      lines_.push_back({msg.level, std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}

   private:
    mutable std::mutex copy_mu_;
    std::vector<LoggedLine> lines_;
  };

  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<Sink> sink_;
};

}  // namespace tavrena::testing
