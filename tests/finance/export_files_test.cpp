// Saving an exported report in real temporary folders: the name chosen, the numbered names,
// what counts as taken (a file, a folder, a link that points nowhere), two saves at once, and
// failures (a full disk, a read-only folder, a missing folder, every name taken) that leave
// no partial file behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "finance/export.hpp"
#include "temp_dir.hpp"

namespace tavrena::finance {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::TempDir;
using ::testing::UnorderedElementsAreArray;

const std::string kBody = std::string(kZipSignature) + "spreadsheet bytes";

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void expect_cannot_save(const Result<fs::path>& saved) {
  ASSERT_FALSE(saved) << saved->string();
  EXPECT_EQ(saved.error().kind, ApiErrorKind::Invalid);
  EXPECT_EQ(saved.error().message, std::string(export_text::kCannotSave));
  EXPECT_EQ(saved.error().status, std::nullopt);
}

TEST(ExportName, TakesTheServersSpreadsheetNameInItsOwnCaseElseTheDefault) {
  EXPECT_EQ(choose_export_name(std::nullopt), "tavrena-hisobot.xlsx");
  EXPECT_EQ(choose_export_name("Hisobot_2024-05.XLSX"), "Hisobot_2024-05.XLSX");
  EXPECT_EQ(choose_export_name("report.pdf"), "tavrena-hisobot.xlsx");
  EXPECT_EQ(choose_export_name("xlsx"), "tavrena-hisobot.xlsx");
  EXPECT_EQ(choose_export_name("a.xlsx.pdf"), "tavrena-hisobot.xlsx");
}

TEST(ExportName, NumbersBeforeTheLastDot) {
  EXPECT_EQ(numbered_name("tavrena-hisobot.xlsx", 2), "tavrena-hisobot (2).xlsx");
  EXPECT_EQ(numbered_name("Hisobot_2024-05.XLSX", 3), "Hisobot_2024-05 (3).XLSX");
  EXPECT_EQ(numbered_name("report.2024.xlsx", 2), "report.2024 (2).xlsx");
  EXPECT_EQ(numbered_name("noext", 9999), "noext (9999)");
}

TEST(SaveNewFile, NumbersEachNextSaveAndWritesTheWholeBody) {
  TempDir dir;
  for (int i = 0; i < 3; ++i) {
    auto saved = save_new_file(dir.path(), kDefaultExportName, kBody + std::to_string(i));
    ASSERT_TRUE(saved) << saved.error().message.value_or("");
  }
  EXPECT_THAT(names_in(dir.path()),
              ElementsAre("tavrena-hisobot (2).xlsx", "tavrena-hisobot (3).xlsx", "tavrena-hisobot.xlsx"));
  EXPECT_EQ(dir.read("tavrena-hisobot.xlsx"), kBody + "0");
  EXPECT_EQ(dir.read("tavrena-hisobot (3).xlsx"), kBody + "2");
}

TEST(SaveNewFile, AFolderALinkToNowhereAndAFileAllCountAsTaken) {
  TempDir dir;
  TempDir elsewhere;
  fs::create_directory(dir / "Hisobot.XLSX");
  // A link that points nowhere must not be followed: the save would land outside the folder.
  fs::create_symlink(elsewhere / "target.xlsx", dir / "Hisobot (2).XLSX");
  dir.write("Hisobot (3).XLSX", "somebody else's");
  auto saved = save_new_file(dir.path(), "Hisobot.XLSX", kBody);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->filename(), "Hisobot (4).XLSX");
  EXPECT_EQ(dir.read("Hisobot (4).XLSX"), kBody);
  EXPECT_EQ(dir.read("Hisobot (3).XLSX"), "somebody else's");
  EXPECT_FALSE(fs::exists(elsewhere / "target.xlsx"));
  EXPECT_TRUE(fs::is_symlink(dir / "Hisobot (2).XLSX"));
}

