// A handover in memory for tests: names a chosen file as the running program and records what
// it is asked; nothing is started and the process goes on.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/process/handover.hpp"

namespace tavrena::desktop {

class FakeHandover final : public ProcessHandover {
 public:
  explicit FakeHandover(std::optional<std::filesystem::path> program = std::nullopt) : program_(std::move(program)) {}

  std::optional<std::filesystem::path> running_program() override;
  void release_instance() override;
  std::optional<std::string> start_detached(const std::filesystem::path& program) override;
  void exit_process(int code) override;

  // --- for tests ---
  void set_program(std::optional<std::filesystem::path> program);
  // Later starts fail with this text (none: they succeed).
  void fail_start_with(std::optional<std::string> error);
  // "release", "start <path>", "exit <code>", in call order.
  std::vector<std::string> calls() const;

 private:
  mutable std::mutex mu_;
  std::optional<std::filesystem::path> program_;
  std::optional<std::string> start_error_;
  std::vector<std::string> calls_;
};

}  // namespace tavrena::desktop
