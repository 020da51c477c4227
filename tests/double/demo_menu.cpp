/*
 * Builds the sample menu from static tables and puts it into MenuRoutes: sections, categories,
 * dishes with photos, pending or refused changes, and add-on groups. seed_menu() drives it all;
 * dish_record() turns a table row into JSON, while option() and group() build the add-on trees
 * that addons_state() and proposal() wrap. Dishes go in before their revisions, because a revision
 * is added to a record read back from the menu. Times are counted back from the caller's `now`,
 * and photos are read from disk, where a missing one leaves the dish without an image.
 */
#include "demo_menu.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrena::testing::demo {

namespace {

struct Section {
  const char* id;
  const char* name;
  bool active;
};

// The row order becomes the sortOrder. The last section is switched off but still holds one active
// dish, a case worth keeping for tests of hidden sections.
const Section kSections[] = {
    {"sec_lavash", "Lavash va shaurma", true}, {"sec_milliy", "Milliy taomlar", true},
    {"sec_shorva", "Sho'rvalar", true},        {"sec_gazak", "Gazaklar va salatlar", true},
    {"sec_ichimlik", "Ichimliklar", true},     {"sec_shirin", "Shirinliklar", false},
};

struct Category {
  const char* id;
  const char* name;
  bool active;
};

// Dishes point here by id. The switched-off last category is used by no dish.
const Category kCategories[] = {
    {"gc_fastfood", "Fast-fud", true}, {"gc_milliy", "Milliy taomlar", true}, {"gc_shorva", "Sho'rvalar", true},
    {"gc_salat", "Salatlar", true},    {"gc_pishiriq", "Pishiriqlar", true},  {"gc_ichimlik", "Ichimliklar", true},
    {"gc_desert", "Desertlar", true},  {"gc_pitsa", "Pitsa", false},
};

enum class Review { Approved, Pending, Rejected };

// The last three fields have defaults, so most rows stop at the photo. Rows are filled by
// position: to set `active`, a row must also spell out `review` and `available`. `category` must
// not be nullptr because it is compared as a string; `section` and `photo` may be.
struct Dish {
  const char* id;
  const char* name;
  const char* description;
  std::int64_t price;
  std::int64_t minutes;
  const char* section;  // nullptr: in no section
  const char* category;
  const char* photo;  // media id; nullptr: no photo
  Review review = Review::Approved;
  bool available = true;
  bool active = true;
};

// Besides ordinary dishes the rows cover the special states: one waiting for approval, one
// rejected with an empty description, one without a photo, one sold out and one inactive. The
// photo id is not always the dish id with another prefix, so it has to be looked up here.
const Dish kDishes[] = {
    {"dsh_osh", "To'y oshi",
     "Devzira guruch, mol go'shti, sariq sabzi, no'xat va bedana tuxumi. Qozonda, o'tinda damlangan.", 45000, 25,
     "sec_milliy", "gc_milliy", "med_osh"},
    {"dsh_lagmon", "Lag'mon", "Qo'lda cho'zilgan xamir, mol go'shti, bulg'or qalampiri va ko'katlar bilan.", 35000, 20,
     "sec_milliy", "gc_milliy", "med_lagmon"},
    {"dsh_manti", "Manti (4 dona)", "Qo'y go'shti va piyozli, bug'da pishirilgan. Qaymoq bilan tortiladi.", 32000, 35,
     "sec_milliy", "gc_milliy", "med_manti"},
    {"dsh_shashlik", "Qo'y go'shti shashlik", "Ko'mirda pishirilgan, piyoz va sirka bilan. Bir six.", 22000, 20,
     "sec_milliy", "gc_milliy", "med_shashlik"},
    {"dsh_chuchvara", "Chuchvara", "Mayda tugilgan chuchvara, sho'rva va qatiq bilan.", 28000, 25, "sec_milliy",
     "gc_milliy", "med_chuchvara", Review::Pending},
    {"dsh_norin", "Norin", "", 34000, 15, "sec_milliy", "gc_milliy", "med_norin", Review::Rejected},
    {"dsh_dimlama", "Dimlama", "Go'sht, kartoshka, karam va sabzavotlar o'z sharbatida dimlangan.", 38000, 40,
     "sec_milliy", "gc_milliy", nullptr},
    {"dsh_mastava", "Mastava", "Guruchli quyuq sho'rva, qatiq va ko'katlar bilan.", 26000, 15, "sec_shorva",
     "gc_shorva", "med_mastava"},
    {"dsh_shorva", "Qo'y sho'rva", "Qo'y go'shti, kartoshka, sabzi va no'xat bilan tiniq sho'rva.", 30000, 15,
     "sec_shorva", "gc_shorva", "med_shorva"},
    {"dsh_lavash_tovuq", "Lavash tovuqli", "Tovuq go'shti, yangi sabzavotlar, pomidor va maxsus oq sous.", 32000, 12,
     "sec_lavash", "gc_fastfood", "med_lavash_tovuq"},
    {"dsh_lavash_mol", "Lavash mol go'shtli", "Mol go'shti, bodring, pomidor, chips va achchiq sous.", 36000, 12,
     "sec_lavash", "gc_fastfood", "med_lavash_mol"},
    {"dsh_lavash_pishloq", "Pishloqli lavash", "Tovuq, ikki xil pishloq va qo'ziqorin, qizdirilgan.", 38000, 14,
     "sec_lavash", "gc_fastfood", "med_lavash_pishloq"},
    {"dsh_shaurma", "Shaurma klassik", "Tovuq go'shti, karam, sabzi, sarimsoqli sous.", 30000, 10, "sec_lavash",
     "gc_fastfood", "med_shaurma", Review::Approved, false},
    {"dsh_donar", "Donar kabob", "Mol go'shti, fri kartoshkasi, salat va sous, likopchada.", 42000, 15, "sec_lavash",
     "gc_fastfood", "med_donar"},
    {"dsh_xotdog", "Xot-dog", "Yumshoq bulochka, mol go'shtli sosiska, xantal va ketchup.", 18000, 7, "sec_lavash",
     "gc_fastfood", "med_xotdog", Review::Approved, true, false},
    {"dsh_somsa", "Tandir somsa", "Qo'y go'shti va dumba yog'i, tandirda yopilgan.", 9000, 10, "sec_gazak",
     "gc_pishiriq", "med_somsa"},
    {"dsh_fri", "Fri kartoshkasi", "Qarsildoq kartoshka, tuz va ketchup bilan.", 15000, 8, "sec_gazak", "gc_fastfood",
     "med_fri"},
    {"dsh_salat", "Achichuk salati", "Pomidor, piyoz, ko'k va qora murch.", 12000, 5, "sec_gazak", "gc_salat",
     "med_achichuk"},
    {"dsh_choy", "Ko'k choy (choynak)", "Ko'k choy, bir choynak.", 6000, 3, "sec_ichimlik", "gc_ichimlik", "med_choy"},
    {"dsh_ayron", "Ayron", "Salqin ayron, 0,4 l.", 7000, 2, "sec_ichimlik", "gc_ichimlik", "med_ayron"},
    {"dsh_kola", "Coca-Cola 0,5 l", "", 9000, 1, "sec_ichimlik", "gc_ichimlik", "med_kola"},
    {"dsh_chakchak", "Chak-chak", "Asalli chak-chak, yong'oq bilan.", 15000, 2, "sec_shirin", "gc_desert",
     "med_chakchak"},
};

// Callers may pass hours, which convert to minutes without loss.
std::string at(Clock::time_point now, std::chrono::minutes ago) { return rfc3339(now - ago); }

// Times are set so that a dish is created 60 days ago, approved 40 days ago and last changed 30
// hours ago. Only an approved dish has approvedAt and only a rejected one has a reason, so these
// fields agree with the status.
Json dish_record(const Dish& d, Clock::time_point now) {
  using std::chrono::hours;
  const Category* category = nullptr;
  // An id that matches no category leaves the pointer null; the record then keeps the id but has
  // null as the category name.
  for (const auto& c : kCategories) {
    if (std::string(c.id) == d.category) category = &c;
  }
  const char* status = d.review == Review::Approved ? "APPROVED" : d.review == Review::Pending ? "PENDING" : "REJECTED";
  return {
      {"id", d.id},
      {"categoryId", d.section ? Json(d.section) : Json()},
      {"foodCategoryId", d.category},
      {"foodCategoryName", category ? Json(category->name) : Json()},
      {"name", d.name},
      {"description", d.description},
      {"image", d.photo ? Json(std::string("/api/media/") + d.photo) : Json()},
      {"price", d.price},
      {"preparationTimeMinutes", d.minutes},
      {"isActive", d.active},
      {"isAvailable", d.available},
      {"approvalStatus", status},
      {"rejectionReason", d.review == Review::Rejected ? Json("Tavsifda taomning tarkibi ko'rsatilmagan.") : Json()},
      {"approvedAt", d.review == Review::Approved ? Json(at(now, hours(24 * 40))) : Json()},
      {"revision", nullptr},
      {"createdAt", at(now, hours(24 * 60))},
      {"updatedAt", at(now, hours(30))}};
}

// A null `id` marks an option that isn't published yet, as in the proposals below. `available` has
// three cases: true and false are written out, and nullopt leaves the key out altogether.
Json option(const char* id, const char* title, std::int64_t price, bool is_default = false,
            std::optional<bool> available = true) {
  Json o = {{"id", id ? Json(id) : Json()}, {"title", title},         {"titleUzCyrl", nullptr},
            {"titleRu", nullptr},           {"description", nullptr}, {"descriptionUzCyrl", nullptr},
            {"descriptionRu", nullptr},     {"priceDelta", price},    {"image", nullptr},
            {"isDefault", is_default}};
  if (available) o["isAvailable"] = *available;
  return o;
}

// Groups here allow a single choice, so `required` alone sets the range: 1 to 1 when true, 0 to 1
// when false. A null `id` marks a new group, as with options.
Json group(const char* id, const char* title, bool required, Json options, const char* title_ru = nullptr) {
  return {{"id", id ? Json(id) : Json()}, {"title", title},
          {"titleUzCyrl", nullptr},       {"titleRu", title_ru ? Json(title_ru) : Json()},
          {"description", nullptr},       {"descriptionUzCyrl", nullptr},
          {"descriptionRu", nullptr},     {"selectionMode", "SINGLE"},
          {"isRequired", required},       {"minSelections", required ? 1 : 0},
          {"maxSelections", 1},           {"options", std::move(options)}};
}

// Builds a new value on each call, so one dish's proposal can change its copy without touching the
// published groups of another. One extra is marked unavailable to cover that state.
Json lavash_groups() {
  return Json::array(
      {group("grp_lavash_sous", "Sous", true,
             {option("opt_sous_achchiq", "Achchiq sous", 0, true), option("opt_sous_sarimsoq", "Sarimsoqli sous", 0),
              option("opt_sous_ketchup", "Ketchup", 0)},
             "Соус"),
       group("grp_lavash_extra", "Qo'shimchalar", false,
             {option("opt_pishloq", "Pishloq", 5000), option("opt_jalapeno", "Jalapeno", 3000, false, false),
              option("opt_qoziqorin", "Qo'ziqorin", 4000)}),
       group("grp_lavash_non", "Non", false, {option("opt_qalin_lavash", "Qalin lavash", 2000)})});
}

// {version, published, proposal, lastApprovedAt, lastApprovedByName}
Json addons_state(std::int64_t version, Json published, Json proposal, Clock::time_point now) {
  // A version above 1 means that an approval has taken place, so the approval time and name are
  // filled in; version 1 gives null for both.
  return {{"version", version},
          {"published", std::move(published)},
          {"proposal", std::move(proposal)},
          {"lastApprovedAt", version > 1 ? Json(at(now, std::chrono::hours(24 * 12))) : Json()},
          {"lastApprovedByName", version > 1 ? Json("Markaziy admin") : Json()}};
}

// The status and `reason` decide which times appear: a DRAFT has no submission data, and only a
// proposal with a reason has review data. `counts` is written by hand and not worked out from
// `groups`, so the two must be changed together. `base_version` should match the version given to
// addons_state() for the same dish, as it does in the calls below.
Json proposal(const char* id, const char* status, Json groups, std::int64_t base_version, Json counts,
              Clock::time_point now, const char* reason = nullptr) {
  const bool sent = std::string(status) != "DRAFT";
  return {{"id", id},
          {"status", status},
          {"config", {{"groups", std::move(groups)}}},
          {"diff", {{"counts", std::move(counts)}}},
          {"baseVersion", base_version},
          {"submittedAt", sent ? Json(at(now, std::chrono::hours(3))) : Json()},
          {"submittedByName", sent ? Json("Dilnoza Karimova") : Json()},
          {"reviewedAt", reason ? Json(at(now, std::chrono::hours(1))) : Json()},
          {"reviewedByName", reason ? Json("Markaziy admin") : Json()},
          {"rejectionReason", reason ? Json(reason) : Json()},
          {"updatedAt", at(now, std::chrono::hours(3))}};
}

// Returns nullopt when the file can't be opened or read, and an empty string for an empty file.
// The pointer closes the file on each return and does nothing when fopen gave null.
std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!in) return std::nullopt;
  std::string bytes;
  char chunk[1 << 16];
  while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, in.get())) bytes.append(chunk, n);
  // fread also returns 0 on an error, so this check keeps a half-read file from passing as a
  // complete one.
  if (std::ferror(in.get()) != 0) return std::nullopt;
  return bytes;
}

