// Installing an update: the refusals that leave the program file and the live desk exactly as
// they were, and the installation itself, which puts the package in the program's place and
// hands over to it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "base/build_config.hpp"
#include "event_routes.hpp"
#include "order_routes.hpp"
#include "scripted_server.hpp"
#include "sse/live_tasks.hpp"
#include "updater/update_install.hpp"
#include "updater_test_support.hpp"
#include "test_paths.hpp"

namespace tavrena::testing {
namespace {

using minisign::Algorithm;

// Tests reach the installation in two ways: through the update_install command, as the page would,
// or through install_with, where the settings can be changed. Both take the update to install from
// the app's UpdateStore, which a check or find() has to fill first.
class UpdateInstall : public UpdaterTest {
 protected:
  // The count is taken after the sign-in, so that events of the sign-in itself are not mistaken
  // for a reset made by an installation.
  void SetUp() override {
    UpdaterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(sign_in());
    shell_events_before_ = app_->shell().events().size();
  }

  // The live desk goes on: its stream is still open and the ring was not reset.
  void expect_desk_running() {
    // Exactly one open stream on the server's side: it was neither closed nor joined by a second
    // one. Only events from shell_events_before_ on are looked at.
    EXPECT_EQ(app_->part<LiveTasks>().current_sse_state(), SseState::Connected);
    EXPECT_EQ(platform_.events().open_streams(), 1u);
    for (std::size_t i = shell_events_before_; i < app_->shell().events().size(); ++i) {
      EXPECT_NE(app_->shell().events()[i].name, "alert:ring") << "the order alerts were reset";
    }
  }

  // Gathers the progress of the whole test, oldest first. A test that installs twice gets the
  // events of both runs together.
  std::vector<nlohmann::ordered_json> progress_events() const {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& e : app_->shell().events())
      if (e.name == "update://progress") out.push_back(e.payload);
    return out;
  }

  // The installation as the command runs it, with other settings.
  Status<> install_with(UpdaterSettings settings) {
    // The parts are the app's own, so what this call does to the stream, the ring and the events
    // can be seen in the same places as after the command.
    return install_update(app_->part<UpdateStore>(), settings, app_->part<DeskControl>(), app_->part<AppEventSink>(),
                          handover_.get());
  }
  // Settings under which a good package from the loopback platform installs. Tests change a copy,
  // one limit or permission at a time.
  UpdaterSettings settings() const {
    UpdaterSettings s;
    s.api_origin = platform_.origin();
    s.allow_loopback_http = true;
    s.pubkey = signing::public_key_setting(key_);
    s.current_version = kRunning;
    return s;
  }
  // Puts an update straight into the store, passing by update_check, so a test can use an address
  // or a version that no offer has brought. The version has to be a valid one: the parse result is
  // dereferenced unchecked.
  void find(const std::string& version, const std::string& url, const std::string& signature) {
    FoundUpdate f;
    f.version_text = version;
    f.version = *parse_semver(version);
    f.current_version = kRunning;
    f.url = url;
    f.signature = signature;
    app_->part<UpdateStore>().put_found(f);
  }

