/*
 * Lets a test drive a platform double by text commands, one per line on standard input, with one
 * JSON line printed for each answer. run_steered waits for input or a stop signal, cuts the input
 * into lines and hands each to SteeredDesk::run, which splits it into words and calls the handler
 * that kCommands pairs with the first word. The handlers share the desk: the platform, the order
 * factory and the quit flag. Many commands change the order store directly and then push a refresh
 * frame. Others script an answer that stays in the platform for later requests, so the effect of
 * one command can depend on those before it.
 */
#include "steered_mode.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <sodium.h>

#include "couriers.hpp"
#include "event_routes.hpp"
#include "finance_routes.hpp"
#include "menu_routes.hpp"
#include "order_routes.hpp"
#include "session_routes.hpp"

namespace tavrena::platform_program {

namespace {

using testing::Fault;
using testing::Json;
using testing::PlatformDouble;
using Words = std::vector<std::string>;
namespace demo = testing::demo;

// Splits on any run of whitespace, and there is no quoting, so an argument can't contain a space.
// A blank line gives an empty list, which SteeredDesk::run turns into no answer at all.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The body has to be a JSON object, since setting a key on an array or a string throws; handlers
// with nothing to report pass Json::object().
Json answer(Json body) {
  body["ok"] = true;
  return body;
}

Json refuse(const std::string& why) { return Json{{"ok", false}, {"error", why}}; }

// The word at `i`, or empty.
std::string arg(const Words& cmd, std::size_t i) { return i < cmd.size() ? cmd[i] : std::string(); }

// The refusal that shows a command's arguments as the table writes them, with what `note` adds
// about the values they take.
Json usage_refusal(const Words& cmd, const std::string& note = {}) {
  // kCommands is defined further down, so the table is reached through the function the header
  // declares. Needs at least one word in cmd, which SteeredDesk::run has checked before any
  // handler runs.
  for (const auto& command : steered_commands()) {
    if (command.name == cmd[0]) return refuse("usage: " + cmd[0] + " " + std::string(command.arguments) + note);
  }
  // Reached only for a name the table doesn't hold, so not for a handler called through
  // SteeredDesk::run.
  return refuse("usage: " + cmd[0]);
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // Two hex digits for each byte and one place for the closing zero that sodium_bin2hex writes: 32
  // bytes need 65 characters.
  char hex[sizeof digest * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// The period of "preset=NAME" or "from=DAY [to=DAY]" words, as the finance routes resolve it, or
// the refusal.
std::variant<testing::finance_demo::Period, std::string> period_of(const Words& cmd,
                                                                   const testing::finance_demo::FinanceBook& book) {
  // Optionals keep a word that was not given apart from one given empty: "from=" passes an empty
  // string on, a missing "from" passes nothing. When a key comes twice, the last one counts.
  std::optional<std::string> preset, from, to;
  for (std::size_t i = 1; i < cmd.size(); ++i) {
    // "from=2025-01-02" gives the key "from" and the value "2025-01-02". Without an equals sign
    // substr(0, npos) takes the whole word as the key, and the value is left empty.
    const auto eq = cmd[i].find('=');
    const std::string key = cmd[i].substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : cmd[i].substr(eq + 1);
    if (key == "preset") {
      preset = value;
    } else if (key == "from") {
      from = value;
    } else if (key == "to") {
      to = value;
    } else {
      return "usage: " + cmd[0] + " preset=NAME | from=DAY [to=DAY]";
    }
  }
  // Which of the three may stand together is not checked here. resolve_period decides, and its
  // refusal text goes back to the caller unchanged.
  return testing::finance_demo::resolve_period(preset, from, to, book.today());
}

// --- Orders --------------------------------------------------------------------------------------

// A new waiting order of the kind asked for (any kind when empty), or null.
Json new_order(SteeredDesk& desk, const std::string& kind) {
  // The factory chooses the delivery type itself, so orders are drawn until one fits. Those that
  // don't fit are dropped without reaching the platform, and the bound keeps the loop from running
  // on if the kind never comes.
  for (int tries = 0; tries < 64; ++tries) {
    Json order = desk.factory.pending_order(testing::Clock::now());
    const bool pickup = order.value("deliveryType", "") == "PICKUP";
    // Two booleans are compared: for "pickup" the order must be PICKUP, for "delivery" it must not
    // be. An order of any type other than PICKUP therefore passes as a delivery.
    if (kind.empty() || (kind == "pickup") == pickup) {
      desk.platform.orders().add(order);
      return Json{{"id", order.value("id", "")},
                  {"orderNumber", order.value("orderNumber", "")},
                  {"deliveryType", order.value("deliveryType", "")}};
    }
  }
  // add_order turns this null into a refusal.
  return nullptr;
}

// order and place: the same order, told to the open streams only by place.
Json add_order(SteeredDesk& desk, const Words& cmd, bool with_frame) {
  const std::string kind = arg(cmd, 1);
  // Checked before new_order, which would take any other non-empty word to mean delivery.
  if (!kind.empty() && kind != "delivery" && kind != "pickup") return refuse("kind is delivery or pickup");
  Json made = new_order(desk, kind);
  if (made.is_null()) return refuse("no order of that kind was made");
  // Sent only after the order is in the store, so a desk that reads the list on this frame finds
  // the order there.
  if (with_frame) desk.platform.events().push_refresh("order");
  made["streams"] = desk.platform.events().open_streams();
  return answer(made);
}

// A busy hour: N orders of STATUS placed now, newer than every order before them.
Json add_orders(SteeredDesk& desk, const Words& cmd) {
  // atoi gives 0 for a missing word or one that doesn't start with a number, and the check below
  // refuses 0.
  const int count = std::atoi(arg(cmd, 1).c_str());
  const std::string status = arg(cmd, 2);
  if (count <= 0 || count > 5000 || status.empty()) return usage_refusal(cmd);
  Json ids = Json::array();
  for (int i = 0; i < count; ++i) {
    Json order = desk.factory.pending_order(testing::Clock::now());
    // The factory makes waiting orders only, so the status is replaced before the order is stored.
    // STATUS goes in as written, with no comparison to known statuses.
    order["status"] = status;
    // The id has to be read before the order is moved into the store on the next line.
    ids.push_back(order.value("id", ""));
    desk.platform.orders().add(std::move(order));
  }
  return answer(Json{{"ids", ids}, {"total", desk.platform.orders().all().size()}});
}

// Every order still waiting is cancelled by its customer, and the desk is told.
Json cancel_waiting(SteeredDesk& desk, const Words&) {
  // The ids are gathered first and cancelled after the walk has ended, so the store isn't changed
  // while for_each is going through it. However many orders are cancelled, one frame is sent, and
  // none when nothing was waiting.
  std::vector<std::string> waiting;
  desk.platform.orders().for_each([&](const Json& order) {
    if (order.value("status", "") == "PENDING") waiting.push_back(order.value("id", ""));
  });
  for (const auto& id : waiting) desk.platform.orders().cancel_by_customer(id);
  if (!waiting.empty()) desk.platform.events().push_refresh("order");
  return answer(Json{{"cancelled", waiting.size()}});
}

// The courier of a delivery order the restaurant has made ready moves it one step on.
Json move_by_courier(SteeredDesk& desk, const Words& cmd) {
  // An empty status means that no step was made; the command is then refused and no frame goes
  // out.
  const std::string status = move_courier_on(desk.platform, arg(cmd, 1));
  if (status.empty()) return refuse("no courier moves order '" + arg(cmd, 1) + "' now");
  desk.platform.events().push_refresh("order");
  return answer(Json{{"status", status}});
}

// Acts on the order store itself and sends no PATCH request. The store decides whether the move is
// allowed, and the frame follows only when it was made.
Json move_elsewhere(SteeredDesk& desk, const Words& cmd) {
  if (cmd.size() != 3) return refuse("usage: elsewhere ID STATUS");
  if (!desk.platform.orders().move_elsewhere(cmd[1], cmd[2], "Oshxona plansheti")) {
    return refuse("order '" + cmd[1] + "' cannot move to " + cmd[2] + " now");
  }
  desk.platform.events().push_refresh("order");
  return answer(Json{{"status", cmd[2]}});
}

// An order that can't be cancelled is no refusal here: the answer is still ok, with cancelled
// false, and no frame is sent.
Json cancel_by_customer(SteeredDesk& desk, const Words& cmd) {
  const bool cancelled = desk.platform.orders().cancel_by_customer(arg(cmd, 1));
  if (cancelled) desk.platform.events().push_refresh("order");
  return answer(Json{{"cancelled", cancelled}});
}

// delay-move STATUS SECONDS [ID], hold-move STATUS [ID], drop-move STATUS [ID] [made-later],
// fail-move STATUS HTTP [ID]: the next move to STATUS, of order ID or of any order.
Json steer_move(SteeredDesk& desk, const Words& cmd) {
  // Four commands share this handler, and the name picks both the layout of the words and the
  // fault. Each one ends as a single scripted answer to a PATCH on an order.
  const std::string& name = cmd[0];
  const bool numbered = name == "delay-move" || name == "fail-move";
  // The place of the optional ID. A number after STATUS pushes it one word on: in "delay-move
  // READY 5 ID" it is word 3, in "hold-move READY ID" word 2.
  const std::size_t id_at = numbered ? 3 : 2;
  // Counts as the option only when it comes after STATUS. In "drop-move made-later" there are just
  // two words, so "made-later" is read as the status.
  const bool made_later = name == "drop-move" && cmd.size() > id_at && cmd.back() == "made-later";
  // The count without the option, which leaves id_at words when no ID is given and id_at + 1 with
  // one. "drop-move READY 17 made-later" has 4 words, less 1 is 3, so the ID is word 2, "17".
  const std::size_t words = cmd.size() - (made_later ? 1 : 0);
  if (words < id_at || words > id_at + 1) {
    return refuse("usage: " + name + " STATUS" + (numbered ? " N" : "") + " [ID]" +
                  (name == "drop-move" ? " [made-later]" : ""));
  }
  const std::string target = cmd[1];
  const std::string id = words > id_at ? cmd[id_at] : std::string();
  // A word that isn't a number becomes 0, which both range checks below refuse.
  const int number = numbered ? std::atoi(cmd[2].c_str()) : 0;

  Fault fault;
  if (name == "delay-move") {
    if (number <= 0 || number > 600) return refuse("usage: delay-move STATUS SECONDS (1-600) [ID]");
    fault = Fault::delayed(std::chrono::seconds(number));
  } else if (name == "hold-move") {
    fault = Fault::held();
  } else if (name == "drop-move") {
    fault = made_later ? Fault::lost_then_made_at_release() : Fault::drop();
  } else {
    if (number < 400 || number > 599) return refuse("usage: fail-move STATUS HTTP (400-599) [ID]");
    fault = Fault::respond(number, Json{{"error", "Vaqtincha mavjud emas."}});
  }
  // Looks for the status as text in the request body, written without a space after the colon. The
  // quotes on both sides keep a status from matching a longer one that contains it, and moves to
  // other statuses go past this fault.
  fault.if_body_has(R"("status":")" + target + R"(")");
  // With no ID the path ends at the slash and so fits the moves of any order. No lifetime is
  // passed, unlike the refusals below, which ask for kUntilCleared.
  desk.platform.script("PATCH", "/api/orders/" + id, std::move(fault));
  return answer(Json{{"move", target}, {"order", id.empty() ? Json(nullptr) : Json(id)}});
}

// The statuses the order's moves asked for, in the order they came.
Json moves_asked(SteeredDesk& desk, const Words& cmd) {
  // Read from the journal of requests, not from the order, so a move that was asked for but
  // refused shows here too.
  Json statuses = Json::array();
  for (const auto& r : desk.platform.journal()) {
    if (r.method != "PATCH" || r.path != "/api/orders/" + arg(cmd, 1)) continue;
    // With exceptions turned off, a body that isn't JSON parses to a discarded value instead of
    // throwing. Such a move is listed as null, so the list keeps one entry for each request.
    const auto body = Json::parse(r.body, nullptr, false);
    statuses.push_back(body.is_object() && body.contains("status") ? body["status"] : Json(nullptr));
  }
  return answer(Json{{"statuses", statuses}});
}

// The first page of the live order list, as the desk asks for it; the older pages' paths begin so too.
constexpr std::string_view kOrderListPath = "/api/orders?timeline=0";

// --- Refusals ------------------------------------------------------------------------------------

// Requests answered STATUS until their refusal ends: new streams, the older pages of the order
// list, every API request (an outage).
struct Refusal {
  // The method and prefix together name the scripted answer. start_refusal sets it and end_refusal
  // clears it by the same pair, so both commands must be given the same constant.
  std::string_view method, prefix;
  // The lowest status the command accepts; the highest is 599 for all of them.
  int lowest;
};
constexpr Refusal kStreamRefusal{"GET", "/api/events", 400};
// Goes on to "before=", so the first page of the list doesn't match and is still answered while
// the older pages fail.
constexpr Refusal kOlderPageRefusal{"GET", "/api/orders?timeline=0&before=", 400};
constexpr Refusal kOutage{"*", "/api/", 500};

Json start_refusal(SteeredDesk& desk, const Words& cmd, const Refusal& refusal) {
  // A missing or unreadable status becomes 0 and falls below every lower bound. The bound differs
  // by refusal: 404 is accepted for streams and refused for an outage, which starts at 500.
  const int status = std::atoi(arg(cmd, 1).c_str());
  if (status < refusal.lowest || status > 599) {
    return usage_refusal(cmd, " (" + std::to_string(refusal.lowest) + "-599)");
  }
  // kUntilCleared keeps the answer in place for every matching request until a clear_script call
  // takes it away.
  desk.platform.script(std::string(refusal.method), std::string(refusal.prefix),
                       Fault::respond(status, Json{{"error", "Vaqtincha mavjud emas."}}),
                       PlatformDouble::kUntilCleared);
  return answer(Json::object());
}

// Ends this refusal only: a walk that refuses streams and fails older pages at once heals one
// and still sees the other.
Json end_refusal(SteeredDesk& desk, const Refusal& refusal) {
  // Answers ok whether or not the refusal had been started.
  desk.platform.clear_script(std::string(refusal.method), std::string(refusal.prefix));
  return answer(Json::object());
}

// --- Streams and sessions ------------------------------------------------------------------------

Json push_frame(SteeredDesk& desk, const Words& cmd) {
  // The other commands send the reason "order"; only this one can send a different reason.
  desk.platform.events().push_refresh(arg(cmd, 1).empty() ? "order" : arg(cmd, 1));
  return answer(Json{{"streams", desk.platform.events().open_streams()}});
}

Json open_streams(SteeredDesk& desk, const Words&) {
  return answer(Json{{"open", desk.platform.events().open_streams()}});
}

// Blocks the command loop while it waits: until it returns, no further command is read and the
// stop signal isn't looked at.
Json wait_streams(SteeredDesk& desk, const Words& cmd) {
  const int count = std::atoi(arg(cmd, 1).c_str());
  const int seconds = std::atoi(arg(cmd, 2).c_str());
  // Zero streams is a valid goal, and a missing N reads as 0, but SECONDS must be above zero.
  if (count < 0 || seconds <= 0) return usage_refusal(cmd);
  const bool reached =
      desk.platform.events().wait_for_streams(static_cast<std::size_t>(count), std::chrono::seconds(seconds));
  // The number is read afresh after the wait, so it may differ from N even when reached is true.
  return answer(Json{{"open", desk.platform.events().open_streams()}, {"reached", reached}});
}

Json drop_streams(SteeredDesk& desk, const Words&) {
  // Counted before the streams end, because afterwards these would no longer be among the open
  // ones.
  const auto open = desk.platform.events().open_streams();
  desk.platform.events().end_streams(false);
  return answer(Json{{"dropped", open}});
}

Json revoke_sessions(SteeredDesk& desk, const Words&) {
  // Taken before revoke_all, for the answer tells how many sessions were valid until now.
  const auto valid = desk.platform.sessions().count();
  desk.platform.sessions().revoke_all();
  return answer(Json{{"revoked", valid}});
}

Json valid_sessions(SteeredDesk& desk, const Words&) {
  return answer(Json{{"valid", desk.platform.sessions().count()}});
}

// --- What the platform holds and received --------------------------------------------------------

Json get_order(SteeredDesk& desk, const Words& cmd) {
  auto order = desk.platform.orders().get(arg(cmd, 1));
  return answer(Json{{"order", order ? *order : Json(nullptr)}});
}

// A PATH with a query counts the requests whose target starts with it.
Json count_requests(SteeredDesk& desk, const Words& cmd) {
  if (cmd.size() != 3) return usage_refusal(cmd);
  // "count GET /api/orders?timeline=0" counts the first page and the older pages alike, as their
  // targets begin with the same text. Without a question mark the path must be equal, not just
  // begin the same.
  const bool by_target = cmd[2].find('?') != std::string::npos;
  std::size_t n = 0;
  for (const auto& r : desk.platform.journal()) {
    if (r.method == cmd[1] && (by_target ? r.target.starts_with(cmd[2]) : r.path == cmd[2])) ++n;
  }
  return answer(Json{{"count", n}});
}

// --- Updates -------------------------------------------------------------------------------------

Json offer_update(SteeredDesk& desk, const Words& cmd) {
  // Exactly four words, so a FILE path with a space in it is refused as a usage error.
  if (cmd.size() != 4) return usage_refusal(cmd);
  std::ifstream in(cmd[2], std::ios::binary);
  std::ostringstream package;
  package << in.rdbuf();
  // Tested before any script is touched: when the file can't be opened, the refusal leaves the
  // earlier scripted answers as they were.
  if (!in) return refuse("cannot read " + cmd[2]);
  // The path is written again in the script for the download below. Both must stay the same, or
  // the offered address leads to no package.
  const std::string url = desk.platform.origin() + "/downloads/Tavrena-Restaurant";
  const Json entry{{"url", url}, {"signature", cmd[3]}};
  const Json release{{"version", cmd[1]},
                     {"notes", "Hisobotlar tezroq ochiladi.\nChek chop etish yaxshilandi."},
                     {"pub_date", tavrena::testing::rfc3339(tavrena::testing::Clock::now())},
                     {"platforms", {{"linux-x86_64-elf", entry}, {"linux-aarch64-elf", entry}}}};
  // Has to come before the two scripts, which it would otherwise wipe. It also ends a running
  // outage, stream refusal or steered move, and any earlier offer.
  desk.platform.clear_script();
  desk.platform.script("GET", "/api/desktop/update", Fault::respond(200, release), PlatformDouble::kUntilCleared);
  // The package is held in memory by now, so changing or deleting FILE later doesn't alter what is
  // served.
  desk.platform.script("GET", "/downloads/Tavrena-Restaurant",
                       Fault::raw(200, package.str(), "application/octet-stream"), PlatformDouble::kUntilCleared);
  return answer(Json{{"url", url}});
}

// --- Menu ----------------------------------------------------------------------------------------

// A menu of N dishes for the scale bench: the sample dishes again and again, each copy with its
// own photo (the sample's thumbnail under a media id of its own).
Json add_dishes(SteeredDesk& desk, const Words& cmd) {
  // N is the size the menu should reach, not the number of dishes to add.
  const long count = std::atol(arg(cmd, 1).c_str());
  auto& menu = desk.platform.menu();
  // A copy taken before anything is added, so the loop goes round the same dishes while the menu
  // grows. On a second run the copies made by the first are samples too.
  const auto samples = menu.foods();
  if (count <= 0 || count > 20000) return usage_refusal(cmd, " (1-20000)");
  // When the menu already holds exactly N, this passes, the loop adds nothing and the answer is
  // ok.
  if (static_cast<std::size_t>(count) < samples.size()) return refuse("the menu holds more dishes already");
  // With 10 samples and N = 25, i runs from 10 to 24 and adds 15 dishes. The first is made from
  // sample 0 and gets the suffix "_11", the last from sample 4 with "_25". As i starts at the
  // present size, a later run carries the numbering on.
  for (long i = static_cast<long>(samples.size()); i < count; ++i) {
    Json food = samples[static_cast<std::size_t>(i) % samples.size()];
    const std::string n = std::to_string(i + 1);
    food["id"] = food.value("id", "") + "_" + n;
    food["name"] = food.value("name", "") + " " + n;
    food["revision"] = nullptr;
    // get would throw on a null or other non-string image, so such a dish counts as having no
    // photo.
    const std::string image = food["image"].is_string() ? food["image"].get<std::string>() : std::string();
    // 11 is the length of "/api/media/", so substr leaves the media id. A dish whose image lies
    // elsewhere, or whose photo isn't stored, keeps its image as it is.
    if (auto photo = image.starts_with("/api/media/") ? menu.media(image.substr(11)) : std::nullopt) {
      const std::string media = image.substr(11) + "_" + n;
      // The small thumbnail stands in for the full photo too, so thousands of copies don't each
      // carry the full-size bytes.
      photo->bytes = photo->thumb_bytes;
      photo->content_type = photo->thumb_content_type;
      // Stored before the dish that names it, so no dish in the menu points to a photo that isn't
      // there yet.
      menu.put_media(media, std::move(*photo));
      food["image"] = "/api/media/" + media;
    }
    menu.put_food(std::move(food));
  }
  return answer(Json{{"dishes", menu.foods().size()}});
}

Json menu_food(SteeredDesk& desk, const Words& cmd) {
  auto food = desk.platform.menu().food(arg(cmd, 1));
  return answer(Json{{"food", food ? *food : Json(nullptr)}});
}

Json menu_food_named(SteeredDesk& desk, const Words& cmd) {
  std::string wanted;
  // Joins with single spaces, because the split into words has lost the spacing of the line; a
  // name with two spaces in a row can't be found. If several dishes share a name, the first one
  // listed is answered.
  for (std::size_t i = 1; i < cmd.size(); ++i) wanted += (i > 1 ? " " : "") + cmd[i];
  for (const auto& food : desk.platform.menu().foods()) {
    if (food.value("name", "") == wanted) return answer(Json{{"food", food}});
  }
  return answer(Json{{"food", nullptr}});
}

// Gives the sizes and type of the photo but not its bytes.
Json menu_media(SteeredDesk& desk, const Words& cmd) {
  auto media = desk.platform.menu().media(arg(cmd, 1));
  if (!media) return answer(Json{{"media", nullptr}});
  return answer(Json{
      {"bytes", media->bytes.size()}, {"contentType", media->content_type}, {"thumbBytes", media->thumb_bytes.size()}});
}

Json addons(SteeredDesk& desk, const Words& cmd) {
  return answer(Json{{"editor", desk.platform.menu().addons(arg(cmd, 1))}});
}

// --- Money ---------------------------------------------------------------------------------------

// finance and report-workbook: what the routes answer for the period the words give.
Json money_of_period(SteeredDesk& desk, const Words& cmd) {
  auto& book = desk.platform.finance().book();
  auto period = period_of(cmd, book);
  // A string in the variant is the refusal, either the usage or what resolve_period said.
  if (auto* refusal = std::get_if<std::string>(&period)) return refuse(*refusal);
  const auto& p = std::get<testing::finance_demo::Period>(period);
  // Every name but "finance" falls through to the workbook, so another command given this handler
  // needs a branch of its own.
  if (cmd[0] == "finance") {
    // book.report returns its report under a "report" key; taking it out here keeps the answer
    // from nesting one inside the other. The balance takes no period.
    return answer(
        Json{{"report", book.report(p)["report"]}, {"finance", book.finance(p)}, {"balance", book.balance()}});
  }
  const std::string workbook = book.workbook(p);
  if (workbook.empty()) return refuse("the workbook could not be made");
  // The size and hash let a test check a downloaded workbook without the file itself passing
  // through the JSON line.
  return answer(Json{{"name", testing::finance_demo::FinanceBook::workbook_name(p)},
                     {"bytes", workbook.size()},
                     {"sha256", sha256_hex(workbook)}});
}

// --- The table -----------------------------------------------------------------------------------

// The one place each command's name, arguments and help are written: the desk reads the commands
// through it and the usage is made of it.
constexpr SteeredCommand kCommands[] = {
    {"order", "[delivery|pickup]",
     "adds a new waiting order (no stream frame) → id, orderNumber, deliveryType, streams",
     [](SteeredDesk& desk, const Words& cmd) { return add_order(desk, cmd, false); }},
    {"frame", "[REASON]", "sends the \"refresh\" frame (reason \"order\" by default) to every open stream → streams",
     push_frame},
    {"place", "[delivery|pickup]", "order, then its frame",
     [](SteeredDesk& desk, const Words& cmd) { return add_order(desk, cmd, true); }},
    {"orders", "N STATUS",
     "adds N orders (up to 5,000) of STATUS placed now (no stream frame) → ids, total: the orders the platform holds",
     add_orders},
    {"cancel-waiting", "", "every waiting order is cancelled (by its customer), then the frame → cancelled: how many",
     cancel_waiting},
    {"courier", "ID",
     "the courier of the delivery order ID, made ready, moves it one step on (picked up, on the way to the customer, "
     "delivered), then the frame → status: its new status",
     move_by_courier},
    {"elsewhere", "ID STATUS",
     "another of the restaurant's devices (the kitchen's tablet) moves order ID to STATUS as the platform's rules "
     "allow (not a move the desk asked for), then the frame → status",
     move_elsewhere},
    {"customer-cancel", "ID",
     "the order's customer cancels it (while it waits or is only confirmed), then the frame → cancelled: whether it "
     "was",
     cancel_by_customer},
    {"delay-move", "STATUS SECONDS [ID]",
     "the next move to STATUS (of order ID; without one, of any order) is carried out and answered SECONDS (1-600) "
     "late (the desk may give up first) → move, order",
     steer_move},
    {"hold-move", "STATUS [ID]",
     "the next move to STATUS waits until release-moves (a frozen platform), then is carried out and answered → move, "
     "order",
     steer_move},
    {"drop-move", "STATUS [ID] [made-later]",
     "the next move to STATUS gets no answer (its connection closes) and is never carried out; with made-later it is "
     "carried out at release-moves → move, order",
     steer_move},
    {"fail-move", "STATUS HTTP [ID]",
     "the next move to STATUS is answered HTTP (400-599) and not carried out → move, order", steer_move},
    {"hold-list", "",
     "the next read of the order list waits until release-moves, then is answered with the list as it stands "
     "then: a read overtaken by the ones after it → held: its path",
     [](SteeredDesk& desk, const Words&) {
       // The same kind of hold that hold-move uses, which is why release-moves lets both go.
       desk.platform.script("GET", std::string(kOrderListPath), Fault::held());
       return answer(Json{{"held", std::string(kOrderListPath)}});
     }},
    {"release-moves", "", "the moves and list reads held now go on → released: how many",
     [](SteeredDesk& desk, const Words&) {
       return answer(Json{{"released", desk.platform.release_held()}});
     }},
    {"moves", "ID", "→ statuses: the status each move of that order asked for, in order", moves_asked},
    {"outage", "STATUS", "every API request is answered STATUS (500-599) until end-outage",
     [](SteeredDesk& desk, const Words& cmd) { return start_refusal(desk, cmd, kOutage); }},
    {"end-outage", "",
     "ends the outage, and with it every other scripted answer (refused streams, failing older pages, moves steered "
     "and not yet made)",
     [](SteeredDesk& desk, const Words&) {
       // Without arguments clear_script drops everything scripted, unlike end_refusal, which names
       // one answer. An update offered by offer-update goes with it.
       desk.platform.clear_script();
       return answer(Json::object());
     }},
    {"streams", "", "→ open: the number of open live-events streams", open_streams},
    {"wait-streams", "N SECONDS", "waits until N streams are open → open, reached", wait_streams},
    {"drop-streams", "", "breaks every open stream's connection → dropped: how many", drop_streams},
    {"refuse-streams", "STATUS", "answers every new stream request with STATUS (400-599) until accept-streams",
     [](SteeredDesk& desk, const Words& cmd) { return start_refusal(desk, cmd, kStreamRefusal); }},
    {"accept-streams", "", "ends refuse-streams (every other scripted answer stays)",
     [](SteeredDesk& desk, const Words&) { return end_refusal(desk, kStreamRefusal); }},
    {"fail-older-pages", "STATUS",
     "answers every older page of the order list with STATUS (400-599) until heal-older-pages",
     [](SteeredDesk& desk, const Words& cmd) { return start_refusal(desk, cmd, kOlderPageRefusal); }},
    {"heal-older-pages", "", "ends fail-older-pages (every other scripted answer stays)",
     [](SteeredDesk& desk, const Words&) { return end_refusal(desk, kOlderPageRefusal); }},
    {"revoke-sessions", "", "every session ends; requests with them are answered 401 → revoked: how many were valid",
     revoke_sessions},
    {"sessions", "", "→ valid: the number of sessions still valid", valid_sessions},
    {"get-order", "ID", "→ order: the record, or null", get_order},
    {"count", "METHOD PATH",
     "→ count: the requests received with that method and path (a PATH with a query: whose target starts with it)",
     count_requests},
    {"offer-update", "VERSION FILE SIGNATURE",
     "the update endpoint offers VERSION, the package FILE (read now) with SIGNATURE at /downloads/Tavrena-Restaurant, "
     "in place of every other scripted answer → url",
     offer_update},
    {"menu-dishes", "N",
     "adds copies of the sample dishes (each with a photo of its own) until the menu holds N (up to 20,000) → dishes",
     add_dishes},
    {"menu-food", "ID", "→ food: the dish record, or null", menu_food},
    {"menu-food-named", "NAME...", "→ food: the dish of that name (the words joined by spaces), or null",
     menu_food_named},
    {"menu-media", "ID", "→ bytes, contentType, thumbBytes: the stored photo, or media null", menu_media},
    {"addons", "FOOD-ID", "→ editor: the dish's add-on state as the platform answers it", addons},
    {"finance", "PERIOD",
     "→ report, finance, balance: the sales report and the finance page of PERIOD as the routes answer them, and the "
     "current balance",
     money_of_period},
    {"report-workbook", "PERIOD",
     "→ name, bytes, sha256: the workbook the export route serves for PERIOD (PERIOD: preset=NAME, or "
     "from=YYYY-MM-DD [to=YYYY-MM-DD])",
     money_of_period},
    {"help", "", "→ usage: this list",
     [](SteeredDesk&, const Words&) {
       // The usage has many lines, but dump escapes the line breaks inside a string, so the answer
       // still fills just one.
       return answer(Json{{"usage", steered_usage()}});
     }},
    {"quit", "", "ends the steered mode",
     [](SteeredDesk& desk, const Words&) {
       // Only raises the flag. run_steered prints this answer first and then leaves, without
       // running any lines that came after it.
       desk.quit = true;
       return answer(Json::object());
     }},
};

}  // namespace

// The table has static storage, so the span stays valid for the life of the program.
std::span<const SteeredCommand> steered_commands() { return kCommands; }

std::string steered_usage() {
  // The help starts in one column; a name with long arguments puts it on the line below.
  constexpr std::size_t kHelpColumn = 30;
  std::string usage;
  for (const auto& command : kCommands) {
    std::string line = "  " + std::string(command.name);
    if (!command.arguments.empty()) line += " " + std::string(command.arguments);
    // "  quit" is 6 characters long and gets 24 spaces. A line of 29 still gets one, while one of
    // 30 or more, such as offer-update's, puts its help on the next line. size() counts bytes,
    // which equals columns as long as names and arguments stay plain ASCII; the arrows stand only
    // in the help.
    line +=
        line.size() < kHelpColumn ? std::string(kHelpColumn - line.size(), ' ') : "\n" + std::string(kHelpColumn, ' ');
    usage += line + std::string(command.help) + "\n";
  }
  return usage;
}

std::optional<Json> SteeredDesk::run(const std::string& line) {
  const Words cmd = words(line);
  // Must come before any use of cmd[0], here and in the handlers, which rely on there being a
  // first word.
  if (cmd.empty()) return std::nullopt;
  for (const auto& command : kCommands) {
    // Names are compared whole and with their case, and the first match in the table wins.
    if (command.name == cmd[0]) return command.run(*this, cmd);
  }
  return refuse("unknown command '" + cmd[0] + "' (help lists the commands)");
}

// Sets aside every order that isn't PENDING, empties the store and adds those back in the order
// all() listed them. An order with no status at all is kept. The store is briefly empty in
// between, so a client reading at that moment would miss orders.
void clear_waiting_orders(PlatformDouble& platform) {
  std::vector<Json> kept;
  for (auto& order : platform.orders().all()) {
    if (order.value("status", "") != "PENDING") kept.push_back(std::move(order));
  }
  platform.orders().clear();
  for (auto& order : kept) platform.orders().add(std::move(order));
}

void run_steered(PlatformDouble& platform, const StopSignal& stop) {
  // Has to succeed before a command hashes a workbook. Only a negative result is a failure, as
  // libsodium returns 1 when it was started already. The refusal then takes the place of the ready
  // line, so the test reads ok false first.
  if (sodium_init() < 0) {
    std::cout << refuse("libsodium could not start").dump() << std::endl;
    return;
  }
  // std::endl matters here and below: output to a pipe is buffered, and without the flush a test
  // waiting for this line would wait for good.
  std::cout << Json{{"ok", true},
                    {"ready", platform.origin()},
                    {"manager", {{"login", demo::kManagerLogin}, {"password", demo::kPassword}}},
                    {"restaurant", demo::kRestaurantName}}
                   .dump()
            << std::endl;

  // One desk serves the whole run, so the factory carries on from command to command.
  SteeredDesk desk(platform);
  // Bytes read but not yet ended by a newline; a command may arrive in several pieces.
  std::string pending;
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      // A signal can interrupt poll before either descriptor is reported, so the wait starts again
      // and a stop then shows on stop.fd(). Any other failure ends the mode.
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before standard input, so a stop goes ahead of commands that are waiting to be
    // read.
    if (fds[1].revents != 0) return;
    // Any event goes on to read, not just POLLIN: a closed pipe may report only a hang-up, and
    // skipping that would make the loop spin.
    if (fds[0].revents == 0) continue;
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    // Zero is the end of input. Text still in pending without its newline is not run.
    if (n <= 0) return;
    pending.append(buf, static_cast<std::size_t>(n));
    // One read can bring several commands or part of one: "order\nstr" runs "order" and keeps
    // "str" until the rest arrives.
    for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
      const std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      // A blank line prints nothing, so a test mustn't wait for an answer to one.
      if (auto reply = desk.run(line)) std::cout << reply->dump() << std::endl;
      if (desk.quit) return;
    }
  }
}

}  // namespace tavrena::platform_program
