// The strict reader on a large orders page: a page of the sample restaurant's orders made
// about 1 MB and 4 MB long, read from the same bytes: the JSON library's plain parse, the strict
// parse, the strict parse with the order records read from its values, and the order records
// read as the desk reads a page (straight from the strict reader's tree). MB/s of the median run
// of each, measured in turns, and each one's ratio to the plain parse of the same run. The
// records' figures count the parse, the reading of the records and nothing after (the freeing of
// the document and the records falls outside every figure).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/strict_json.hpp"
#include "demo_data.hpp"
#include "orders/records.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace demo = tavrena::testing::demo;

// {"orders": [...], "nextCursor": ...} of at least `bytes` bytes: the sample orders over and
// over, each copy with ids of its own, as the platform writes a page.
std::string orders_page(std::size_t bytes) {
  const auto sample = demo::orders(std::chrono::system_clock::now());
  tavrena::testing::Json list = tavrena::testing::Json::array();
  std::size_t size = 0;
  for (std::size_t n = 0; size < bytes; ++n) {
    tavrena::testing::Json order = sample[n % sample.size()];
    std::string copy = "_";
    copy += std::to_string(n / sample.size());
    order["id"] = order["id"].get<std::string>() + copy;
    if (order.contains("items")) {
      for (auto& item : order["items"]) {
        if (item.contains("id") && item["id"].is_string()) item["id"] = item["id"].get<std::string>() + copy;
      }
    }
    size += order.dump().size() + 1;
    list.push_back(std::move(order));
  }
  return tavrena::testing::Json{{"orders", std::move(list)}, {"nextCursor", "cur_0000001"}}.dump();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The allocator merges the small blocks freed with a document only at the next request of a
// large block, which would charge that document's freeing to the next reading timed. Asked for
// here, between readings, the merging falls outside every figure as the freeing does.
void settle_allocator() {
  void* volatile block = std::malloc(64 << 10);  // volatile: the request must happen
  std::free(block);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Figures {
  double plain = 0, strict = 0, records = 0, desk = 0;  // seconds, median
  std::size_t orders = 0;
};

bool measure(const std::string& body, int runs, Figures& out) {
  std::vector<double> plain, strict, records, desk;
  std::size_t sink = 0;
  // Each document is freed as soon as its time is taken, and the allocator settled, so that
  // every reading starts alike.
  for (int r = -2; r < runs; ++r) {  // two rounds of warm-up, not counted
    double t_plain = 0, t_strict = 0, t_records = 0, t_desk = 0;
    {
      const auto start = Clock::now();
      const auto doc = nlohmann::json::parse(body);
      t_plain = seconds_since(start);
      sink += doc.size();
    }
    settle_allocator();
    {
      const auto start = Clock::now();
      const auto doc = tavrena::strict_json::parse(body);
      t_strict = seconds_since(start);
      if (!doc) {
        std::fprintf(stderr, "the strict parse refused the page\n");
        return false;
      }
      sink += doc->size();
    }
    settle_allocator();
    {
      const auto start = Clock::now();
      const auto doc = tavrena::strict_json::parse(body);
      const auto page = doc ? tavrena::read_orders_response(*doc) : std::nullopt;
      t_records = seconds_since(start);
      if (!page) {
        std::fprintf(stderr, "the orders page did not read\n");
        return false;
      }
      out.orders = page->orders.size();
    }
    settle_allocator();
    {
      const auto start = Clock::now();
      const auto page = tavrena::parse_orders_response(body);
      t_desk = seconds_since(start);
      if (!page || page->orders.size() != out.orders) {
        std::fprintf(stderr, "the orders page did not read straight from the text\n");
        return false;
      }
    }
    settle_allocator();
    if (r >= 0) {
      plain.push_back(t_plain);
      strict.push_back(t_strict);
      records.push_back(t_records);
      desk.push_back(t_desk);
    }
  }
  out.plain = median(plain);
  out.strict = median(strict);
  out.records = median(records);
  out.desk = median(desk);
  return sink != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  std::printf(
      "strict reader on an orders page, MB/s of the median of %d runs (aim: the desk's reading\n"
      "at least 100 MB/s and at least 2x the plain parse's MB/s)\n",
      runs);
  bool holds = true;
  for (const std::size_t mb : {1u, 4u}) {
    const std::string body = orders_page(mb * 1000 * 1000);
    Figures f;
    if (!measure(body, runs, f)) return 1;
    const double size = static_cast<double>(body.size()) / 1e6;
    std::printf("%zu MB page (%zu bytes, %zu orders)\n", mb, body.size(), f.orders);
    std::printf("  plain parse (JSON library)         %8.1f MB/s\n", size / f.plain);
    std::printf("  strict parse                       %8.1f MB/s  %.2fx the plain parse\n", size / f.strict,
                f.plain / f.strict);
    std::printf("  strict parse and order records     %8.1f MB/s  %.2fx the plain parse\n", size / f.records,
                f.plain / f.records);
    std::printf("  order records from the text (desk) %8.1f MB/s  %.2fx the plain parse\n", size / f.desk,
                f.plain / f.desk);
    holds = holds && size / f.desk >= 100 && f.plain / f.desk >= 2;
  }
  std::printf("aim %s\n", holds ? "holds" : "not reached");
  return 0;
}
