/*
 * Stands in for a real handover by writing releases, starts and exits into one list as text, while
 * the process goes on. One mutex guards that list and the preset answers, so a test may change or
 * read them while another thread calls in.
 */
#include "desktop/process/fake_handover.hpp"

namespace tavrena::desktop {

std::optional<std::filesystem::path> FakeHandover::running_program() {
  std::lock_guard lock(mu_);
  return program_;
}

void FakeHandover::release_instance() {
  std::lock_guard lock(mu_);
  calls_.emplace_back("release");
}

std::optional<std::string> FakeHandover::start_detached(const std::filesystem::path& program) {
  std::lock_guard lock(mu_);
  // Recorded before the preset answer is given, so a start that fails shows up too.
  calls_.push_back("start " + program.string());
  return start_error_;
}

void FakeHandover::exit_process(int code) {
  std::lock_guard lock(mu_);
  calls_.push_back("exit " + std::to_string(code));
}

void FakeHandover::set_program(std::optional<std::filesystem::path> program) {
  std::lock_guard lock(mu_);
  program_ = std::move(program);
}

void FakeHandover::fail_start_with(std::optional<std::string> error) {
  std::lock_guard lock(mu_);
  start_error_ = std::move(error);
}

std::vector<std::string> FakeHandover::calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

}  // namespace tavrena::desktop
