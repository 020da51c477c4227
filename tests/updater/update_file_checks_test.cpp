// The checks that stand between a correctly signed package and the program's place: a program
// for this machine, and the version it says it is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>

#include "base/build_config.hpp"
#include "updater/update_file_checks.hpp"
#include "updater_test_support.hpp"
#include "test_paths.hpp"

namespace tavrena {
namespace {

// A view of the string's own bytes, without a copy: the string has to outlive the span.
std::span<const std::uint8_t> bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Pads the header with 1000 zero bytes, so that no case built here is refused for being short;
// that refusal has a row of its own below.
std::string elf_header(unsigned char klass, unsigned char data, std::uint16_t type, std::uint16_t machine) {
  return testing::elf_header(klass, data, type, machine) + std::string(1000, '\0');
}

// An empty result means accepted, a text means refused. In pieces of 7, the 20 bytes up to the end
// of the machine field come in three calls (0-6, 7-13, 14-20), so the check has to carry what it
// has read from one call to the next. An empty file gets its verdict without a single update.
std::optional<std::string> verdict_of(const std::string& file, std::size_t piece = 7) {
  ElfHeaderCheck check;
  for (std::size_t at = 0; at < file.size(); at += piece) check.update(bytes(std::string_view(file).substr(at, piece)));
  return check.verdict();
}

TEST(ElfHeaderCheck, OnlyAProgramForThisMachinePasses) {
  const auto here = this_elf_machine();
  // Whichever of the two machines runs the test, this is the one it is not.
  const auto other = here == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
  EXPECT_FALSE(verdict_of(elf_header(ELFCLASS64, ELFDATA2LSB, ET_DYN, here)));
  EXPECT_FALSE(verdict_of(elf_header(ELFCLASS64, ELFDATA2LSB, ET_EXEC, here)));
  struct Case {
    const char* what;
    std::string file;
  };
  // The first five rows each change one field of the accepted header. The short one has the right
  // magic, class and byte order in its 6 bytes, but ends before the type and the machine.
  const Case refused[] = {
      {"another machine", elf_header(ELFCLASS64, ELFDATA2LSB, ET_DYN, other)},
      {"32-bit", elf_header(ELFCLASS32, ELFDATA2LSB, ET_DYN, here)},
      {"big-endian", elf_header(ELFCLASS64, ELFDATA2MSB, ET_DYN, here)},
      {"an object file", elf_header(ELFCLASS64, ELFDATA2LSB, ET_REL, here)},
      {"a core dump", elf_header(ELFCLASS64, ELFDATA2LSB, ET_CORE, here)},
      {"a Windows installer", "MZ\x90\x00" + std::string(5000, 'w')},
      {"a zip archive", "PK\x03\x04" + std::string(5000, 'z')},
      {"a script", "#!/bin/sh\nrm -rf ~\n" + std::string(100, ' ')},
      {"too short", std::string(ELFMAG) + "\x02\x01"},
      {"empty", ""},
  };
  for (const auto& c : refused) EXPECT_TRUE(verdict_of(c.file)) << c.what;
}

TEST(ElfHeaderCheck, ThisTestProgramPasses) {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_EQ(verdict_of(head, 13), std::nullopt);
}

std::set<std::string> markers_in(const std::string& file, std::size_t piece) {
  VersionMarkerScan scan;
  for (std::size_t at = 0; at < file.size(); at += piece) scan.update(bytes(std::string_view(file).substr(at, piece)));
  return scan.versions();
}

TEST(VersionMarkerScan, FindsAMarkerWhereverThePiecesSplitIt) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes around the marker; a plain literal would end at the first of
  // them. The file is 300 + 36 + 300 = 636 bytes, so the loop goes from single bytes up to the
  // whole file in one piece.
  const std::string file = std::string(300, 'x') + "\0<<tavrena-version:0.2.8-beta.1+7>>\0"s + std::string(300, 'y');
  for (std::size_t piece = 1; piece <= file.size(); ++piece) {
    ASSERT_THAT(markers_in(file, piece), ::testing::ElementsAre("0.2.8-beta.1+7")) << "pieces of " << piece;
  }
}

TEST(VersionMarkerScan, TellsApartMarkersAndLookalikes) {
  struct Case {
    const char* what;
    std::string file;
    std::set<std::string> found;
  };
  const std::string head(kVersionMarkerHead);
  // The length limit is tried on both sides: exactly kLongestVersion characters are found, one
  // more is not. In the last row the second "<<" breaks off the first marker and has to count as
  // the start of the next one, or 1.0.0 would be lost.
  const Case cases[] = {
      {"none", std::string(1000, 'a'), {}},
      {"the head alone, as the scanning code holds it", head + std::string(1, '\0') + "0.2.8>>", {}},
      {"no tail", head + "0.2.8", {}},
      {"an empty version", head + ">>", {}},
      {"a character outside versions", head + "0.2.8 >>", {}},
      {"too long", head + std::string(VersionMarkerScan::kLongestVersion + 1, '1') + ">>", {}},
      {"the longest",
       head + std::string(VersionMarkerScan::kLongestVersion, '1') + ">>",
       {std::string(VersionMarkerScan::kLongestVersion, '1')}},
      {"the same twice", head + "0.2.8>>" + std::string(50, 'q') + head + "0.2.8>>", {"0.2.8"}},
      {"two versions", head + "0.2.8>>" + head + "0.2.6>>", {"0.2.6", "0.2.8"}},
      {"a head inside a head", "<<tavrena-version:<<tavrena-version:1.0.0>>", {"1.0.0"}},
  };
  for (const auto& c : cases) {
    // The 18-byte head cannot fit into a piece of 5, so here it is always put together across
    // calls; the second run must find the same without any split.
    EXPECT_EQ(markers_in(c.file, 5), c.found) << c.what;
    EXPECT_EQ(markers_in(c.file, 100000), c.found) << c.what << " (one piece)";
  }
}

TEST(VersionMarkerScan, TheProgramCarriesItsVersionOnce) {
  EXPECT_EQ(build::version_marker(),
            std::string(kVersionMarkerHead) + std::string(build::version()) + std::string(kVersionMarkerTail));
  std::ifstream in(test_paths::program(), std::ios::binary);
  ASSERT_TRUE(in) << test_paths::program();
  VersionMarkerScan scan;
  std::vector<char> buf(1 << 16);
  // The last read usually comes up short and fails, yet leaves bytes in the buffer: gcount lets
  // them be scanned too, and the read after that gives 0 and ends the loop.
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
    scan.update(std::span(reinterpret_cast<const std::uint8_t*>(buf.data()), static_cast<std::size_t>(in.gcount())));
  }
  EXPECT_THAT(scan.versions(), ::testing::ElementsAre(std::string(build::version())));
}

}  // namespace
}  // namespace tavrena
