/*
 * Takes the package's bytes in pieces and judges two things without holding the whole: whether the
 * ELF header fits this machine, and which version texts are embedded. ElfHeaderCheck gathers only
 * the header, and its verdict() means something once the last piece is in. VersionMarkerScan keeps
 * a short tail between pieces, so a marker split across them is still found. Pieces must come in
 * file order, each byte once.
 */
#include "updater/update_file_checks.hpp"

#include <elf.h>

#include <algorithm>

namespace tavrena {

namespace {

bool is_version_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == '+';
}

// Assembles the two bytes by hand, so the host's byte order and alignment do not matter. The
// caller makes sure that at + 1 is inside the text.
std::uint16_t read_u16_le(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}

}  // namespace

std::uint16_t this_elf_machine() {
#if defined(__x86_64__)
  return EM_X86_64;
#elif defined(__aarch64__)
  return EM_AARCH64;
#else
  return EM_NONE;
#endif
}

void ElfHeaderCheck::update(std::span<const std::uint8_t> piece) {
  if (head_.size() >= sizeof(Elf64_Ehdr)) return;
  const std::size_t take = std::min(piece.size(), sizeof(Elf64_Ehdr) - head_.size());
  head_.append(reinterpret_cast<const char*>(piece.data()), take);
}

std::optional<std::string> ElfHeaderCheck::verdict() const {
  if (head_.size() < sizeof(Elf64_Ehdr)) return "too short to be a program";
  if (head_.compare(0, SELFMAG, ELFMAG) != 0) return "not an ELF file";
  if (static_cast<unsigned char>(head_[EI_CLASS]) != ELFCLASS64) return "not a 64-bit program";
  if (static_cast<unsigned char>(head_[EI_DATA]) != ELFDATA2LSB) return "not a little-endian program";
  const auto type = read_u16_le(head_, offsetof(Elf64_Ehdr, e_type));
  if (type != ET_EXEC && type != ET_DYN) return "not an executable";
  const auto machine = read_u16_le(head_, offsetof(Elf64_Ehdr, e_machine));
  // EM_NONE, the value for a processor this_elf_machine() does not list, refuses every package,
  // even one whose header also says EM_NONE.
  if (machine_ == EM_NONE || machine != machine_) {
    return "built for machine " + std::to_string(machine) + ", this one is " + std::to_string(machine_);
  }
  return std::nullopt;
}

void VersionMarkerScan::update(std::span<const std::uint8_t> piece) {
  const std::string_view p(reinterpret_cast<const char*>(piece.data()), piece.size());
  // 18 + 128 + 2 = 148 bytes. The carry holds at most 147, since a marker starting any earlier has
  // already ended within the bytes seen.
  const std::size_t longest = kVersionMarkerHead.size() + kLongestVersion + kVersionMarkerTail.size();
  // A marker that began near the end of the earlier pieces ends in this one.
  if (!carry_.empty()) {
    std::string window = carry_;
    window.append(p.substr(0, longest));
    scan(window, carry_.size());
  }
  scan(p, p.size());
  if (p.size() >= longest - 1) {
    carry_.assign(p.substr(p.size() - (longest - 1)));
  } else {
    carry_.append(p);
    if (carry_.size() > longest - 1) carry_.erase(0, carry_.size() - (longest - 1));
  }
}

// Records the complete markers that start before `starts_before`.
void VersionMarkerScan::scan(std::string_view text, std::size_t starts_before) {
  for (auto at = text.find(kVersionMarkerHead); at != std::string_view::npos && at < starts_before;
       at = text.find(kVersionMarkerHead, at + 1)) {
    const std::size_t from = at + kVersionMarkerHead.size();
    std::size_t end = from;
    while (end < text.size() && end - from <= kLongestVersion && is_version_char(text[end])) ++end;
    // The loop stops at 129 characters, which tells a text that is too long from one of exactly
    // 128.
    if (end == from || end - from > kLongestVersion) continue;
    if (text.substr(end, kVersionMarkerTail.size()) != kVersionMarkerTail) continue;
    // A marker lying wholly in the carry is found a second time; the set keeps one.
    versions_.emplace(text.substr(from, end - from));
  }
}

}  // namespace tavrena
