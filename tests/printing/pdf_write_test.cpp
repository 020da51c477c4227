// Writing a saved PDF: the exact bytes under the chosen name or nothing at all, links planted
// in the folder never followed, and the reasons of a read-only file, a folder that may not be
// written and a full disk, with the system's real errors (as another user when the tests run
// as root, who may write anywhere). A program of its own: the failures are provoked in child
// processes, which a single-threaded program can fork safely.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "printing/pdf_save.hpp"
#include "temp_dir.hpp"

namespace tavrena::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPdf = "%PDF-1.4\n" + std::string(2000, 'x') + "\n%%EOF\n";

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

// Runs `body` in a child process and answers what it wrote: the reason's name, or "saved".
std::string in_child(const std::function<void()>& prepare, const fs::path& target, const std::string& bytes) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    prepare();
    auto written = write_pdf_file(target, bytes);
    const std::string answer = written ? "saved" : std::string(json_name(written.error()));
    if (::write(fds[1], answer.data(), answer.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string answer;
  char buf[64];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return answer;
}

// Makes the process an ordinary user, so that file permissions hold for it.
void become_nobody() {
  if (::getuid() != 0) return;
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
}

TEST(PdfWrite, TheBytesLandExactlyAndReplaceAnOlderFile) {
  TempDir dir;
  const auto target = dir / "a.pdf";
  auto first = write_pdf_file(target, kPdf);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, kPdf.size());
  EXPECT_EQ(read_file(target), kPdf);
  const std::string second = "%PDF-2\n%%EOF";
  ASSERT_TRUE(write_pdf_file(target, second));
  EXPECT_EQ(read_file(target), second);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.pdf"});
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0044, 0044u) << "readable like any saved document";
}

TEST(PdfWrite, AReadOnlyFileIsNotReplaced) {
  TempDir dir;
  const auto target = dir / "a.pdf";
  write_file(target, "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto written = write_pdf_file(target, kPdf);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), SaveFailure::NoAccess);
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.pdf"});
}

TEST(PdfWrite, LinksPlantedInTheFolderAreNeverFollowed) {
  TempDir dir;
  TempDir elsewhere;
  const auto victim = elsewhere / "victim";
  write_file(victim, "precious");
  const auto target = dir / "a.pdf";
  // Where a temporary file would be expected, and the chosen name itself.
  for (const char* name : {"a.pdf.tavrena-tmp", ".a.pdf.tmp", ".a.pdf.tmp0", "a.pdf"}) {
    fs::create_symlink(victim, dir / name);
  }
  ASSERT_TRUE(write_pdf_file(target, kPdf));
  EXPECT_EQ(read_file(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(read_file(target), kPdf);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{".a.pdf.tmp", ".a.pdf.tmp0", "a.pdf", "a.pdf.tavrena-tmp"}));
}

TEST(PdfWrite, AFolderThatMayNotBeWrittenIsNoAccessAndKeepsNothing) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const auto folder = dir / "locked";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(in_child(become_nobody, folder / "a.pdf", kPdf), "noAccess");
  EXPECT_TRUE(names_in(folder).empty());
}

TEST(PdfWrite, AFileTooLargeForTheProcessIsAFullDiskAndKeepsNothing) {
  TempDir dir;
  EXPECT_EQ(in_child(
                [] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  rlimit limit{4096, 4096};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                },
                dir / "a.pdf", std::string(64 * 1024, '%')),
            "diskFull");
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(PdfWrite, AFullDiskIsDiskFullAndKeepsNothing) {
  TempDir dir;
  const auto mount_point = dir / "small";
  fs::create_directory(mount_point);
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "mounting a small disk is not allowed here (the file-size limit stands in)";
  }
  auto written = write_pdf_file(mount_point / "a.pdf", std::string(256 * 1024, '%'));
  const auto left = names_in(mount_point);
  ::umount(mount_point.c_str());
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), SaveFailure::DiskFull);
  EXPECT_TRUE(left.empty());
}

}  // namespace
}  // namespace tavrena::testing