  // Index of the first shell event that came after SetUp.
  std::size_t shell_events_before_ = 0;
};

TEST_F(UpdateInstall, ReplacesTheProgramAndHandsOverToIt) {
  const auto package = package_bytes("0.2.8", this_elf_machine(), 200000);
  ASSERT_NO_FATAL_FAILURE(offer_and_check("0.2.8", package));
  LogCapture log("module_commands");
  const auto answer = call("update_install");
  // A real handover ends the process here; the fake one lets the command answer.
  EXPECT_EQ(answer.dump(), R"({"answer":null})");
  EXPECT_EQ(read_file(program_), package);
  struct stat st {};
  ASSERT_EQ(::stat(program_.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits along with setuid, setgid and
  // sticky. A file newly made by mkostemp has mode 0600, so 0755 has to be given to the package
  // before or after it takes the program's place.
  EXPECT_EQ(st.st_mode & 07777, 0755u) << "the program keeps its permissions";
  // The order matters: release comes before the start, and the exit comes last, after a start that
  // succeeded. The start gets the program's own path, where the package now lies.
  EXPECT_THAT(handover_->calls(), ::testing::ElementsAre("release", "start " + program_.string(), "exit 0"));
  EXPECT_TRUE(log.has(spdlog::level::info, "update 0.2.8 downloaded and verified; installing"));
  // The stream was stopped and the alerts reset before the handover.
  EXPECT_EQ(app_->part<LiveTasks>().current_sse_state(), SseState::Disconnected);
  // The download: the package's address, as a file, without the session cookie.
  const auto downloads = requests_to("/downloads/");
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].header("accept"), "application/octet-stream");
  EXPECT_FALSE(downloads[0].header("cookie"));
  // Progress: running sums up to the package's size, each with the announced size.
  const auto progress = progress_events();
  ASSERT_FALSE(progress.empty());
  // Starting from 0 with a strict comparison also rules out an event for no bytes and two events
  // with the same sum.
  std::uint64_t last = 0;
  for (const auto& p : progress) {
    EXPECT_GT(p["downloaded"].get<std::uint64_t>(), last);
    last = p["downloaded"].get<std::uint64_t>();
    EXPECT_EQ(p["total"], package.size());
  }
  EXPECT_EQ(last, package.size());
  EXPECT_FALSE(app_->part<UpdateStore>().has_found());
}

// In minisign the legacy form signs the file itself and the prehashed form its BLAKE2b hash, so
// the verification has to go by the algorithm named in the signature. The rest of the path is the
// same as for the usual form.
TEST_F(UpdateInstall, TheLegacySignatureFormInstallsToo) {
  const auto package = package_bytes("0.2.8");
  offer("0.2.8", serve_package("/downloads/p", package), signature_of(package, Algorithm::Legacy));
  ASSERT_TRUE(call("update_check")["answer"].is_object());
  EXPECT_EQ(call("update_install").dump(), R"({"answer":null})");
  EXPECT_EQ(read_file(program_), package);
}

TEST_F(UpdateInstall, FollowsAnHttpsRedirectToThePackage) {
  const auto package = package_bytes("0.2.8");
  // The Location has no host, so it is resolved against the address that answered and stays on the
  // platform. The signature covers the package's bytes and not its address, so it holds after the
  // redirect.
  platform_.script("GET", "/downloads/latest", Fault::raw(302, "", "text/plain", {{"Location", "/files/v0.2.8"}}));
  serve_package("/files/v0.2.8", package);
  offer("0.2.8", platform_.origin() + "/downloads/latest", signature_of(package));
  ASSERT_TRUE(call("update_check")["answer"].is_object());
  EXPECT_EQ(call("update_install").dump(), R"({"answer":null})");
  EXPECT_EQ(read_file(program_), package);
}

TEST_F(UpdateInstall, RefusesWhileNewOrdersWaitAndKeepsTheFind) {
  const auto package = package_bytes("0.2.8");
  ASSERT_NO_FATAL_FAILURE(offer_and_check("0.2.8", package));
  auto order = demo::OrderFactory().pending_order(Clock::now());
  const std::string id = order["id"];
  platform_.orders().add(order);
  // Adding the order on the platform is not enough: listing the orders brings it into the app, and
  // the next line makes sure that the ring counts it as waiting.
  ASSERT_TRUE(call("list_orders").contains("answer"));
  ASSERT_EQ(app_->part<Ring>().state().waiting, 1u);
  const auto answer = call("update_install");
  EXPECT_EQ(
      answer.dump(),
      R"({"error":{"kind":"invalid","message":"Avval yangi buyurtmalarga javob bering, keyin yangilang.","status":null,"retryAfterSeconds":null}})");
  expect_program_untouched();
  EXPECT_TRUE(handover_->calls().empty());
  // This refusal comes before the find is taken from the store, unlike those of a bad package,
  // which use it up. That is why the second update_install below works without another check.
  EXPECT_TRUE(app_->part<UpdateStore>().has_found());
  // Once the order is answered, the update found before installs.
  ASSERT_TRUE(call("accept_order", {{"orderId", id}}).contains("answer"));
  ASSERT_EQ(app_->part<Ring>().state().waiting, 0u);
  EXPECT_EQ(call("update_install").dump(), R"({"answer":null})");
  EXPECT_EQ(read_file(program_), package);
}

// With a session the missing find is the error. After the logout there is still no find, yet the
// answer is noSession: the session is looked at first.
TEST_F(UpdateInstall, WithoutACheckThereIsNothingToInstall) {
  EXPECT_EQ(call("update_install")["error"]["message"], "Avval yangilanishni tekshiring.");
  call("logout");
  EXPECT_EQ(call("update_install")["error"]["kind"], "noSession");
}

// Each refusal: the error, the program file byte for byte, the live desk going on, and the
// find used up.
struct Refusal {
  const char* what;
  std::string version;    // offered
  std::string package;    // served
  std::string signature;  // empty: a valid one
  const char* kind;
  std::string_view message;
};

// A genuine signature of `package` whose untrusted comment is the bytes FF FE.
std::string signature_with_bytes_comment(const signing::SigningKey& key, std::string_view package) {
  // In minisign's text the first line, the untrusted comment, is covered by neither of the two
  // signatures. It can be replaced and both still verify, so a refusal can only come from how the
  // text is read.
  std::string text = signing::signature_text(key, std::vector<std::uint8_t>(package.begin(), package.end()),
                                             Algorithm::Prehashed, "timestamp:1700000000\tfile:Tavrena-Restaurant");
  // Replaces up to the first line break and keeps the break itself, so the lines after it stay
  // where they were. The bytes FF and FE occur nowhere in valid UTF-8.
  text.replace(0, text.find('\n'), "untrusted comment: \xFF\xFE");
  return signing::base64(text);
}

TEST_F(UpdateInstall, RefusalsLeaveTheProgramAndTheDeskAsTheyWere) {
  const auto other_key = signing::make_key();
  const auto other_machine = this_elf_machine() == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
  const auto good = package_bytes("0.2.8");
  // The rows with a signature of their own fail at the signature and get its sentence. The rows
  // with an empty one are signed correctly in the loop, so they get past the signature and are
  // refused for what the package is: its format, its machine or its version mark. They get the
  // general sentence.
  const Refusal cases[] = {
      {"signed with another key", "0.2.8", good, signature_of(good, Algorithm::Prehashed, &other_key), "invalid",
       kUpdateSignatureFailed},
      {"a signature of another file", "0.2.8", good, signature_of(package_bytes("0.2.8", this_elf_machine(), 40001)),
       "invalid", kUpdateSignatureFailed},
      {"a signature that does not read", "0.2.8", good, "bm90IGEgc2lnbmF0dXJl", "invalid", kUpdateSignatureFailed},
      {"a signature whose untrusted comment is not text, its signature lines genuine", "0.2.8", good,
       signature_with_bytes_comment(key_, good), "invalid", kUpdateSignatureFailed},
      {"a Windows installer, correctly signed", "0.2.8", "MZ\x90" + std::string(40000, 'w'), "", "invalid",
       kUpdateFailed},
      {"a program for another machine, correctly signed", "0.2.8", package_bytes("0.2.8", other_machine), "", "invalid",
       kUpdateFailed},
      {"a package of an older version (rollback)", "0.2.8", package_bytes("0.2.6"), "", "invalid", kUpdateFailed},
      {"a package of another version than the offer", "0.2.9", package_bytes("0.2.8"), "", "invalid", kUpdateFailed},
      {"a package without a version mark", "0.2.8", package_bytes(""), "", "invalid", kUpdateFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row replaces the offer and the package at the same address, while the app goes on from
    // row to row: the desk has to live through all the refusals, not just through one.
    offer(c.version, serve_package("/downloads/p", c.package),
          c.signature.empty() ? signature_of(c.package) : c.signature);
    // The check has to find the update, so that the refusal asserted next comes from the
    // installation.
    ASSERT_TRUE(call("update_check")["answer"].is_object());
    const auto answer = call("update_install");
    EXPECT_EQ(answer["error"]["kind"], c.kind);
    EXPECT_EQ(answer["error"]["message"], c.message);
    expect_program_untouched();
    expect_desk_running();
    // Not even "release" was called, so this copy has given up nothing it needs to go on.
    EXPECT_TRUE(handover_->calls().empty());
    EXPECT_EQ(call("update_install")["error"]["message"], "Avval yangilanishni tekshiring.") << "the find is used up";
  }
}

TEST_F(UpdateInstall, BrokenDownloadsAreNetworkFailures) {
  const auto package = package_bytes("0.2.8");
  // A download that ends early or is not answered with the package counts as a network failure.
  // The user is told that the server could not be reached, not that the package was bad.
  const std::pair<const char*, Fault> cases[] = {
      {"cut halfway", Fault::truncated(200, package, "application/octet-stream")},
      {"answered 404", Fault::raw(404, "")},
      {"answered 500", Fault::raw(500, "")},
      {"the connection lost", Fault::drop()},
  };
  for (const auto& [what, fault] : cases) {
    SCOPED_TRACE(what);
    offer("0.2.8", platform_.origin() + "/downloads/p", signature_of(package));
    // The fault is set for the download's address alone, so the update_check that follows still
    // gets its answer.
    platform_.script("GET", "/downloads/p", fault);
    ASSERT_TRUE(call("update_check")["answer"].is_object());
    const auto answer = call("update_install");
    EXPECT_EQ(answer["error"]["kind"], "network");
    EXPECT_EQ(answer["error"]["message"], kUpdateServerUnreachable);
    expect_program_untouched();
    expect_desk_running();
  }
}

TEST_F(UpdateInstall, AddressesOtherThanHttpsAreRefusedWithoutAConnection) {
  const auto package = package_bytes("0.2.8");
  // A server apart from the platform: its list of requests shows whether anything connected at
  // all.
  ScriptedServer server;
  // Plain http outside a debug build's loopback.
  find("0.2.8", server.url("/p"), signature_of(package));
  auto s = settings();
  // The same address is accepted in other tests; this flag alone makes the difference. The
  // server's empty request list shows that the address was judged before a connection was made.
  s.allow_loopback_http = false;
  auto refused = install_with(s);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, kUpdateFailed);
  EXPECT_TRUE(server.requests().empty());
  // A redirect to plain http on another host.
  platform_.script("GET", "/downloads/p",
                   Fault::raw(302, "", "text/plain", {{"Location", "http://example.invalid/p"}}));
  // Here the first address is allowed and the target of the redirect is not. Names under .invalid
  // never resolve, so following it would end as a network failure; the general sentence shows that
  // the target was refused as an address.
  offer("0.2.8", platform_.origin() + "/downloads/p", signature_of(package));
  ASSERT_TRUE(call("update_check")["answer"].is_object());
  EXPECT_EQ(call("update_install")["error"]["message"], kUpdateFailed);
  for (const char* url : {"ftp://127.0.0.1/p", "file:///etc/passwd", "not an address"}) {
    find("0.2.8", url, signature_of(package));
    auto r = install_with(settings());
    ASSERT_FALSE(r) << url;
    EXPECT_EQ(r.error().message, kUpdateFailed) << url;
  }
  expect_program_untouched();
  expect_desk_running();
}

TEST_F(UpdateInstall, APackageOverTheCapIsRefusedWhileItArrives) {
  const auto package = package_bytes("0.2.8", this_elf_machine(), 300000);
  ScriptedServer server;
  auto s = settings();
  // The package has 300000 bytes, three times the cap.
  s.package_cap = 100000;
  // Announced larger than the cap: refused before its body is read.
  auto announced = ScriptedServer::ok({package});
  server.add(announced);
  find("0.2.8", server.url("/p"), signature_of(package));
  auto r = install_with(s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, kUpdateFailed);
  EXPECT_TRUE(progress_events().empty()) << "nothing of it was read";
  // Sent without a length: refused once more than the cap has come.
  server.add(ScriptedServer::ok({package.substr(0, 60000), package.substr(60000, 60000), package.substr(120000)},
                                /*with_length=*/false));
  find("0.2.8", server.url("/p"), signature_of(package));
  r = install_with(s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, kUpdateFailed);
  // The piece that goes over the cap is not reported: after 60000 there may be no event with
  // 120000.
  for (const auto& p : progress_events()) EXPECT_LE(p["downloaded"].get<std::uint64_t>(), s.package_cap);
  expect_program_untouched();
  expect_desk_running();
}

TEST_F(UpdateInstall, ProgressIsOneEventPerPieceWithTheTotalWhenAnnounced) {
  const auto package = package_bytes("0.2.8", this_elf_machine(), 30000);
  ScriptedServer server;
  // Pieces of 10000, 12000 and 8000 bytes give the running sums 10000, 22000 and 30000 expected
  // below. The total comes from the announced length and is the same in each event.
  server.add(ScriptedServer::ok({package.substr(0, 10000), package.substr(10000, 12000), package.substr(22000)}));
  find("0.2.8", server.url("/p"), signature_of(package));
  ASSERT_TRUE(install_with(settings()));
  EXPECT_THAT(progress_events(),
              ::testing::ElementsAre(nlohmann::ordered_json{{"downloaded", 10000}, {"total", 30000}},
                                     nlohmann::ordered_json{{"downloaded", 22000}, {"total", 30000}},
                                     nlohmann::ordered_json{{"downloaded", 30000}, {"total", 30000}}));
  EXPECT_EQ(read_file(program_), package);
}

TEST_F(UpdateInstall, ProgressWithoutALengthHasNoTotal) {
  const auto package = package_bytes("0.2.8", this_elf_machine(), 30000);
  ScriptedServer server;
  server.add(ScriptedServer::ok({package.substr(0, 15000), package.substr(15000)}, /*with_length=*/false));
  find("0.2.8", server.url("/p"), signature_of(package));
  ASSERT_TRUE(install_with(settings()));
  // The total is present as null instead of being left out, so the receiver finds the same two
  // keys in either case.
  EXPECT_THAT(progress_events(),
              ::testing::ElementsAre(nlohmann::ordered_json{{"downloaded", 15000}, {"total", nullptr}},
                                     nlohmann::ordered_json{{"downloaded", 30000}, {"total", nullptr}}));
}

TEST_F(UpdateInstall, ASlowDownloadGoesOnAStalledOneIsBrokenOff) {
  const auto package = package_bytes("0.2.8", this_elf_machine(), 30000);
  ScriptedServer server;
  auto s = settings();
  // The limit is for the time without new data, not for the whole download. Three pieces 1000 ms
  // apart take about 2000 ms, over 1500 in all, but no single wait reaches it.
  s.stall_limit = 1500ms;
  // Slow but steady: longer in all than the stall limit.
  auto slow = ScriptedServer::ok({package.substr(0, 10000), package.substr(10000, 10000), package.substr(20000)});
  slow.pause = 1000ms;
  server.add(slow);
  find("0.2.8", server.url("/p"), signature_of(package));
  ASSERT_TRUE(install_with(s));
  EXPECT_EQ(read_file(program_), package);
  // Silent after the first piece.
  write_file(program_, old_program_);
  auto stalled = ScriptedServer::ok({package.substr(0, 10000)});
  // The head announces 30000 bytes, but 10000 are sent and the connection is then held open for
  // 5000 ms. The client sees neither an end nor an error and has only its own limit to go by.
  stalled.head = "HTTP/1.1 200 OK\r\nContent-Length: 30000";
  stalled.hold = 5000ms;
  server.add(stalled);
  find("0.2.8", server.url("/p"), signature_of(package));
  const auto started = std::chrono::steady_clock::now();
  auto r = install_with(s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ApiErrorKind::Network);
  // About 1500 ms are expected. Anything under the server's 5000 ms shows that the client ended
  // the wait; 4500 leaves room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4500ms) << "broken off before the server gave up";
  expect_program_untouched();
}

TEST_F(UpdateInstall, AnOlderPackageThanTheRunningVersionIsRefused) {
  // Offered and marked alike, but older than the running program (a find kept from before).
  const auto package = package_bytes("0.2.6");
  // The offer and the mark agree and the signature is good, so the one thing left to refuse it is
  // the comparison with the running version, kRunning.
  find("0.2.6", serve_package("/downloads/p", package), signature_of(package));
  auto r = install_with(settings());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, kUpdateFailed);
  expect_program_untouched();
  expect_desk_running();
}