// The photo and its thumbnail of a media id, whatever their format.
std::optional<MediaItem> photo(const std::filesystem::path& folder, const std::string& id) {
  // The formats are tried in this order without stopping, so a later one wins: with both a .jpg
  // and a .png present, the .png is used.
  static const std::pair<const char*, const char*> kKinds[] = {
      {".jpg", "image/jpeg"}, {".webp", "image/webp"}, {".png", "image/png"}};
  MediaItem item;
  for (const auto& [ext, type] : kKinds) {
    if (auto bytes = read_file(folder / (id + ext))) {
      item.bytes = std::move(*bytes);
      item.content_type = type;
    }
    // Has its own content type because the thumbnail may be in a different format from the photo.
    if (auto bytes = read_file(folder / (id + ".thumb" + ext))) {
      item.thumb_bytes = std::move(*bytes);
      item.thumb_content_type = type;
    }
  }
  // The full photo is required. A thumbnail alone, or an empty photo file, counts as no photo.
  if (item.bytes.empty()) return std::nullopt;
  return item;
}

}  // namespace

// The folder is fixed at compile time by this macro, which the build has to define.
std::filesystem::path dish_photos_folder() { return TAVRENA_DISH_PHOTOS; }

// The steps depend on their order: the revisions further down look up dishes that the dish loop
// has put in, and are skipped when the dish isn't found.
void seed_menu(MenuRoutes& menu, Clock::time_point now, const std::filesystem::path& photos) {
  using std::chrono::hours;
  std::int64_t order = 0;
  for (const auto& s : kSections) {
    menu.put_section({{"id", s.id}, {"name", s.name}, {"sortOrder", order++}, {"isActive", s.active}});
  }
  // Categories are numbered on their own, from 0 again.
  order = 0;
  for (const auto& c : kCategories) {
    menu.put_category(
        {{"id", c.id}, {"name", c.name}, {"icon", nullptr}, {"sortOrder", order++}, {"isActive", c.active}});
  }
  for (const auto& d : kDishes) {
    Json record = dish_record(d, now);
    if (d.photo) {
      // The file is looked up before the dish is stored, so a record never links to a photo that
      // was not loaded. This lets the menu be seeded with an empty or missing photo folder.
      if (auto item = photo(photos, d.photo)) {
        menu.put_media(d.photo, std::move(*item));
      } else {
        record["image"] = nullptr;
      }
    }
    menu.put_food(std::move(record));
    // Dishes that took part in orders are archived rather than deleted.
    if (std::string(d.id).rfind("dsh_lavash", 0) == 0 || std::string(d.id) == "dsh_shaurma") {
      // rfind with position 0 tests only the start of the id, so this reaches the three
      // `dsh_lavash_` dishes and dsh_shaurma.
      menu.archive_on_delete(d.id);
    }
  }

  // A price change of a live dish waiting for review, and a photo change that was turned down.
  if (auto mol = menu.food("dsh_lavash_mol")) {
    (*mol)["revision"] = {{"id", "rev_mol_narx"},      {"status", "PENDING"},
                          {"name", nullptr},           {"description", nullptr},
                          {"image", nullptr},          {"price", 38000},
                          {"foodCategoryId", nullptr}, {"submittedAt", at(now, hours(5))},
                          {"reviewedAt", nullptr},     {"rejectionReason", nullptr}};
    // The dish itself still costs 36000; the 38000 stands only in the revision. The record is
    // stored again under the same id, now with the revision in it.
    menu.put_food(std::move(*mol));
  }
  // Here the revision changes the name and raises the price from 30000 to 36000, and its image is
  // null. It was sent 50 hours ago and turned down 26 hours ago.
  if (auto shorva = menu.food("dsh_shorva")) {
    (*shorva)["revision"] = {{"id", "rev_shorva_rasm"},
                             {"status", "REJECTED"},
                             {"name", "Qo'y sho'rva (katta)"},
                             {"description", nullptr},
                             {"image", nullptr},
                             {"price", 36000},
                             {"foodCategoryId", nullptr},
                             {"submittedAt", at(now, hours(50))},
                             {"reviewedAt", at(now, hours(26))},
                             {"rejectionReason", "Narx oshishi uchun porsiya hajmini tavsifda ko'rsating."}};
    menu.put_food(std::move(*shorva));
  }

  // Published groups only; the null proposal means that no change is under way.
  menu.put_addons("dsh_lavash_tovuq", addons_state(3, lavash_groups(), nullptr, now));
  // Starts from the published groups, so the proposal is the whole wished-for state and not only
  // the addition.
  Json spicy = lavash_groups();
  spicy.push_back(
      group(nullptr, "Achchiqlik darajasi", true,
            {option(nullptr, "Yumshoq", 0, true, std::nullopt), option(nullptr, "O'rtacha", 0, false, std::nullopt),
             option(nullptr, "Juda achchiq", 0, false, std::nullopt)}));
  // The published options carry isAvailable and the new ones don't; removing it gives all proposed
  // options the same shape. Erasing a key that isn't there does nothing.
  for (auto& g : spicy) {
    for (auto& o : g["options"]) o.erase("isAvailable");
  }
  // The count of 4 is the new group plus its three options. No reason is given, so the review
  // fields stay null.
  menu.put_addons("dsh_lavash_mol", addons_state(2, lavash_groups(),
                                                 proposal("prp_mol_achchiq", "PENDING_REVIEW", spicy, 2,
                                                          {{"create", 4}, {"update", 0}, {"delete", 0}}, now),
                                                 now));
  Json shaurma_groups = Json::array(
      {group("grp_shaurma_sous", "Sous", true,
             {option("opt_sh_sarimsoq", "Sarimsoqli sous", 0, true), option("opt_sh_achchiq", "Achchiq sous", 0)})});
  // Copied before the addition, because `shaurma_groups` is still needed unchanged as the
  // published state.
  Json shaurma_extra = shaurma_groups;
  shaurma_extra.push_back(
      group(nullptr, "Qo'shimcha go'sht", false, {option(nullptr, "Ikki hissa go'sht", 25000, false, std::nullopt)}));
  for (auto& g : shaurma_extra) {
    for (auto& o : g["options"]) o.erase("isAvailable");
  }
  // Two things are created, the group and its one option. Passing a reason is what fills in the
  // reviewer, the review time and the rejection text.
  menu.put_addons("dsh_shaurma",
                  addons_state(2, shaurma_groups,
                               proposal("prp_shaurma_gosht", "REJECTED", shaurma_extra, 2,
                                        {{"create", 2}, {"update", 0}, {"delete", 0}}, now,
                                        "Qo'shimcha go'sht narxi juda baland, 15 000 so'mgacha tushiring."),
                               now));
  Json osh = Json::array(
      {group("grp_osh_porsiya", "Porsiya", true,
             {option("opt_osh_oddiy", "Oddiy porsiya", 0, true), option("opt_osh_katta", "Katta porsiya", 15000)}),
       group("grp_osh_extra", "Qo'shimcha", false,
             {option("opt_osh_tuxum", "Bedana tuxumi (2 dona)", 3000), option("opt_osh_qazi", "Qazi", 12000),
              option("opt_osh_salat", "Achichuk", 5000)})});
  Json osh_draft = osh;
  // Index 1 is the optional extras group, so changing the order of the groups in `osh` would put
  // this option elsewhere.
  osh_draft[1]["options"].push_back(option(nullptr, "Ko'k choy", 6000, false, std::nullopt));
  for (auto& g : osh_draft) {
    for (auto& o : g["options"]) o.erase("isAvailable");
  }
  // Only one option is new, so `create` is 1. DRAFT leaves the submission time and name null,
  // unlike the two proposals above.
  menu.put_addons("dsh_osh", addons_state(4, osh,
                                          proposal("prp_osh_choy", "DRAFT", osh_draft, 4,
                                                   {{"create", 1}, {"update", 0}, {"delete", 0}}, now),
                                          now));
  // An optional group in which no option is a default, so nothing is chosen beforehand.
  menu.put_addons("dsh_manti", addons_state(2,
                                            Json::array({group("grp_manti_sous", "Sous", false,
                                                               {option("opt_qaymoq", "Qaymoq", 3000),
                                                                option("opt_manti_achchiq", "Achchiq sous", 0)})}),
                                            nullptr, now));
  // A required group whose default costs nothing, so the dish price stays as it is until another
  // side is chosen.
  menu.put_addons("dsh_shashlik",
                  addons_state(2,
                               Json::array({group("grp_shashlik_garnir", "Garnir", true,
                                                  {option("opt_piyoz", "Piyoz va sirka", 0, true),
                                                   option("opt_shashlik_non", "Tandir non", 3000),
                                                   option("opt_shashlik_fri", "Fri kartoshkasi", 9000)})}),
                               nullptr, now));
  menu.put_addons(
      "dsh_choy",
      addons_state(2,
                   Json::array({group("grp_choy", "Choy bilan", false,
                                      {option("opt_novvot", "Novvot", 2000), option("opt_limon", "Limon", 2000)})}),
                   nullptr, now));
}

}  // namespace tavrena::testing::demo