TEST(SaveNewFile, SavesAtOnceGetANameEachAndKeepTheirOwnBytes) {
  TempDir dir;
  constexpr int kSaves = 16;
  std::vector<std::optional<fs::path>> saved(kSaves);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSaves; ++i) {
    threads.emplace_back([&, i] {
      auto r = save_new_file(dir.path(), kDefaultExportName, kBody + std::string(4096, static_cast<char>('a' + i)));
      if (r) saved[i] = *r;
    });
  }
  for (auto& t : threads) t.join();
  std::set<fs::path> distinct;
  for (int i = 0; i < kSaves; ++i) {
    ASSERT_TRUE(saved[i]) << i;
    distinct.insert(*saved[i]);
    EXPECT_EQ(testing::read_file(*saved[i]), kBody + std::string(4096, static_cast<char>('a' + i)));
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kSaves));
  EXPECT_EQ(names_in(dir.path()).size(), static_cast<std::size_t>(kSaves));
}

TEST(SaveNewFile, WhenEveryNameIsTakenNothingIsTouched) {
  TempDir dir;
  for (int n = 1; n <= kLastNumberedName; ++n) {
    const auto name = n == 1 ? std::string("r.xlsx") : numbered_name("r.xlsx", n);
    const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  expect_cannot_save(save_new_file(dir.path(), "r.xlsx", kBody));
  EXPECT_EQ(names_in(dir.path()).size(), static_cast<std::size_t>(kLastNumberedName));
  EXPECT_EQ(fs::file_size(dir / "r (9999).xlsx"), 0u);
}

TEST(SaveNewFile, AMissingFolderIsNotCreatedAndIsSaidToBeMissing) {
  TempDir dir;
  const auto saved = save_new_file(dir / "Downloads", kDefaultExportName, kBody);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, std::string(export_text::kNoDownloads));
  EXPECT_FALSE(fs::exists(dir / "Downloads"));
}

// A folder with a small disk of its own: a tmpfs in a mount namespace of this test's process
// (gone with the process), or, where mounting is not allowed, a file-size limit of the process.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = dir_ / "Downloads";
    fs::create_directory(folder_);
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("tavrena-test", folder_.c_str(), "tmpfs", 0, "size=64k") == 0) {
      mounted_ = true;
      return;
    }
    // Writing past the limit then fails with EFBIG instead of ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_limit_);
    rlimit small = saved_limit_;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    limited_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (limited_) ::setrlimit(RLIMIT_FSIZE, &saved_limit_);
  }

  TempDir dir_;
  fs::path folder_;
  bool mounted_ = false;
  bool limited_ = false;
  rlimit saved_limit_{};
};

TEST_F(FullDisk, AReportThatDoesNotFitLeavesNoPartialFile) {
  RecordProperty("disk", mounted_ ? "tmpfs of 64 KiB" : "file-size limit of 64 KiB");
  const std::string big = kBody + std::string(512 * 1024, 'x');
  expect_cannot_save(save_new_file(folder_, kDefaultExportName, big));
  EXPECT_THAT(names_in(folder_), ElementsAre());
  // A report that fits is still saved under the plain name.
  auto small = save_new_file(folder_, kDefaultExportName, kBody);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->filename(), "tavrena-hisobot.xlsx");
}

// Runs `body` in a child process as the unprivileged user "nobody" and answers its exit code;
// none when the child cannot drop its rights.
std::optional<int> run_as_nobody(const std::function<int()>& body) {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return std::nullopt;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
      ::_exit(77);
    }
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return std::nullopt;
  if (WEXITSTATUS(status) == 77) return std::nullopt;
  return WEXITSTATUS(status);
}

TEST(SaveNewFile, AReadOnlyFolderRefusesTheSaveAndKeepsNothing) {
  TempDir dir;
  const fs::path folder = dir / "Downloads";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  auto attempt = [&folder] {
    auto saved = save_new_file(folder, kDefaultExportName, kBody);
    if (saved) return 1;
    return saved.error().message == std::string(export_text::kCannotSave) ? 0 : 2;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(attempt(), 0);
  } else {
    // Root writes anywhere: the save runs as an unprivileged user, as a desk's user is.
    fs::permissions(dir.path(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    const auto code = run_as_nobody(attempt);
    if (!code) GTEST_SKIP() << "cannot switch to the user nobody here, so a read-only folder cannot be tried";
    EXPECT_EQ(*code, 0);
  }
  EXPECT_THAT(names_in(folder), ElementsAre());
}

}  // namespace
}  // namespace tavrena::finance