TEST_F(UpdateInstall, NoProgramFileOrNoHandoverIsTheGeneralFailure) {
  const auto package = package_bytes("0.2.8");
  // Without a path for the program there is no place to put a package, and that has to be found
  // out before the download.
  handover_->set_program(std::nullopt);
  find("0.2.8", serve_package("/downloads/p", package), signature_of(package));
  auto r = install_with(settings());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, kUpdateFailed);
  EXPECT_TRUE(requests_to("/downloads/").empty()) << "nothing is downloaded for nowhere";
}

TEST_F(UpdateInstall, AStartThatFailsAfterTheReplacementKeepsThisCopyRunning) {
  const auto package = package_bytes("0.2.8");
  // The start fails after the file has been replaced, and the replacement is not undone. The
  // running process goes on from the old file, which Linux keeps for as long as it is in use.
  handover_->fail_start_with("No such file or directory");
  ASSERT_NO_FATAL_FAILURE(offer_and_check("0.2.8", package));
  const auto answer = call("update_install");
  EXPECT_EQ(answer["error"]["message"], kUpdateFailed);
  EXPECT_EQ(read_file(program_), package) << "the new version starts next time";
  // No "exit" after the failed start: ending here would leave the user with no program running.
  EXPECT_THAT(handover_->calls(), ::testing::ElementsAre("release", "start " + program_.string()));
}

