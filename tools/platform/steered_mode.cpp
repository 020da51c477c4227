#include "steered_mode.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <sodium.h>

#include "couriers.hpp"
#include "demo_data.hpp"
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
namespace demo = testing::demo;

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

void answer(Json body) {
  body["ok"] = true;
  std::cout << body.dump() << std::endl;
}

void refuse(const std::string& why) { std::cout << Json{{"ok", false}, {"error", why}}.dump() << std::endl; }

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char hex[sizeof digest * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// The period of "preset=NAME" or "from=DAY [to=DAY]" words, as the finance routes resolve it, or
// the refusal.
std::variant<testing::finance_demo::Period, std::string> period_of(const std::vector<std::string>& cmd,
                                                                   const testing::finance_demo::FinanceBook& book) {
  std::optional<std::string> preset, from, to;
  for (std::size_t i = 1; i < cmd.size(); ++i) {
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
  return testing::finance_demo::resolve_period(preset, from, to, book.today());
}

class Desk {
 public:
  explicit Desk(PlatformDouble& platform) : platform_(platform) {}

  // A new waiting order of the kind asked for (any kind when empty).
  Json new_order(const std::string& kind) {
    for (int tries = 0; tries < 64; ++tries) {
      Json order = factory_.pending_order(testing::Clock::now());
      const bool pickup = order.value("deliveryType", "") == "PICKUP";
      if (kind.empty() || (kind == "pickup") == pickup) {
        platform_.orders().add(order);
        return Json{{"id", order.value("id", "")},
                    {"orderNumber", order.value("orderNumber", "")},
                    {"deliveryType", order.value("deliveryType", "")}};
      }
    }
    return nullptr;
  }

  void run(const std::vector<std::string>& cmd) {
    const std::string& name = cmd[0];
    auto arg = [&](std::size_t i) { return i < cmd.size() ? cmd[i] : std::string(); };
    if (name == "order" || name == "place") {
      const std::string kind = arg(1);
      if (!kind.empty() && kind != "delivery" && kind != "pickup") return refuse("kind is delivery or pickup");
      Json made = new_order(kind);
      if (made.is_null()) return refuse("no order of that kind was made");
      if (name == "place") platform_.events().push_refresh("order");
      made["streams"] = platform_.events().open_streams();
      return answer(made);
    }
    if (name == "frame") {
      platform_.events().push_refresh(arg(1).empty() ? "order" : arg(1));
      return answer(Json{{"streams", platform_.events().open_streams()}});
    }
    if (name == "streams") return answer(Json{{"open", platform_.events().open_streams()}});
    if (name == "wait-streams") {
      const int count = std::atoi(arg(1).c_str());
      const int seconds = std::atoi(arg(2).c_str());
      if (count < 0 || seconds <= 0) return refuse("usage: wait-streams N SECONDS");
      const bool reached =
          platform_.events().wait_for_streams(static_cast<std::size_t>(count), std::chrono::seconds(seconds));
      return answer(Json{{"open", platform_.events().open_streams()}, {"reached", reached}});
    }
    if (name == "drop-streams") {
      const auto open = platform_.events().open_streams();
      platform_.events().end_streams(false);
      return answer(Json{{"dropped", open}});
    }
    // Requests answered STATUS until their refusal ends: new streams, the older pages of the
    // order list, every API request (an outage).
    struct Refusal {
      std::string_view name, method, prefix;
      int lowest;
    };
    static constexpr Refusal kRefusals[] = {
        {"refuse-streams", "GET", "/api/events", 400},
        {"fail-older-pages", "GET", "/api/orders?timeline=0&before=", 400},
        {"outage", "*", "/api/", 500},
    };
    for (const auto& refusal : kRefusals) {
      if (name != refusal.name) continue;
      const int status = std::atoi(arg(1).c_str());
      if (status < refusal.lowest || status > 599) {
        return refuse("usage: " + name + " STATUS (" + std::to_string(refusal.lowest) + "-599)");
      }
      platform_.script(std::string(refusal.method), std::string(refusal.prefix),
                       Fault::respond(status, Json{{"error", "Vaqtincha mavjud emas."}}),
                       PlatformDouble::kUntilCleared);
      return answer(Json::object());
    }
    if (name == "accept-streams" || name == "heal-older-pages" || name == "end-outage") {
      platform_.clear_script();
      return answer(Json::object());
    }
    if (name == "revoke-sessions") {
      const auto valid = platform_.sessions().count();
      platform_.sessions().revoke_all();
      return answer(Json{{"revoked", valid}});
    }
    if (name == "sessions") return answer(Json{{"valid", platform_.sessions().count()}});
    if (name == "get-order") {
      auto order = platform_.orders().get(arg(1));
      return answer(Json{{"order", order ? *order : Json(nullptr)}});
    }
    if (name == "count") {
      // A PATH with a query counts the requests whose target starts with it.
      if (cmd.size() != 3) return refuse("usage: count METHOD PATH");
      const bool by_target = cmd[2].find('?') != std::string::npos;
      std::size_t n = 0;
      for (const auto& r : platform_.journal()) {
        if (r.method == cmd[1] && (by_target ? r.target.starts_with(cmd[2]) : r.path == cmd[2])) ++n;
      }
      return answer(Json{{"count", n}});
    }
    if (name == "orders") {
      // A busy hour: N orders of STATUS placed now, newer than every order before them.
      const int count = std::atoi(arg(1).c_str());
      const std::string status = arg(2);
      if (count <= 0 || count > 5000 || status.empty()) return refuse("usage: orders N STATUS");
      Json ids = Json::array();
      for (int i = 0; i < count; ++i) {
        Json order = factory_.pending_order(testing::Clock::now());
        order["status"] = status;
        ids.push_back(order.value("id", ""));
        platform_.orders().add(std::move(order));
      }
      return answer(Json{{"ids", ids}, {"total", platform_.orders().all().size()}});
    }
    if (name == "cancel-waiting") {
      // Every order still waiting is cancelled by its customer, and the desk is told.
      std::vector<std::string> waiting;
      platform_.orders().for_each([&](const Json& order) {
        if (order.value("status", "") == "PENDING") waiting.push_back(order.value("id", ""));
      });
      for (const auto& id : waiting) platform_.orders().cancel_by_customer(id);
      if (!waiting.empty()) platform_.events().push_refresh("order");
      return answer(Json{{"cancelled", waiting.size()}});
    }
    if (name == "courier") {
      // The courier of a delivery order the restaurant has made ready moves it one step on.
      const std::string status = move_courier_on(platform_, arg(1));
      if (status.empty()) return refuse("no courier moves order '" + arg(1) + "' now");
      platform_.events().push_refresh("order");
      return answer(Json{{"status", status}});
    }
    if (name == "customer-cancel") {
      const bool cancelled = platform_.orders().cancel_by_customer(arg(1));
      if (cancelled) platform_.events().push_refresh("order");
      return answer(Json{{"cancelled", cancelled}});
    }
    if (name == "delay-move" || name == "hold-move" || name == "drop-move" || name == "fail-move") {
      return steer_move(cmd);
    }
    if (name == "release-moves") return answer(Json{{"released", platform_.release_held()}});
    if (name == "moves") {
      // The statuses the order's moves asked for, in the order they came.
      Json statuses = Json::array();
      for (const auto& r : platform_.journal()) {
        if (r.method != "PATCH" || r.path != "/api/orders/" + arg(1)) continue;
        const auto body = Json::parse(r.body, nullptr, false);
        statuses.push_back(body.is_object() && body.contains("status") ? body["status"] : Json(nullptr));
      }
      return answer(Json{{"statuses", statuses}});
    }
    if (name == "offer-update") {
      if (cmd.size() != 4) return refuse("usage: offer-update VERSION FILE SIGNATURE");
      std::ifstream in(cmd[2], std::ios::binary);
      std::ostringstream package;
      package << in.rdbuf();
      if (!in) return refuse("cannot read " + cmd[2]);
      const std::string url = platform_.origin() + "/downloads/Tavrena-Restaurant";
      const Json entry{{"url", url}, {"signature", cmd[3]}};
      const Json release{{"version", cmd[1]},
                         {"notes", "Hisobotlar tezroq ochiladi.\nChek chop etish yaxshilandi."},
                         {"pub_date", tavrena::testing::rfc3339(tavrena::testing::Clock::now())},
                         {"platforms", {{"linux-x86_64-elf", entry}, {"linux-aarch64-elf", entry}}}};
      platform_.clear_script();
      platform_.script("GET", "/api/desktop/update", Fault::respond(200, release), PlatformDouble::kUntilCleared);
      platform_.script("GET", "/downloads/Tavrena-Restaurant",
                       Fault::raw(200, package.str(), "application/octet-stream"), PlatformDouble::kUntilCleared);
      return answer(Json{{"url", url}});
    }
    if (name == "menu-dishes") {
      // A menu of N dishes for the scale bench: the sample dishes again and again, each copy with
      // its own photo (the sample's thumbnail under a media id of its own).
      const long count = std::atol(arg(1).c_str());
      auto& menu = platform_.menu();
      const auto samples = menu.foods();
      if (count <= 0 || count > 20000) return refuse("usage: menu-dishes N (1-20000)");
      if (static_cast<std::size_t>(count) < samples.size()) return refuse("the menu holds more dishes already");
      for (long i = static_cast<long>(samples.size()); i < count; ++i) {
        Json food = samples[static_cast<std::size_t>(i) % samples.size()];
        const std::string n = std::to_string(i + 1);
        food["id"] = food.value("id", "") + "_" + n;
        food["name"] = food.value("name", "") + " " + n;
        food["revision"] = nullptr;
        const std::string image = food["image"].is_string() ? food["image"].get<std::string>() : std::string();
        if (auto photo = image.starts_with("/api/media/") ? menu.media(image.substr(11)) : std::nullopt) {
          const std::string media = image.substr(11) + "_" + n;
          photo->bytes = photo->thumb_bytes;
          photo->content_type = photo->thumb_content_type;
          menu.put_media(media, std::move(*photo));
          food["image"] = "/api/media/" + media;
        }
        menu.put_food(std::move(food));
      }
      return answer(Json{{"dishes", menu.foods().size()}});
    }
    if (name == "menu-food") {
      auto food = platform_.menu().food(arg(1));
      return answer(Json{{"food", food ? *food : Json(nullptr)}});
    }
    if (name == "menu-food-named") {
      std::string wanted;
      for (std::size_t i = 1; i < cmd.size(); ++i) wanted += (i > 1 ? " " : "") + cmd[i];
      for (const auto& food : platform_.menu().foods()) {
        if (food.value("name", "") == wanted) return answer(Json{{"food", food}});
      }
      return answer(Json{{"food", nullptr}});
    }
    if (name == "menu-media") {
      auto media = platform_.menu().media(arg(1));
      if (!media) return answer(Json{{"media", nullptr}});
      return answer(Json{{"bytes", media->bytes.size()},
                         {"contentType", media->content_type},
                         {"thumbBytes", media->thumb_bytes.size()}});
    }
    if (name == "addons") return answer(Json{{"editor", platform_.menu().addons(arg(1))}});
    if (name == "finance" || name == "report-workbook") {
      auto& book = platform_.finance().book();
      auto period = period_of(cmd, book);
      if (auto* refusal = std::get_if<std::string>(&period)) return refuse(*refusal);
      const auto& p = std::get<testing::finance_demo::Period>(period);
      if (name == "finance") {
        return answer(
            Json{{"report", book.report(p)["report"]}, {"finance", book.finance(p)}, {"balance", book.balance()}});
      }
      const std::string workbook = book.workbook(p);
      if (workbook.empty()) return refuse("the workbook could not be made");
      return answer(Json{{"name", testing::finance_demo::FinanceBook::workbook_name(p)},
                         {"bytes", workbook.size()},
                         {"sha256", sha256_hex(workbook)}});
    }
    refuse("unknown command '" + name + "'");
  }

 private:
  // delay-move STATUS SECONDS [ID], hold-move STATUS [ID], drop-move STATUS [ID] [made-later],
  // fail-move STATUS HTTP [ID]: the next move to STATUS, of order ID or of any order.
  void steer_move(const std::vector<std::string>& cmd) {
    const std::string& name = cmd[0];
    const bool numbered = name == "delay-move" || name == "fail-move";
    const std::size_t id_at = numbered ? 3 : 2;
    const bool made_later = name == "drop-move" && cmd.size() > id_at && cmd.back() == "made-later";
    const std::size_t words = cmd.size() - (made_later ? 1 : 0);
    if (words < id_at || words > id_at + 1) {
      return refuse("usage: " + name + " STATUS" + (numbered ? " N" : "") + " [ID]" +
                    (name == "drop-move" ? " [made-later]" : ""));
    }
    const std::string target = cmd[1];
    const std::string id = words > id_at ? cmd[id_at] : std::string();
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
    fault.if_body_has(R"("status":")" + target + R"(")");
    platform_.script("PATCH", "/api/orders/" + id, std::move(fault));
    return answer(Json{{"move", target}, {"order", id.empty() ? Json(nullptr) : Json(id)}});
  }

  PlatformDouble& platform_;
  demo::OrderFactory factory_{1041, 20250514};
};

}  // namespace

void clear_waiting_orders(PlatformDouble& platform) {
  std::vector<Json> kept;
  for (auto& order : platform.orders().all()) {
    if (order.value("status", "") != "PENDING") kept.push_back(std::move(order));
  }
  platform.orders().clear();
  for (auto& order : kept) platform.orders().add(std::move(order));
}

void run_steered(PlatformDouble& platform, const StopSignal& stop) {
  if (sodium_init() < 0) {
    refuse("libsodium could not start");
    return;
  }
  std::cout << Json{{"ok", true},
                    {"ready", platform.origin()},
                    {"manager", {{"login", demo::kManagerLogin}, {"password", demo::kPassword}}},
                    {"restaurant", demo::kRestaurantName}}
                   .dump()
            << std::endl;

  Desk desk(platform);
  std::string pending;
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) return;
    pending.append(buf, static_cast<std::size_t>(n));
    for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
      const std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      const auto cmd = words(line);
      if (cmd.empty()) continue;
      if (cmd[0] == "quit") {
        answer(Json::object());
        return;
      }
      desk.run(cmd);
    }
  }
}

}  // namespace tavrena::platform_program
