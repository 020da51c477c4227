// What the updater's tests share: update packages made to measure, and the signed-in desk
// against the platform double with a program file of its own to replace.
#pragma once

#include <elf.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "demo_data.hpp"
#include "desk_fixture.hpp"
#include "event_routes.hpp"
#include "log_capture.hpp"
#include "desktop/process/fake_handover.hpp"
#include "restaurant_routes.hpp"
#include "session_routes.hpp"
#include "signer.hpp"
#include "updater/update_file_checks.hpp"

namespace tavrena::testing {

using namespace std::chrono_literals;

// The 64-byte header of an ELF file.
inline std::string elf_header(unsigned char klass, unsigned char data, std::uint16_t type, std::uint16_t machine) {
  Elf64_Ehdr h{};
  std::memcpy(h.e_ident, ELFMAG, SELFMAG);
  h.e_ident[EI_CLASS] = klass;
  h.e_ident[EI_DATA] = data;
  h.e_ident[EI_VERSION] = EV_CURRENT;
  h.e_type = type;
  h.e_machine = machine;
  return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

// An executable's bytes as far as the checks look: an ELF header for `machine`, filler, and
// the version marker of `version` (none when empty) somewhere inside.
inline std::string package_bytes(std::string_view version, std::uint16_t machine = this_elf_machine(),
                                 std::size_t size = 40000) {
  std::string out = elf_header(ELFCLASS64, ELFDATA2LSB, ET_DYN, machine);
  for (std::size_t i = 0; out.size() < size / 2; ++i) out += static_cast<char>(i * 31 + 7);
  if (!version.empty()) out += std::string(kVersionMarkerHead) + std::string(version) + std::string(kVersionMarkerTail);
  while (out.size() < size) out += static_cast<char>(out.size() * 13);
  return out;
}

inline std::vector<std::uint8_t> as_bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The running build's version as the configuration gives it: checks and installs compare to it.
inline constexpr const char* kRunning = "0.2.7";

// The shared desk against the double with the sample restaurant's accounts and state, trusting
// the test's signing key, with a program file of its own that an install replaces.
class UpdaterTest : public DeskFixture {
 protected:
  void SetUp() override {
    start_platform(/*seeded=*/false);
    for (auto& a : demo::accounts()) platform_.sessions().add_account(a);
    platform_.restaurant().set_state(demo::restaurant_state(Clock::now()));
    program_ = program_dir_ / "Tavrena-Restaurant";
    write_file(program_, old_program_);
    ::chmod(program_.c_str(), 0755);
    handover_ = std::make_shared<desktop::FakeHandover>(program_);
    HeadlessOptions options;
    options.config_dir = config_.path();
    options.services.handover = handover_;
    options.updater_pubkey = signing::public_key_setting(key_);
    options.package_build = package_build_;
    start_desk(std::move(options));
    ASSERT_EQ(app_->config().version, kRunning) << "these tests expect the build's default version";
  }
  // Signs in and waits for the live-events stream the sign-in opens.
  void sign_in(const char* login = demo::kManagerLogin) {
    sign_in_as(login);
    ASSERT_TRUE(platform_.events().wait_for_streams(1, 10s)) << "a sign-in opens the live-events stream";
  }

  std::string signature_of(std::string_view package, minisign::Algorithm algorithm = minisign::Algorithm::Prehashed,
                           const signing::SigningKey* with = nullptr) {
    return signing::base64(signing::signature_text(with ? *with : key_, as_bytes(package), algorithm,
                                                   "timestamp:1700000000\tfile:Tavrena-Restaurant"));
  }

  // The endpoint's next answer: an offer of `version` at `url` with `signature`.
  void offer(const std::string& version, const std::string& url, const std::string& signature,
             Json extra = Json::object()) {
    Json release{{"version", version},
                 {"notes", "Yangi hisobotlar"},
                 {"pub_date", "2025-05-14T09:12:33Z"},
                 {"platforms",
                  {{"linux-x86_64-elf", {{"url", url}, {"signature", signature}}},
                   {"linux-aarch64-elf", {{"url", url}, {"signature", signature}}}}}};
    release.update(extra);
    platform_.script("GET", "/api/desktop/update", Fault::respond(200, release));
  }
  // The package at `path` of the double.
  std::string serve_package(const std::string& path, const std::string& bytes) {
    platform_.script("GET", path, Fault::raw(200, bytes, "application/octet-stream"));
    return platform_.origin() + path;
  }
  // Offers `package` as `version`, checks, and expects the offer.
  void offer_and_check(const std::string& version, const std::string& package) {
    offer(version, serve_package("/downloads/Tavrena-Restaurant", package), signature_of(package));
    const auto answer = call("update_check");
    ASSERT_TRUE(answer.contains("answer") && answer["answer"].is_object()) << answer.dump();
  }

  // The program folder holds the old program, byte for byte, and nothing else.
  void expect_program_untouched() {
    EXPECT_EQ(read_file(program_), old_program_);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(program_dir_.path())) ++entries;
    EXPECT_EQ(entries, 1u) << "a package file was left beside the program";
  }

  TempDir program_dir_;
  std::filesystem::path program_;
  std::string old_program_ = package_bytes(kRunning, this_elf_machine(), 30000);
  signing::SigningKey key_ = signing::make_key();
  std::shared_ptr<desktop::FakeHandover> handover_;
  bool package_build_ = false;  // the desk runs as the Debian package's build
};

}  // namespace tavrena::testing