// A folder this user cannot write: a system-wide install. Root writes everywhere, so the test
// runs as an unprivileged user (see CMakeLists.txt).
TEST_F(UpdateInstall, AFolderThatCannotBeWrittenIsRefusedBeforeAnyDownload) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can write any folder; this runs again as nobody";
  const auto package = package_bytes("0.2.8");
  // The check comes while the folder can still be written, so there is a find, and the refusal
  // below is due to the folder alone.
  ASSERT_NO_FATAL_FAILURE(offer_and_check("0.2.8", package));
  EXPECT_EQ(call("update_status")["answer"]["enabled"], true);
  ::chmod(program_dir_.path().c_str(), 0555);
  // The state is worked out anew at each call: the change of mode shows without a restart.
  // Replacing a file needs write permission on its folder, which 0555 takes away from the owner
  // too.
  EXPECT_EQ(call("update_status")["answer"]["enabled"], false) << "the card says the package manager updates it";
  EXPECT_EQ(self_update(false, program_), SelfUpdate::FolderNotWritable);
  // The answer is kept and the folder made writable again before anything is compared, so that its
  // files can be removed after the test.
  const auto answer = call("update_install");
  ::chmod(program_dir_.path().c_str(), 0755);
  EXPECT_EQ(answer["error"]["message"], kUpdateFailed);
  EXPECT_TRUE(requests_to("/downloads/").empty());
  expect_program_untouched();
  expect_desk_running();
}

