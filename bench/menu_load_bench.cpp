// The menu load's own work on a large menu: from the platform's answer (1,000 dishes with
// their add-on summaries) to the command's JSON answer, that is the strict reading of the
// answer, the records and the fixed-order writing, beside a plain parse-and-dump of the same
// bytes by the JSON library. Median over the runs of each, measured alternately.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/strict_json.hpp"
#include "menu/records.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// A menu answer as the platform writes it: every dish with all its fields, one in ten with a
// change under review, each with an add-on summary the client does not read.
std::string platform_menu(int dishes) {
  nlohmann::ordered_json foods = nlohmann::ordered_json::array();
  for (int i = 0; i < dishes; ++i) {
    const std::string id = "dsh_" + std::to_string(100000 + i);
    nlohmann::ordered_json f;
    f["id"] = id;
    f["categoryId"] = "sec_" + std::to_string(i % 20);
    f["foodCategoryId"] = "gc_" + std::to_string(i % 12);
    f["foodCategoryName"] = "Milliy taomlar";
    f["name"] = "To'y oshi \u2116" + std::to_string(i);
    f["description"] = "Devzira guruch, mol go'shti, sariq sabzi, no'xat va bedana tuxumi. Qozonda, o'tinda damlangan.";
    f["image"] = "/api/media/med_" + std::to_string(i);
    f["price"] = 15000 + (i % 40) * 1000;
    f["preparationTimeMinutes"] = 10 + i % 30;
    f["isActive"] = i % 17 != 0;
    f["isAvailable"] = i % 9 != 0;
    f["approvalStatus"] = i % 23 == 0 ? "PENDING" : "APPROVED";
    f["rejectionReason"] = nullptr;
    f["approvedAt"] = "2026-11-02T09:14:00.000Z";
    if (i % 10 == 0) {
      f["revision"] = {{"id", "rev_" + id},         {"status", "PENDING"},
                       {"name", nullptr},           {"description", nullptr},
                       {"image", nullptr},          {"price", 52000},
                       {"foodCategoryId", nullptr}, {"submittedAt", "2026-12-12T08:00:00.000Z"},
                       {"reviewedAt", nullptr},     {"rejectionReason", nullptr}};
    } else {
      f["revision"] = nullptr;
    }
    f["createdAt"] = "2026-10-01T10:00:00.000Z";
    f["updatedAt"] = "2026-12-11T17:45:12.345Z";
    f["modifierSummary"] = {{"groups", 2},
                            {"options", 7},
                            {"titles", {"Sous", "Qo'shimchalar"}},
                            {"proposalStatus", i % 5 == 0 ? "PENDING_REVIEW" : "NONE"}};
    foods.push_back(std::move(f));
  }
  nlohmann::ordered_json sections = nlohmann::ordered_json::array();
  for (int i = 0; i < 20; ++i) {
    sections.push_back({{"id", "sec_" + std::to_string(i)},
                        {"name", "Bo'lim " + std::to_string(i)},
                        {"sortOrder", i},
                        {"isActive", true},
                        {"foodCount", 50}});
  }
  nlohmann::ordered_json categories = nlohmann::ordered_json::array();
  for (int i = 0; i < 12; ++i) {
    categories.push_back({{"id", "gc_" + std::to_string(i)},
                          {"name", "Kategoriya " + std::to_string(i)},
                          {"icon", nullptr},
                          {"sortOrder", i},
                          {"isActive", true}});
  }
  return nlohmann::ordered_json{{"foods", foods}, {"categories", sections}, {"foodCategories", categories}}.dump();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
  const int dishes = argc > 2 ? std::atoi(argv[2]) : 1000;
  const std::string body = platform_menu(dishes);
  std::size_t sink = 0;
  std::vector<double> ours, plain;
  for (int r = -2; r < runs; ++r) {  // two rounds of warm-up, not counted
    auto start = Clock::now();
    auto doc = tavrena::strict_json::parse(body);
    auto menu = doc ? tavrena::menu::read_menu_response(*doc) : std::nullopt;
    if (!menu) {
      std::fprintf(stderr, "the menu did not read\n");
      return 1;
    }
    const auto answer = tavrena::strict_json::write(tavrena::menu::to_json(*menu));
    const double t_ours = ms_since(start);
    sink += answer->size();

    start = Clock::now();
    const auto text = nlohmann::json::parse(body).dump();
    const double t_plain = ms_since(start);
    sink += text.size();
    if (r >= 0) {
      ours.push_back(t_ours);
      plain.push_back(t_plain);
    }
  }
  const double m_ours = median(ours), m_plain = median(plain);
  std::printf("menu_load of %d dishes (%zu bytes of answer), median of %d runs\n", dishes, body.size(), runs);
  std::printf("  answer to the command's JSON answer   %8.2f ms\n", m_ours);
  std::printf("  plain parse and dump of the same bytes %8.2f ms\n", m_plain);
  std::printf("  ratio %.2fx (aim: at most 2x)\n", m_ours / m_plain);
  return sink == 0 ? 1 : 0;
}
