// The update check: the question the endpoint is asked, how its answer is read, which offer
// counts, what is kept for the installation, and how each failure reaches the interface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "app/command_table.hpp"
#include "updater/update_check.hpp"
#include "updater_test_support.hpp"

namespace tavrena::testing {
namespace {

TEST(UpdateEndpoint, ChannelTargetArchAndVersionPercentEncoded) {
  // A bare + in a query is commonly read as a space, so the + before the build metadata has to
  // travel as %2B; dots and hyphens stay as they are.
  EXPECT_EQ(update_endpoint("https://api.tavrena.uz", UpdateChannel::Pilot, "0.3.0-beta.1+7"),
            "https://api.tavrena.uz/api/desktop/update?channel=pilot&target=linux&arch=" + std::string(update_arch()) +
                "&current=0.3.0-beta.1%2B7");
  EXPECT_EQ(update_endpoint("http://127.0.0.1:8080/", UpdateChannel::Stable, "0.2.7"),
            "http://127.0.0.1:8080/api/desktop/update?channel=stable&target=linux&arch=" + std::string(update_arch()) +
                "&current=0.2.7");
}

TEST(ReleaseDate, WrittenInTheOffsetItCameIn) {
  // The offset is kept and not converted to UTC. A zero offset is written Z, even from -00:00, and
  // a fraction loses its trailing zeros: .500 becomes .5 and .000000000 goes altogether. Nine
  // digits of fraction come through in full.
  const std::pair<const char*, const char*> written[] = {
      {"2025-05-14T09:12:33Z", "2025-05-14T09:12:33Z"},
      {"2025-05-14t09:12:33z", "2025-05-14T09:12:33Z"},
      {"2025-05-14 09:12:33+05:00", "2025-05-14T09:12:33+05:00"},
      {"2025-05-14T09:12:33+00:00", "2025-05-14T09:12:33Z"},
      {"2025-05-14T09:12:33-00:00", "2025-05-14T09:12:33Z"},
      {"2025-05-14T09:12:33.500Z", "2025-05-14T09:12:33.5Z"},
      {"2025-05-14T09:12:33.000000000-03:30", "2025-05-14T09:12:33-03:30"},
      {"2024-02-29T23:59:59.123456789Z", "2024-02-29T23:59:59.123456789Z"},
  };
  for (const auto& [in, out] : written) EXPECT_EQ(release_date_text(in), out) << in;
  // 2025-02-29 stands against 2024-02-29 above: only the leap year has that day. An offset must
  // have hours and minutes and nothing more, a fraction one to nine digits, and a trailing space
  // is not trimmed.
  for (const char* bad :
       {"", "2025-05-14", "2025-05-14T09:12Z", "2025-13-01T00:00:00Z", "2025-02-29T00:00:00Z", "2025-05-14T24:00:00Z",
        "2025-05-14T09:12:33", "2025-05-14T09:12:33+05", "2025-05-14T09:12:33+05:00:00", "2025-05-14T09:12:33.Z",
        "2025-05-14T09:12:33.1234567891Z", "12025-05-14T09:12:33Z", "2025-05-14T09:12:33Z "}) {
    EXPECT_FALSE(release_date_text(bad)) << bad;
  }
}

// update() adds and overwrites at the top level, so a body given platforms still has the plain url
// and signature beside them. The tests on platform entries lean on that: the plain pair must not
// be used in their place.
std::string release(const std::string& version, const nlohmann::json& more = nlohmann::json::object()) {
  nlohmann::json r{{"version", version}, {"url", "https://cdn.tavrena.uz/p"}, {"signature", "c2ln"}};
  r.update(more);
  return r.dump();
}

TEST(ReadRelease, WhatAnOfferKeeps) {
  // The result has two layers: the outer one fails when the answer could not be read, with the
  // reason in error(), and the inner one is empty when it was read but offers nothing newer. Both
  // are checked before the double dereference.
  const auto found = read_release(
      release("0.2.8", {{"notes", "  Yangi\nhisobot  "}, {"pub_date", "2025-05-14T09:12:33+05:00"}}), kRunning);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ(
      to_json(offer_of(**found)).dump(),
      R"({"version":"0.2.8","currentVersion":"0.2.7","notes":"  Yangi\nhisobot  ","date":"2025-05-14T09:12:33+05:00"})");
  EXPECT_EQ((*found)->url, "https://cdn.tavrena.uz/p");
  EXPECT_EQ((*found)->signature, "c2ln");
  // Notes of white space alone count as none, the em space U+2003 included, while the notes above
  // keep their outer spaces. A missing pub_date gives null as well.
  const auto bare = read_release(release("0.3.0", {{"notes", " \n\t\u2003"}}), kRunning);
  EXPECT_EQ(to_json(offer_of(**bare)).dump(),
            R"({"version":"0.3.0","currentVersion":"0.2.7","notes":null,"date":null})");
}

TEST(ReadRelease, OnlyAHigherVersionIsAnUpdate) {
  // The single * reaches the inner layer, so false means read but not newer. 0.2.7-rc.1 comes
  // before 0.2.7, and so is not offered to a program that runs 0.2.7.
  EXPECT_FALSE(*read_release(release("0.2.7"), kRunning));
  EXPECT_FALSE(*read_release(release("0.2.6"), kRunning));
  EXPECT_FALSE(*read_release(release("0.2.7-rc.1"), kRunning));
  EXPECT_TRUE(*read_release(release("0.2.7+1"), kRunning)) << "build metadata breaks the tie";
  // A pilot build after a switch back to stable stays until stable offers a higher version.
  EXPECT_FALSE(*read_release(release("0.2.9"), "0.3.0-beta.1"));
  EXPECT_TRUE(*read_release(release("0.3.0"), "0.3.0-beta.1"));
}

TEST(ReadRelease, ThePlatformEntryForThisProgram) {
  const std::string arch(update_arch());
  const nlohmann::json entry{{"url", "https://cdn/linux"}, {"signature", "bGludXg="}};
  // The plain linux entry is listed as well, with a different address, so the result tells which
  // one was chosen. The second half of the test has no -elf entry and falls back to the plain one.
  const auto elf =
      read_release(release("0.2.8", {{"platforms",
                                      {{"windows-x86_64", {{"url", "https://cdn/win"}, {"signature", "d2lu"}}},
                                       {"linux-" + arch, {{"url", "https://cdn/plain"}, {"signature", "cA=="}}},
                                       {"linux-" + arch + "-elf", entry}}}}),
                   kRunning);
  EXPECT_EQ((*elf)->url, "https://cdn/linux") << "the entry for the bare executable first";
  const auto plain = read_release(release("0.2.8", {{"platforms", {{"linux-" + arch, entry}}}}), kRunning);
  EXPECT_EQ((*plain)->url, "https://cdn/linux");
}

TEST(ReadRelease, AnswersThatAreNotTheExpectedJson) {
  const std::string arch(update_arch());
  // The versions v0.2.8 and 0.2 are failures here and do not pass for "no update". A platforms
  // object without a complete entry for this program is refused although the plain url is there.
  // The doubled version key is refused too, where a parser that keeps the last value would have
  // read 0.2.9.
  const std::string cases[] = {
      "",
      "[]",
      R"({"url":"https://x","signature":"c2ln"})",
      release("v0.2.8"),
      release("0.2"),
      R"({"version":"0.2.8","url":"https://x"})",
      R"({"version":"0.2.8","signature":"c2ln"})",
      release("0.2.8", {{"notes", 5}}),
      release("0.2.8", {{"pub_date", "14.05.2025"}}),
      release("0.2.8", {{"platforms", {{"windows-x86_64", {{"url", "u"}, {"signature", "s"}}}}}}),
      release("0.2.8", {{"platforms", {{"linux-" + arch, {{"url", "u"}}}}}}),
      release("0.2.8", {{"platforms", "linux"}}),
      R"({"version":"0.2.8","version":"0.2.9","url":"https://x","signature":"c2ln"})",
      release("0.2.8") + " trailing",
  };
  for (const auto& body : cases) {
    const auto read = read_release(body, kRunning);
    ASSERT_FALSE(read) << body;
    EXPECT_EQ(read.error().kind, UpdateFailureKind::Other) << body;
  }
}

TEST(UpdateFailed, ThreeSentencesByTheKindOfFailure) {
  LogCapture log("module_commands");
  // Connection and DownloadStatus share one message. The cause goes to the log and not into the
  // JSON, so whoever looks into a failure has to read it there.
  const std::pair<UpdateFailureKind, std::string> cases[] = {
      {UpdateFailureKind::Connection,
       R"({"kind":"network","message":"Yangilanish serveriga ulanib bo'lmadi.","status":null,"retryAfterSeconds":null})"},
      {UpdateFailureKind::DownloadStatus,
       R"({"kind":"network","message":"Yangilanish serveriga ulanib bo'lmadi.","status":null,"retryAfterSeconds":null})"},
      {UpdateFailureKind::Signature,
       R"({"kind":"invalid","message":"Yangilanish fayli raqamli imzodan o'tmadi va o'rnatilmadi. Ilova eski versiyada ishlashda davom etadi.","status":null,"retryAfterSeconds":null})"},
      {UpdateFailureKind::Other,
       R"({"kind":"invalid","message":"Yangilanishni bajarib bo'lmadi. Ilova eski versiyada ishlashda davom etadi; keyinroq qayta urinib ko'ring.","status":null,"retryAfterSeconds":null})"},
  };
  for (const auto& [kind, json] : cases) EXPECT_EQ(to_json(update_failed({kind, "the cause"})).dump(), json);
  EXPECT_TRUE(log.has(spdlog::level::warn, "update: the cause"));
}

// ---- the command against the platform double ----------------------------------------------

using UpdateCheckCommand = UpdaterTest;

TEST_F(UpdateCheckCommand, NobodySignedInAsksNothing) {
  EXPECT_EQ(call("update_check")["error"]["kind"], "noSession");
  EXPECT_TRUE(requests_to("/api/desktop/update").empty());
}

TEST_F(UpdateCheckCommand, AsksTheChosenChannelWithNothingOfThePlatformClient) {
  sign_in();
  call("update_set_channel", {{"channel", "pilot"}});
  platform_.script("GET", "/api/desktop/update", Fault::raw(204, ""));
  EXPECT_EQ(call("update_check").dump(), R"({"answer":null})");
  const auto asked = requests_to("/api/desktop/update");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].target,
            "/api/desktop/update?channel=pilot&target=linux&arch=" + std::string(update_arch()) + "&current=0.2.7");
  EXPECT_EQ(asked[0].header("accept"), "application/json");
  EXPECT_FALSE(asked[0].header("cookie")) << "no session cookie";
  EXPECT_FALSE(asked[0].header("x-qorn-client"));
  EXPECT_FALSE(asked[0].header("x-qorn-audience"));
  EXPECT_FALSE(asked[0].header("user-agent"));
}

TEST_F(UpdateCheckCommand, AnOfferIsKeptForTheInstallation) {
  sign_in(demo::kStaffLogin);  // any signed-in user may check
  LogCapture log("module_commands");
  offer("0.2.8", platform_.origin() + "/downloads/p", signature_of(package_bytes("0.2.8")));
  EXPECT_EQ(
      call("update_check").dump(),
      R"({"answer":{"version":"0.2.8","currentVersion":"0.2.7","notes":"Yangi hisobotlar","date":"2025-05-14T09:12:33Z"}})");
  EXPECT_TRUE(app_->part<UpdateStore>().has_found());
  EXPECT_TRUE(log.has(spdlog::level::info, "update available: 0.2.7 -> 0.2.8"));
}

TEST_F(UpdateCheckCommand, NoUpdateEmptiesWhatAnEarlierCheckFound) {
  sign_in();
  // Four base64 characters hold at most three bytes, far too few for a signature, yet the check
  // offers the version: the signature is not verified at this stage.
  offer("0.2.8", platform_.origin() + "/downloads/p", "c2ln");
  ASSERT_TRUE(call("update_check")["answer"].is_object());
  platform_.script("GET", "/api/desktop/update", Fault::raw(204, ""));
  EXPECT_EQ(call("update_check").dump(), R"({"answer":null})");
  // update_install works on what the last check kept, so its refusal shows that the store itself
  // was emptied, beyond the null in the answer.
  const auto install = call("update_install");
  EXPECT_EQ(install["error"]["message"], "Avval yangilanishni tekshiring.");
  // An offer of the running version or below is no update either.
  offer("0.2.7", platform_.origin() + "/downloads/p", "c2ln");
  EXPECT_EQ(call("update_check").dump(), R"({"answer":null})");
}

TEST_F(UpdateCheckCommand, AFailedCheckKeepsTheEarlierFind) {
  sign_in();
  offer("0.2.8", platform_.origin() + "/downloads/p", "c2ln");
  ASSERT_TRUE(call("update_check")["answer"].is_object());
  struct Case {
    const char* what;
    Fault fault;
    const char* kind;
    const char* message;
  };
  // Only a failed transport counts as network: an answer with status 500 or 404 is invalid, like a
  // body that cannot be read. The truncated body is cut from a good release, so it is the break in
  // the transfer that must be noticed.
  const Case cases[] = {
      {"a server failure", Fault::raw(500, "{}"), "invalid", kUpdateFailed.data()},
      {"a 404", Fault::raw(404, ""), "invalid", kUpdateFailed.data()},
      {"not JSON", Fault::raw(200, "<html>"), "invalid", kUpdateFailed.data()},
      {"no entry for this platform",
       Fault::respond(200, Json{{"version", "0.2.9"},
                                {"platforms", {{"windows-x86_64", {{"url", "https://x"}, {"signature", "s"}}}}}}),
       "invalid", kUpdateFailed.data()},
      {"a lost connection", Fault::drop(), "network", kUpdateServerUnreachable.data()},
      {"a broken body", Fault::truncated(200, release("0.2.9")), "network", kUpdateServerUnreachable.data()},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so that a warning from an earlier one cannot satisfy the check.
    // The store is not filled again between cases, so the find from the start must outlast all of
    // them.
    LogCapture log("module_commands");
    platform_.script("GET", "/api/desktop/update", c.fault);
    const auto answer = call("update_check");
    EXPECT_EQ(answer["error"]["kind"], c.kind) << c.what;
    EXPECT_EQ(answer["error"]["message"], c.message) << c.what;
    EXPECT_TRUE(answer["error"]["status"].is_null()) << c.what;
    EXPECT_TRUE(log.has(spdlog::level::warn, "update: ")) << c.what;
    EXPECT_TRUE(app_->part<UpdateStore>().has_found()) << c.what;
  }
}

TEST_F(UpdateCheckCommand, AnUnreachableEndpointIsANetworkFailure) {
  sign_in();
  // Signing in comes first: without a session the answer would be noSession and the lost
  // connection would not show.
  platform_.stop();
  const auto answer = call("update_check");
  EXPECT_EQ(answer["error"]["kind"], "network");
  EXPECT_EQ(answer["error"]["message"], kUpdateServerUnreachable);
}

// A channel change while the endpoint is being asked: that answer is for the old channel and
// is dropped, and the new channel is asked instead.
TEST_F(UpdateCheckCommand, ACheckOvertakenByAChannelChangeAsksTheNewChannel) {
  sign_in();
  auto slow = Fault::respond(200, Json{{"version", "0.3.0-beta.1"}, {"url", "https://x"}, {"signature", "s"}});
  // The stable answer is held back for 800 ms to leave time for the channel change while it is
  // pending.
  slow.after(800ms);
  platform_.script("GET", "/api/desktop/update?channel=stable", slow);
  platform_.script("GET", "/api/desktop/update?channel=pilot", Fault::raw(204, ""));
  // call returns only with the answer, so the check runs on a thread of its own and this one is
  // free to change the channel.
  auto check = std::async(std::launch::async, [this] { return call("update_check"); });
  // A channel change before the stable request arrived could let the check start on pilot, and
  // then nothing would be overtaken.
  ASSERT_TRUE(platform_.wait_for_request(
      [](const RecordedRequest& r) { return r.target.starts_with("/api/desktop/update?channel=stable"); }, 5s));
  call("update_set_channel", {{"channel", "pilot"}});
  // The null is pilot's 204. The stable offer, 0.3.0-beta.1, is higher than the running 0.2.7, so
  // using it by mistake would show here and in the store.
  EXPECT_EQ(check.get().dump(), R"({"answer":null})");
  EXPECT_FALSE(app_->part<UpdateStore>().has_found()) << "the old channel's offer is not kept";
  EXPECT_EQ(requests_to("/api/desktop/update?channel=pilot").size(), 1u);
}

// The channel is checked before the command runs; the status takes only the store.
TEST_F(UpdateCheckCommand, TheChannelIsCheckedBeforeTheCommandRuns) {
  // check gives the text of the refusal, or nullopt when the arguments are good. Nobody is signed
  // in here, so the result rests on the arguments and not on a role.
  for (const auto& channel : {Json("Pilot"), Json(nullptr), Json(1)}) {
    EXPECT_TRUE(app_->check("update_set_channel", {{"channel", channel}})) << channel.dump();
  }
  EXPECT_EQ(app_->check("update_set_channel", {{"channel", "Pilot"}}),
            "command update_set_channel: argument \"channel\" must be \"stable\" or \"pilot\"");
  EXPECT_EQ(app_->check("update_set_channel", {{"channel", "pilot"}}), std::nullopt);
  const auto* status = commands::find_command("update_status");
  ASSERT_NE(status, nullptr);
  ASSERT_EQ(status->parts.size(), 1u);
  EXPECT_EQ(status->parts[0].name, "UpdateStore");
}

}  // namespace
}  // namespace tavrena::testing