// The Debian package's build: the package manager updates it, even where its user (root) could
// write the program's folder.
class PackageBuildInstall : public UpdateInstall {
 protected:
  // Set in the constructor, which GoogleTest runs before SetUp, so the flag already stands when
  // the fixture's SetUp does its work.
  PackageBuildInstall() { package_build_ = true; }
};

TEST_F(PackageBuildInstall, UpdatesAreOffAndAnInstallWritesNothing) {
  EXPECT_EQ(call("update_status")["answer"]["enabled"], false);
  // The folder can be written here, and the answer is still PackageBuild: the kind of build goes
  // before the state of the folder.
  EXPECT_EQ(self_update(true, program_), SelfUpdate::PackageBuild);
  const auto package = package_bytes("0.2.8");
  // The check still finds the update in such a build; it is the installation that refuses.
  ASSERT_NO_FATAL_FAILURE(offer_and_check("0.2.8", package));
  const auto answer = call("update_install");
  EXPECT_EQ(answer["error"]["kind"], "invalid");
  EXPECT_EQ(answer["error"]["message"], kUpdateFailed);
  EXPECT_TRUE(requests_to("/downloads/").empty()) << "nothing is downloaded";
  expect_program_untouched();
  expect_desk_running();
  EXPECT_TRUE(handover_->calls().empty());
}

