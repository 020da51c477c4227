// The desktop's Downloads folder and the reveal of a saved file, against a private session bus
// (GLib's test bus) with python3-dbusmock standing in for the file manager, and a folder
// opener of the test's own registered as the desktop's handler for folders.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "mock_bus.hpp"
#include "desktop/downloads/gio_downloads.hpp"
#include "temp_dir.hpp"

namespace tavrena::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kName = "org.freedesktop.FileManager1";
constexpr const char* kPath = "/org/freedesktop/FileManager1";

// Runs the default main context until `done` holds or the time is up.
bool iterate_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(10000);
  }
  return true;
}

// A desktop of the test's own: home, configuration and data folders in a temporary folder, a
// folder opener that writes what it was asked to open into a file, and (with a bus) a private
// session bus. GLib keeps the folders and the registered applications it has read for the
// life of the process, so each test needs a process of its own (as ctest runs them).
class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    static int desktops = 0;
    if (++desktops > 1) GTEST_SKIP() << "run one test of this suite per process (ctest does)";
    home_ = dir_ / "home";
    fs::create_directories(home_ / ".config");
    fs::create_directories(dir_ / "data" / "applications");
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir_ / "data").c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    opened_ = dir_ / "opened.txt";
    const fs::path opener = dir_ / "open-folder";
    testing::write_file(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened_.string() + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    testing::write_file(dir_ / "data" / "applications" / "tavrena-test-folders.desktop",
                        "[Desktop Entry]\nType=Application\nName=Folders (test)\nExec=" + opener.string() +
                            " %u\nMimeType=inode/directory;\n");
    testing::write_file(home_ / ".config" / "mimeapps.list",
                        "[Default Applications]\ninode/directory=tavrena-test-folders.desktop\n");
    downloads_ = home_ / "Downloads";
    fs::create_directories(downloads_);
    file_ = downloads_ / "Hisobot (2) o\xca\xbbzb.xlsx";
    testing::write_file(file_, "PK\x03\x04");
  }

  void TearDown() override {
    stop_file_manager();
    if (bus_ != nullptr) g_object_unref(bus_);
    if (test_bus_ != nullptr) {
      g_test_dbus_down(test_bus_);
      g_object_unref(test_bus_);
    }
  }

  void start_bus() {
    test_bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(test_bus_);
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus_, nullptr);
  }

  bool name_owned() const { return testing::name_has_owner(bus_, kName); }

  // python3-dbusmock as the file manager, answering ShowItems and recording its calls.
  // Call through ASSERT_NO_FATAL_FAILURE.
  void start_file_manager() {
    // Debian's interpreter carries the dbusmock module; another python3 may come first on PATH.
    const char* python = g_file_test("/usr/bin/python3", G_FILE_TEST_IS_EXECUTABLE) ? "/usr/bin/python3" : "python3";
    gchar* argv[] = {const_cast<gchar*>(python),     const_cast<gchar*>("-m"),
                     const_cast<gchar*>("dbusmock"), const_cast<gchar*>("--session"),
                     const_cast<gchar*>(kName),      const_cast<gchar*>(kPath),
                     const_cast<gchar*>(kName),      nullptr};
    GError* err = nullptr;
    ASSERT_TRUE(g_spawn_async(
        nullptr, argv, nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
        nullptr, &mock_pid_, &err))
        << (err != nullptr ? err->message : "");
    ASSERT_TRUE(iterate_until([this] { return name_owned(); }, 30s)) << "the mock file manager did not start";
    GVariant* r = g_dbus_connection_call_sync(bus_, kName, kPath, "org.freedesktop.DBus.Mock", "AddMethod",
                                              g_variant_new("(sssss)", kName, "ShowItems", "ass", "", ""), nullptr,
                                              G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
    ASSERT_NE(r, nullptr) << (err != nullptr ? err->message : "");
    g_variant_unref(r);
  }

  void stop_file_manager() {
    if (mock_pid_ <= 0) return;
    ::kill(mock_pid_, SIGTERM);
    ::waitpid(mock_pid_, nullptr, 0);
    mock_pid_ = 0;
  }

  // The argument lists ShowItems received: each its URIs and its start-up id.
  std::vector<std::pair<std::vector<std::string>, std::string>> show_items_calls() const {
    std::vector<std::pair<std::vector<std::string>, std::string>> out;
    for (GVariant* args : testing::mock_calls(bus_, kName, kPath, "ShowItems")) {
      // Each argument comes boxed in a variant.
      GVariant* boxed_uris = g_variant_get_child_value(args, 0);
      GVariant* boxed_startup = g_variant_get_child_value(args, 1);
      GVariant* uris = g_variant_get_variant(boxed_uris);
      GVariant* startup = g_variant_get_variant(boxed_startup);
      std::vector<std::string> list;
      gsize n = 0;
      const gchar** strv = g_variant_get_strv(uris, &n);
      for (gsize i = 0; i < n; ++i) list.emplace_back(strv[i]);
      g_free(strv);
      out.emplace_back(std::move(list), g_variant_get_string(startup, nullptr));
      for (GVariant* v : {uris, startup, boxed_uris, boxed_startup, args}) g_variant_unref(v);
    }
    return out;
  }

  std::vector<std::string> opened() const {
    std::vector<std::string> lines;
    auto text = testing::read_file(opened_);
    if (!text) return lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text->find('\n', start)) != std::string::npos; start = nl + 1) {
      lines.push_back(text->substr(start, nl - start));
    }
    return lines;
  }

  testing::TempDir dir_;
  fs::path home_;
  fs::path downloads_;
  fs::path file_;
  fs::path opened_;
  GTestDBus* test_bus_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  GPid mock_pid_ = 0;
};

