// What an update package must be besides correctly signed: a program for this machine, and
// the very version it was offered as. Pure checks over the package's bytes, fed piece by
// piece as they arrive.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace tavrena {

// Every build carries its version between these two texts (see build::version_marker()).
inline constexpr std::string_view kVersionMarkerHead = "<<tavrena-version:";
inline constexpr std::string_view kVersionMarkerTail = ">>";

// The ELF machine this program was built for.
std::uint16_t this_elf_machine();

// Keeps the start of the package and tells whether it is an executable for this machine: a
// 64-bit little-endian ELF file, executable or position-independent, for `machine`.
class ElfHeaderCheck {
 public:
  explicit ElfHeaderCheck(std::uint16_t machine = this_elf_machine()) : machine_(machine) {}
  void update(std::span<const std::uint8_t> piece);
  // None when it is such a program; otherwise why not (for the log).
  std::optional<std::string> verdict() const;

 private:
  std::uint16_t machine_;
  std::string head_;  // the first 64 bytes
};

// Finds the version markers in the package, also across the pieces' borders. A marker is
// the head, a version text of letters, digits, ".", "-" and "+", and the tail; a head followed
// by anything else is not one.
class VersionMarkerScan {
 public:
  static constexpr std::size_t kLongestVersion = 128;
  void update(std::span<const std::uint8_t> piece);
  // The versions found, distinct.
  const std::set<std::string>& versions() const { return versions_; }

 private:
  void scan(std::string_view text, std::size_t keep_from);
  std::string carry_;  // the end of the last piece, which may hold the start of a marker
  std::set<std::string> versions_;
};

}  // namespace tavrena