TEST(SelfUpdateState, OnlyAProgramInAFolderItsUserCanWriteUpdatesItself) {
  TempDir dir;
  // The program file does not exist here: the folder alone decides. A folder that is missing
  // counts as one that cannot be written.
  EXPECT_EQ(self_update(false, dir / "Tavrena-Restaurant"), SelfUpdate::Enabled);
  EXPECT_EQ(self_update(true, dir / "Tavrena-Restaurant"), SelfUpdate::PackageBuild);
  EXPECT_EQ(self_update(false, dir / "no-such-folder" / "Tavrena-Restaurant"), SelfUpdate::FolderNotWritable);
}

TEST(StalePackageFiles, OnlyThisProgramsOwnUnfinishedPackagesBesideItAreRemoved) {
  TempDir dir;
  const auto program = dir / "Tavrena-Restaurant";
  write_file(program, "the program");
  write_file(dir / "elsewhere", "another file");
  struct Entry {
    const char* name;
    bool removed;
  };
  // The form is a dot, the program's file name, ".update-" and exactly six letters or digits,
  // which is what mkostemp puts in place of its XXXXXX. Each row marked false breaks that form in
  // one place or belongs to another program.
  const Entry files[] = {
      {".Tavrena-Restaurant.update-Ab3xYz", true},      {".Tavrena-Restaurant.update-000000", true},
      {".Tavrena-Restaurant.update-Ab3xY", false},    // five letters
      {".Tavrena-Restaurant.update-Ab3xYz1", false},  // seven
      {".Tavrena-Restaurant.update-Ab-xYz", false},   // not what mkostemp writes
      {".Tavrena-Restaurant.update-Ab3xYz.bak", false}, {"Tavrena-Restaurant.update-Ab3xYz", false},  // no dot in front
      {".Other-Program.update-Ab3xYz", false},          {".Tavrena-Restaurant.tmp123456", false},
  };
  for (const auto& f : files) write_file(dir / f.name, std::string(1024, 'x'));
  // A folder and a link of that form are not what an install leaves, and a link's target stays.
  std::filesystem::create_directory(dir / ".Tavrena-Restaurant.update-Folder");
  // "Folder" and "Link12" have six characters each, so both names fit the form and only the kind
  // of entry can spare them.
  std::filesystem::create_symlink(dir / "elsewhere", dir / ".Tavrena-Restaurant.update-Link12");

  EXPECT_EQ(remove_stale_package_files(program), 2u);
  for (const auto& f : files) EXPECT_EQ(std::filesystem::exists(dir / f.name), !f.removed) << f.name;
  EXPECT_TRUE(std::filesystem::is_directory(dir / ".Tavrena-Restaurant.update-Folder"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / ".Tavrena-Restaurant.update-Link12"));
  EXPECT_EQ(read_file(dir / "elsewhere"), "another file");
  EXPECT_EQ(read_file(program), "the program");
  // A second run finds nothing left to remove and counts 0; the entries it spared before do not
  // add to the count.
  EXPECT_EQ(remove_stale_package_files(program), 0u);
}