TEST_F(Desktop, TheFileManagerIsAskedToShowTheFileByItsEncodedUri) {
  ASSERT_NO_FATAL_FAILURE(start_bus());
  ASSERT_NO_FATAL_FAILURE(start_file_manager());
  auto downloads = make_gio_downloads();
  EXPECT_EQ(downloads->reveal(file_), std::nullopt);
  ASSERT_TRUE(iterate_until([this] { return !show_items_calls().empty(); }));
  const auto calls = show_items_calls();
  ASSERT_EQ(calls.size(), 1u);
  const std::string expected = "file://" + downloads_.string() + "/Hisobot%20(2)%20o%CA%BBzb.xlsx";
  EXPECT_EQ(calls[0].first, std::vector<std::string>{expected});
  EXPECT_EQ(calls[0].second, "");
  // Given time to answer, nothing else is started.
  iterate_until([] { return false; }, 300ms);
  EXPECT_TRUE(opened().empty());
}

TEST_F(Desktop, WithNoFileManagerOnTheBusTheFolderIsOpened) {
  ASSERT_NO_FATAL_FAILURE(start_bus());
  auto downloads = make_gio_downloads();
  EXPECT_EQ(downloads->reveal(file_), std::nullopt);
  ASSERT_TRUE(iterate_until([this] { return !opened().empty(); })) << "the folder opener was not started";
  EXPECT_EQ(opened(), std::vector<std::string>{downloads_.string()});
}

TEST_F(Desktop, WithNoSessionBusTheFolderIsOpenedAtOnce) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir_ / "no-bus").string()).c_str(), 1);
  auto downloads = make_gio_downloads();
  EXPECT_EQ(downloads->reveal(file_), std::nullopt);
  ASSERT_TRUE(iterate_until([this] { return !opened().empty(); }));
  EXPECT_EQ(opened(), std::vector<std::string>{downloads_.string()});
}

TEST_F(Desktop, WhenNothingCanShowTheFileTheRevealFails) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir_ / "no-bus").string()).c_str(), 1);
  fs::remove(home_ / ".config" / "mimeapps.list");
  fs::remove(dir_ / "data" / "applications" / "tavrena-test-folders.desktop");
  auto downloads = make_gio_downloads();
  EXPECT_NE(downloads->reveal(file_), std::nullopt);
  EXPECT_TRUE(opened().empty());
}

TEST_F(Desktop, TheDownloadsFolderIsTheUsersDirectoryForDownloads) {
  testing::write_file(home_ / ".config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Yuklamalar\"\n");
  EXPECT_EQ(make_gio_downloads()->folder(), home_ / "Yuklamalar");
}

TEST_F(Desktop, WithoutADirectoryForDownloadsItIsDownloadsInTheHomeFolder) {
  testing::write_file(home_ / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
  EXPECT_EQ(make_gio_downloads()->folder(), home_ / "Downloads");
}

}  // namespace
}  // namespace tavrena::desktop