// The developer tool drives the installation from outside: a copy of it is the running program
// that the package replaces, and the package is a real program that then starts.
class InvokeInstall : public UpdaterTest {
 protected:
  // The tool is copied because the installation overwrites the running program's file: the built
  // tool has to stay whole for other tests. Its bytes are kept to show later that a refused
  // package changed nothing.
  void SetUp() override {
    UpdaterTest::SetUp();
    tool_ = tool_dir_ / "tavrena-invoke";
    std::filesystem::copy_file(test_paths::invoke(), tool_);
    tool_bytes_ = *read_file(tool_);
  }

  // The probe program, marked as `version`: what is put in the tool's place and started.
  static std::string next_program(const std::string& version) {
    // The marker is appended after the end of the program. Linux loads an ELF file by its headers,
    // so the extra bytes do not disturb the start, while a scan of the whole file finds them.
    auto bytes = *read_file(test_paths::handover_probe());
    return bytes + std::string(kVersionMarkerHead) + version + std::string(kVersionMarkerTail);
  }

  // Runs the copy with `lines` on its standard input; its exit status.
  int run_tool(const std::vector<std::string>& lines) {
    std::string input;
    for (const auto& l : lines) input += l + "\n";
    write_file(tool_dir_ / "input", input);
    // Temporary paths and a base64 key: nothing here needs quoting.
    const std::string command = "TAVRENA_PROBE_OUT=" + (tool_dir_ / "probe-out").string() + " " + tool_.string() + " " +
                                platform_.origin() + " --updater-pubkey " + signing::public_key_setting(key_) + " <" +
                                (tool_dir_ / "input").string() + " >" + (tool_dir_ / "output").string() + " 2>" +
                                (tool_dir_ / "log").string();
    const int status = std::system(command.c_str());
    // A tool ended by a signal has no exit status and gives -1, which cannot be taken for the 0
    // that the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<nlohmann::json> answers() const {
    std::vector<nlohmann::json> out;
    std::istringstream lines(read_file(tool_dir_ / "output").value_or(""));
    for (std::string line; std::getline(lines, line);) {
      // Parsed without exceptions: a line that is not JSON is skipped, as are events, which leaves
      // one entry for each answered command. If there is no output file the list is empty.
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && !j.contains("event")) out.push_back(j);
    }
    return out;
  }
  std::vector<std::string> script(const std::string& package) {
    // Besides returning the three input lines, this sets up the offer and the served package, so
    // it has to be called before the tool runs.
    offer("0.2.8", serve_package("/downloads/Tavrena-Restaurant", package), signature_of(package));
    return {R"(login {"login":"menejer","password":"demo1234"})", "update_check {}", "update_install {}"};
  }

  TempDir tool_dir_;
  std::filesystem::path tool_;
  std::string tool_bytes_;
};

TEST_F(InvokeInstall, AVerifiedPackageReplacesTheToolWhichStartsItAndEndsWithZero) {
  const auto package = next_program("0.2.8");
  ASSERT_EQ(run_tool(script(package)), 0) << read_file(tool_dir_ / "log").value_or("");
  EXPECT_EQ(read_file(tool_), package);
  // Three commands went in; the login and the check were answered. The process ended during the
  // third, before an answer could be written.
  EXPECT_EQ(answers().size(), 2u) << "the install answers nothing: the tool ended";
  // The new program ran: the probe writes what it inherited.
  for (int i = 0; i < 3000 && !std::filesystem::exists(tool_dir_ / "probe-out"); ++i) std::this_thread::sleep_for(10ms);
  const auto probe = read_file(tool_dir_ / "probe-out");
  ASSERT_TRUE(probe) << "the new program was not started";
  // As the leader of its own session the new program is cut loose from the session in which the
  // tool was started.
  EXPECT_THAT(*probe, ::testing::HasSubstr("session-leader yes"));
}

TEST_F(InvokeInstall, ABadSignatureIsAnsweredWithItsSentenceAndTheToolStays) {
  const auto package = next_program("0.2.8");
  auto lines = script(package);
  // The package served is not the one signed.
  platform_.clear_script();
  // One byte more than what was signed is enough. script() has already offered the good package,
  // so that offer is cleared first and this one takes its place.
  offer("0.2.8", serve_package("/downloads/Tavrena-Restaurant", package + "x"), signature_of(package));
  // A refused installation is an answer like any other: the tool goes on to the end of its input
  // and ends with 0. The status is the same as after a success, so the answers have to tell the
  // two apart.
  ASSERT_EQ(run_tool(lines), 0) << read_file(tool_dir_ / "log").value_or("");
  const auto got = answers();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2]["error"]["message"], kUpdateSignatureFailed) << got[2].dump();
  EXPECT_EQ(read_file(tool_), tool_bytes_);
  EXPECT_FALSE(std::filesystem::exists(tool_dir_ / "probe-out"));
}

}  // namespace
}  // namespace tavrena::testing
