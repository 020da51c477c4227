/*
 * Keeps a restaurant's menu in memory and answers the requests that read and change it: dishes,
 * sections, photos and add-ons. A request's body is parsed first, then the state is checked and
 * changed under one mutex, and the answer is built from the stored JSON before the lock is
 * released. Changes to an approved dish's moderated fields and to add-ons wait as a revision or a
 * proposal until review_food or review_addons decides on them. Methods ending in _locked expect
 * the caller to hold the mutex, which they do not take themselves.
 */
#include "menu_routes.hpp"

#include "double_core.hpp"

#include <algorithm>
#include <cstdint>

namespace tavrena::testing {

namespace {

const std::string kMedia = "/api/media/";
// The fields that need approval. food_patch puts them into a revision when the dish is approved,
// and review_food copies them back from it, so both must work from this one list.
constexpr const char* kModerated[] = {"name", "description", "image", "price", "foodCategoryId"};

Answer bytes_answer(int status, std::string body, std::string content_type) {
  Answer answer;
  answer.status = status;
  answer.body = std::move(body);
  answer.content_type = std::move(content_type);
  return answer;
}
Answer no_content() { return bytes_answer(204, "", ""); }
Answer invalid_request(std::string_view message) { return error_answer(400, message, "VALIDATION"); }
Answer food_not_found() { return error_answer(404, "Taom topilmadi.", "NOT_FOUND"); }

// Parsing runs with exceptions off, so broken JSON comes back as a discarded value. Arrays and
// plain values are refused too, which lets callers index the result by key.
std::optional<Json> parse_object(const std::string& body) {
  auto j = Json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

std::string now_text() { return rfc3339(Clock::now()); }

// Big-endian, as PNG stores its numbers. The caller must make sure four bytes are there; going
// through unsigned char keeps bytes above 0x7F from spreading their sign into the upper bits.
std::uint32_t be32(std::string_view b, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}
unsigned byte_at(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }

// Width and height from a PNG, JPEG or WebP header, as the platform reports them.
std::optional<std::pair<std::int64_t, std::int64_t>> picture_size(std::string_view b) {
  // After the 8-byte signature, IHDR starts with its length and type, which puts the width at 16
  // and the height at 20; 24 bytes are enough for both.
  if (b.size() >= 24 && b.substr(0, 4) == "\x89PNG" && b.substr(12, 4) == "IHDR")
    return std::pair<std::int64_t, std::int64_t>(be32(b, 16), be32(b, 20));
  if (b.size() >= 4 && byte_at(b, 0) == 0xFF && byte_at(b, 1) == 0xD8) {
    // Walks the JPEG segments, starting behind the two-byte start marker, until one describes the
    // frame.
    std::size_t at = 2;
    // The frame's fields reach up to at + 8, so this bound covers all the reads below.
    while (at + 9 < b.size()) {
      if (byte_at(b, at) != 0xFF) return std::nullopt;
      const unsigned marker = byte_at(b, at + 1);
      const std::size_t length = (byte_at(b, at + 2) << 8) | byte_at(b, at + 3);
      // C0 to CF are the start-of-frame markers, except C4 (Huffman tables), C8 (reserved) and CC
      // (arithmetic coding conditions), which carry no picture size.
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        // The height comes before the width in the segment, so the later bytes are read first to
        // return width, height.
        return std::pair<std::int64_t, std::int64_t>((byte_at(b, at + 7) << 8) | byte_at(b, at + 8),
                                                     (byte_at(b, at + 5) << 8) | byte_at(b, at + 6));
      }
      // The length counts its own two bytes but not the marker's: a segment at 2 with length 16 is
      // followed by the next one at 20.
      at += 2 + length;
    }
    return std::nullopt;
  }
  if (b.size() >= 30 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") {
    const auto chunk = b.substr(12, 4);
    if (chunk == "VP8X") {
      // The extended format stores each side less one in 24 bits, low byte first: 1F 03 00 is 799,
      // so 800 pixels.
      const auto w = 1 + (byte_at(b, 24) | (byte_at(b, 25) << 8) | (byte_at(b, 26) << 16));
      const auto h = 1 + (byte_at(b, 27) | (byte_at(b, 28) << 8) | (byte_at(b, 29) << 16));
      return std::pair<std::int64_t, std::int64_t>(w, h);
    }
    if (chunk == "VP8 ") {
      // The lossy format keeps each side in the low 14 bits; the top two bits are a scaling hint
      // and are masked off.
      return std::pair<std::int64_t, std::int64_t>((byte_at(b, 26) | (byte_at(b, 27) << 8)) & 0x3FFF,
                                                   (byte_at(b, 28) | (byte_at(b, 29) << 8)) & 0x3FFF);
    }
    if (chunk == "VP8L") {
      // The lossless format packs both sides, each less one, into 28 bits: the width in the lowest
      // 14, the height in the next 14.
      const std::uint32_t bits = byte_at(b, 21) | (byte_at(b, 22) << 8) | (byte_at(b, 23) << 16) |
                                 (static_cast<std::uint32_t>(byte_at(b, 24)) << 24);
      return std::pair<std::int64_t, std::int64_t>((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
  }
  return std::nullopt;
}

// Judges by the leading bytes alone, so the type a client declares for its upload has no effect.
std::optional<std::string> picture_type(std::string_view b) {
  if (b.size() >= 3 && byte_at(b, 0) == 0xFF && byte_at(b, 1) == 0xD8 && byte_at(b, 2) == 0xFF) return "image/jpeg";
  if (b.size() >= 4 && b.substr(0, 4) == "\x89PNG") return "image/png";
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return "image/webp";
  return std::nullopt;
}

// The parts of a multipart form by their names.
std::map<std::string, std::string> form_parts(const std::string& content_type, const std::string& body) {
  std::map<std::string, std::string> parts;
  const auto at = content_type.find("boundary=");
  if (content_type.rfind("multipart/form-data", 0) != 0 || at == std::string::npos) return parts;
  std::string boundary = content_type.substr(at + 9);
  if (auto semi = boundary.find(';'); semi != std::string::npos) boundary.resize(semi);
  const std::string delimiter = "--" + boundary;
  // At the top of each round `pos` stands on a delimiter. A part without a blank line after its
  // headers, or without a following delimiter, ends the loop and is left out, while the parts
  // before it are kept.
  std::size_t pos = body.find(delimiter);
  while (pos != std::string::npos) {
    pos += delimiter.size();
    // The last delimiter is followed by two more dashes.
    if (body.compare(pos, 2, "--") == 0) break;
    pos += 2;  // CRLF
    const auto head_end = body.find("\r\n\r\n", pos);
    if (head_end == std::string::npos) break;
    const std::string head = body.substr(pos, head_end - pos);
    // The CRLF before a delimiter belongs to the delimiter, not to the content, so it is searched
    // for together with it and left out of the part. Binary content that ends in a line break
    // keeps its own.
    const auto next = body.find("\r\n" + delimiter, head_end + 4);
    if (next == std::string::npos) break;
    const auto name_at = head.find("name=\"");
    if (name_at != std::string::npos) {
      const auto name_end = head.find('"', name_at + 6);
      // 6 is the length of name=" in the header. When a name comes twice, the later part replaces
      // the earlier one.
      parts[head.substr(name_at + 6, name_end - name_at - 6)] = body.substr(head_end + 4, next - head_end - 4);
    }
    // Skips only the CRLF, so the next round starts on the delimiter itself.
    pos = next + 2;
  }
  return parts;
}

// The counts of a proposal against the published groups: new entries, changed ones, dropped ones.
Json diff_of(const Json& published, const Json& proposed) {
  // Groups and options share this one map, so an id has to be unique across both.
  std::map<std::string, Json> before;
  for (const auto& g : published) {
    if (g["id"].is_string()) before[g["id"].get<std::string>()] = g;
    for (const auto& o : g["options"]) {
      if (o["id"].is_string()) before[o["id"].get<std::string>()] = o;
    }
  }
  int create = 0, update = 0;
  std::set<std::string> kept;
  auto compare = [&](const Json& entry, const std::vector<std::string>& keys) {
    if (!entry.contains("id") || !entry["id"].is_string()) {
      ++create;
      return;
    }
    const auto id = entry["id"].get<std::string>();
    kept.insert(id);
    auto it = before.find(id);
    // An id that was never published counts as new, just like an entry without one.
    if (it == before.end()) {
      ++create;
      return;
    }
    for (const auto& k : keys) {
      // A missing key reads as null, so leaving a field out equals sending null. The first
      // difference ends the comparison, so an entry counts once however many fields changed.
      if (entry.value(k, Json()) != it->second.value(k, Json())) {
        ++update;
        return;
      }
    }
  };
  for (const auto& g : proposed) {
    compare(g, {"title", "isRequired", "description"});
    for (const auto& o : g["options"]) compare(o, {"title", "priceDelta", "isDefault", "description"});
  }
  int removed = 0;
  // Example: group g1 with options o1 and o2 is published, and the proposal retitles g1, keeps o1
  // and adds an option without an id. That gives create 1, update 1, delete 1, as o2 was not kept.
  for (const auto& [id, _] : before) removed += kept.count(id) ? 0 : 1;
  return {{"counts", {{"create", create}, {"update", update}, {"delete", removed}}}};
}

}  // namespace

// --- data ----------------------------------------------------------------------------------

std::string MenuRoutes::next_id(const std::string& prefix) { return prefix + std::to_string(++counter_); }

// The pointer leads into foods_ and holds only while the caller keeps mu_ and adds or removes no
// dish.
Json* MenuRoutes::food_locked(const std::string& id) {
  for (auto& f : foods_) {
    if (f.value("id", "") == id) return &f;
  }
  return nullptr;
}

// Replaces the dish with the same id in its place, or appends a new one, so reseeding does not
// change the order of the menu.
void MenuRoutes::put_food(Json food) {
  std::lock_guard lock(mu_);
  if (auto* existing = food_locked(food.value("id", ""))) {
    *existing = std::move(food);
  } else {
    foods_.push_back(std::move(food));
  }
}

std::optional<Json> MenuRoutes::food(const std::string& id) const {
  std::lock_guard lock(mu_);
  for (const auto& f : foods_) {
    if (f.value("id", "") == id) return f;
  }
  return std::nullopt;
}

std::vector<Json> MenuRoutes::foods() const {
  std::lock_guard lock(mu_);
  return foods_;
}

// A known id is replaced where it stands, which keeps the section's position in the listings.
void MenuRoutes::put_section(Json section) {
  std::lock_guard lock(mu_);
  for (auto& s : sections_) {
    if (s["id"] == section["id"]) {
      s = std::move(section);
      return;
    }
  }
  sections_.push_back(std::move(section));
}

std::vector<Json> MenuRoutes::sections() const {
  std::lock_guard lock(mu_);
  std::vector<Json> out;
  for (const auto& s : sections_) out.push_back(section_record_locked(s));
  return out;
}

void MenuRoutes::put_category(Json category) {
  std::lock_guard lock(mu_);
  categories_.push_back(std::move(category));
}

void MenuRoutes::put_media(const std::string& id, MediaItem item) {
  std::lock_guard lock(mu_);
  media_[id] = std::move(item);
}

std::optional<MediaItem> MenuRoutes::media(const std::string& id) const {
  std::lock_guard lock(mu_);
  auto it = media_.find(id);
  if (it == media_.end()) return std::nullopt;
  return it->second;
}

void MenuRoutes::put_addons(const std::string& food_id, Json state) {
  std::lock_guard lock(mu_);
  addons_[food_id] = std::move(state);
}

Json MenuRoutes::addons(const std::string& food_id) const {
  std::lock_guard lock(mu_);
  return editor_locked(food_id);
}

// Only notes the id; food_delete looks it up to choose its answer, and the dish stays on the menu
// until then.
void MenuRoutes::archive_on_delete(const std::string& food_id) {
  std::lock_guard lock(mu_);
  archived_on_delete_.insert(food_id);
}

// The id counter is left running, so ids made after a clear do not repeat earlier ones.
void MenuRoutes::clear() {
  std::lock_guard lock(mu_);
  foods_.clear();
  sections_.clear();
  categories_.clear();
  media_.clear();
  addons_.clear();
  archived_on_delete_.clear();
}

// Works on a copy and counts the dishes anew each time, so foodCount is never stored and cannot
// fall behind when dishes move or go.
Json MenuRoutes::section_record_locked(const Json& section) const {
  Json out = section;
  std::int64_t count = 0;
  for (const auto& f : foods_) count += f.value("categoryId", Json()) == section["id"] ? 1 : 0;
  out["foodCount"] = count;
  return out;
}

// A dish without stored add-ons gets the defaults: version 1, nothing published and no proposal.
// Version 1 must agree with the default in addons_put, as clients send it back as baseVersion. An
// unknown dish gives an empty food object.
Json MenuRoutes::editor_locked(const std::string& food_id) const {
  Json state = Json::object();
  if (auto it = addons_.find(food_id); it != addons_.end()) state = it->second;
  Json food = Json::object();
  for (const auto& f : foods_) {
    if (f.value("id", "") == food_id) {
      food = {{"id", f["id"]},
              {"name", f["name"]},
              {"price", f["price"]},
              {"image", f.value("image", Json())},
              {"approvalStatus", f["approvalStatus"]}};
    }
  }
  return {{"food", food},
          {"version", state.value("version", 1)},
          {"published", state.value("published", Json::array())},
          {"proposal", state.value("proposal", Json())},
          {"lastApprovedAt", state.value("lastApprovedAt", Json())},
          {"lastApprovedByName", state.value("lastApprovedByName", Json())}};
}

// --- review --------------------------------------------------------------------------------

bool MenuRoutes::review_food(const std::string& id, bool approve, const std::string& reason) {
  std::lock_guard lock(mu_);
  Json* f = food_locked(id);
  if (f == nullptr) return false;
  const std::string at = now_text();
  // A dish not yet approved is decided as a whole. Once it is approved, only its revision is, and
  // the dish itself stays approved whatever the decision.
  if ((*f)["approvalStatus"] != "APPROVED") {
    (*f)["approvalStatus"] = approve ? "APPROVED" : "REJECTED";
    (*f)["rejectionReason"] = approve ? Json() : Json(reason);
    if (approve) (*f)["approvedAt"] = at;
  } else if ((*f)["revision"].is_object()) {
    Json& rev = (*f)["revision"];
    if (approve) {
      // Null in a revision means the field is unchanged, so only the other values are copied onto
      // the dish.
      for (const char* key : kModerated) {
        if (!rev[key].is_null()) (*f)[key] = rev[key];
      }
      (*f)["revision"] = nullptr;
    } else {
      // A rejected revision stays on the dish with its reason until the next moderated change
      // replaces it; the selling values are untouched.
      rev["status"] = "REJECTED";
      rev["rejectionReason"] = reason;
      rev["reviewedAt"] = at;
    }
  } else {
    // Approved and without a revision: there is nothing to decide.
    return false;
  }
  (*f)["updatedAt"] = at;
  return true;
}

bool MenuRoutes::review_addons(const std::string& food_id, bool approve, const std::string& reason) {
  std::lock_guard lock(mu_);
  auto it = addons_.find(food_id);
  if (it == addons_.end() || !it->second.value("proposal", Json()).is_object()) return false;
  Json& state = it->second;
  Json& proposal = state["proposal"];
  const std::string at = now_text();
  proposal["reviewedAt"] = at;
  proposal["reviewedByName"] = "Markaziy admin";
  if (!approve) {
    proposal["status"] = "REJECTED";
    proposal["rejectionReason"] = reason;
    return true;
  }
  // Ids are given to this copy only, so the proposal keeps its configuration as it was sent.
  // Entries that already have an id keep it, which lets the next diff recognise them.
  Json published = proposal["config"]["groups"];
  for (auto& g : published) {
    if (!g["id"].is_string()) g["id"] = next_id("grp_");
    for (auto& o : g["options"]) {
      if (!o["id"].is_string()) o["id"] = next_id("opt_");
      // Approval makes each option available again, including those switched off through
      // option_patch before.
      o["isAvailable"] = true;
    }
  }
  state["published"] = std::move(published);
  // The new version makes addons_put refuse edits begun on the old one: after version 1 is
  // approved, a baseVersion of 1 gets a 409.
  state["version"] = state.value("version", 1) + 1;
  state["lastApprovedAt"] = at;
  state["lastApprovedByName"] = "Markaziy admin";
  proposal["status"] = "APPROVED";
  return true;
}

// --- dishes --------------------------------------------------------------------------------

Answer MenuRoutes::menu_get() const {
  std::lock_guard lock(mu_);
  Json sections = Json::array();
  for (const auto& s : sections_) sections.push_back(section_record_locked(s));
  return json_answer(200, {{"foods", foods_}, {"categories", sections}, {"foodCategories", categories_}});
}

Answer MenuRoutes::menu_create(const Call& r) {
  auto in = parse_object(r.body);
  if (!in) return invalid_request("So'rov noto'g'ri.");
  // Through a const reference a missing key must not be indexed, hence the contains() tests before
  // the lookups below.
  const Json& b = *in;
  if (!b.contains("name") || !b["name"].is_string() || b["name"].get<std::string>().empty()) {
    return invalid_request("Taom nomi kiritilishi shart.");
  }
  if (!b.contains("price") || !b["price"].is_number_integer()) return invalid_request("Narx noto'g'ri.");
  std::lock_guard lock(mu_);
  const std::string category_id = b.value("foodCategoryId", "");
  auto category = std::find_if(categories_.begin(), categories_.end(),
                               [&](const Json& c) { return c.value("id", "") == category_id; });
  if (category == categories_.end()) return invalid_request("Kategoriya topilmadi.");
  // The section is optional: null or a missing key leaves the dish outside any section, while a
  // string has to name an existing one.
  const Json section = b.value("categoryId", Json());
  if (section.is_string() &&
      std::none_of(sections_.begin(), sections_.end(), [&](const Json& s) { return s["id"] == section; })) {
    return invalid_request("Bo'lim topilmadi.");
  }
  const std::string at = now_text();
  // Anything but a boolean, a missing key included, counts as true.
  auto flag = [&](const char* key) { return b.value(key, Json()).is_boolean() ? b[key] : Json(true); };
  // A new dish starts as PENDING, so food_patch writes its fields directly until review_food
  // approves it.
  Json food = {{"id", next_id("dsh_new_")},
               {"categoryId", section},
               {"foodCategoryId", category_id},
               {"foodCategoryName", (*category)["name"]},
               {"name", b["name"]},
               {"description", b.value("description", "")},
               {"image", b.value("image", Json())},
               {"price", b["price"]},
               {"preparationTimeMinutes", b.value("preparationTimeMinutes", Json())},
               {"isActive", flag("isActive")},
               {"isAvailable", flag("isAvailable")},
               {"approvalStatus", "PENDING"},
               {"rejectionReason", nullptr},
               {"approvedAt", nullptr},
               {"revision", nullptr},
               {"createdAt", at},
               {"updatedAt", at}};
  foods_.push_back(food);
  return json_answer(201, {{"food", food}});
}

Answer MenuRoutes::food_patch(const std::string& id, const Call& r) {
  auto in = parse_object(r.body);
  if (!in || in->empty()) return invalid_request("O'zgarish yo'q.");
  std::lock_guard lock(mu_);
  Json* f = food_locked(id);
  if (f == nullptr) return food_not_found();
  const Json& b = *in;
  // Both references are checked before the first write, so a refused patch leaves the dish as it
  // was.
  if (b.contains("foodCategoryId")) {
    auto category = std::find_if(categories_.begin(), categories_.end(),
                                 [&](const Json& c) { return c["id"] == b["foodCategoryId"]; });
    if (category == categories_.end()) return invalid_request("Kategoriya topilmadi.");
  }
  if (b.contains("categoryId") && b["categoryId"].is_string() &&
      std::none_of(sections_.begin(), sections_.end(), [&](const Json& s) { return s["id"] == b["categoryId"]; })) {
    return invalid_request("Bo'lim topilmadi.");
  }
  const std::string at = now_text();
  const bool live = (*f)["approvalStatus"] == "APPROVED";
  for (const char* key : kModerated) {
    if (!b.contains(key)) continue;
    if (!live) {
      (*f)[key] = b[key];
      continue;
    }
    // A live dish keeps selling its approved values; the change waits for review.
    Json& rev = (*f)["revision"];
    // A waiting revision collects further changes; with none, or after a rejection, a fresh one
    // starts with its own id and empty fields.
    if (!rev.is_object() || rev["status"] != "PENDING") {
      rev = {{"id", next_id("rev_")},     {"status", "PENDING"}, {"name", nullptr},
             {"description", nullptr},    {"image", nullptr},    {"price", nullptr},
             {"foodCategoryId", nullptr}, {"submittedAt", at},   {"reviewedAt", nullptr},
             {"rejectionReason", nullptr}};
    }
    // Sending the approved value again takes the change back. With 30000 approved, a patch to
    // 35000 stores 35000 in the revision, and a later patch to 30000 stores null.
    rev[key] = b[key] == (*f)[key] ? Json() : b[key];
    rev["submittedAt"] = at;
  }
  // A revision whose changes were all taken back has nothing left to review and is dropped.
  if ((*f)["revision"].is_object() && (*f)["revision"]["status"] == "PENDING") {
    const Json& rev = (*f)["revision"];
    if (std::all_of(std::begin(kModerated), std::end(kModerated), [&](const char* k) { return rev[k].is_null(); })) {
      (*f)["revision"] = nullptr;
    }
  }
  // An accepted patch to a rejected dish sends it back to review, even when it touches no
  // moderated field.
  if ((*f)["approvalStatus"] == "REJECTED") {
    (*f)["approvalStatus"] = "PENDING";
    (*f)["rejectionReason"] = nullptr;
  }
  // These fields skip review and take effect at once, on approved dishes too.
  for (const char* key : {"categoryId", "preparationTimeMinutes", "isActive", "isAvailable"}) {
    if (b.contains(key)) (*f)[key] = b[key];
  }
  // The name follows the category the dish holds now; one that still waits in a revision does not
  // change it.
  for (const auto& c : categories_) {
    if (c["id"] == (*f)["foodCategoryId"]) (*f)["foodCategoryName"] = c["name"];
  }
  (*f)["updatedAt"] = at;
  return json_answer(200, {{"food", *f}});
}

Answer MenuRoutes::food_delete(const std::string& id) {
  std::lock_guard lock(mu_);
  auto it = std::find_if(foods_.begin(), foods_.end(), [&](const Json& f) { return f.value("id", "") == id; });
  if (it == foods_.end()) return food_not_found();
  foods_.erase(it);
  // Without this, a later dish put under the same id would take over the old add-ons.
  addons_.erase(id);
  // The dish is gone from the menu either way; the mark changes only the mode and message
  // reported.
  if (archived_on_delete_.count(id)) {
    return json_answer(
        200, {{"mode", "ARCHIVED"}, {"message", "Taom buyurtmalarda qatnashgan, shuning uchun arxivga o'tkazildi."}});
  }
  return json_answer(200, {{"mode", "DELETED"}, {"message", nullptr}});
}

Answer MenuRoutes::availability(const Call& r) {
  auto in = parse_object(r.body);
  // `in` is not const, so indexing a missing key inserts null, and the type tests refuse missing
  // and mistyped fields alike.
  if (!in || !(*in)["foodIds"].is_array() || !(*in)["isAvailable"].is_boolean())
    return invalid_request("So'rov noto'g'ri.");
  std::lock_guard lock(mu_);
  std::vector<std::string> ids;
  for (const auto& id : (*in)["foodIds"]) {
    // The ids are checked before any dish changes, so one unknown id refuses the whole request and
    // leaves the others as they were.
    if (!id.is_string() || food_locked(id.get<std::string>()) == nullptr) return food_not_found();
    // Repeated ids are dropped, so each dish appears once in the answer, in the order first given.
    if (std::find(ids.begin(), ids.end(), id.get<std::string>()) == ids.end()) ids.push_back(id.get<std::string>());
  }
  Json changed = Json::array();
  const std::string at = now_text();
  for (const auto& id : ids) {
    Json* f = food_locked(id);
    (*f)["isAvailable"] = (*in)["isAvailable"];
    (*f)["updatedAt"] = at;
    changed.push_back(*f);
  }
  return json_answer(200, {{"foods", changed}});
}

// --- photos --------------------------------------------------------------------------------

Answer MenuRoutes::media_get(const std::string& id, bool thumb) const {
  std::lock_guard lock(mu_);
  auto it = media_.find(id);
  if (it == media_.end()) return error_answer(404, "Rasm topilmadi.", "NOT_FOUND");
  const auto& item = it->second;
  // A picture stored without a thumbnail is answered with its full bytes, so asking for the thumb
  // does not fail.
  if (thumb && !item.thumb_bytes.empty()) return bytes_answer(200, item.thumb_bytes, item.thumb_content_type);
  return bytes_answer(200, item.bytes, item.content_type);
}

Answer MenuRoutes::media_upload(const Call& r) {
  auto parts = form_parts(r.header("Content-Type").value_or(""), r.body);
  auto image = parts.find("image");
  auto thumb = parts.find("thumb");
  // Both parts are required: the thumbnail comes from the client and is not made here.
  if (image == parts.end() || thumb == parts.end()) return invalid_request("Rasm topilmadi.");
  const auto image_type = picture_type(image->second);
  const auto thumb_type = picture_type(thumb->second);
  if (!image_type || !thumb_type) return invalid_request("Faqat JPG, PNG yoki WebP rasm yuklash mumkin.");
  std::lock_guard lock(mu_);
  const std::string id = next_id("med_");
  media_[id] = MediaItem{image->second, *image_type, thumb->second, *thumb_type};
  // A header that gives no size does not refuse the upload; width and height are then null.
  const auto size = picture_size(image->second);
  Json record = {{"id", id},
                 {"url", kMedia + id},
                 {"width", size ? Json(size->first) : Json()},
                 {"height", size ? Json(size->second) : Json()}};
  return json_answer(201, {{"image", record}});
}

// --- sections ------------------------------------------------------------------------------

Answer MenuRoutes::sections_get() const {
  std::lock_guard lock(mu_);
  Json sections = Json::array();
  for (const auto& s : sections_) sections.push_back(section_record_locked(s));
  return json_answer(200, {{"categories", sections}});
}

Answer MenuRoutes::section_create(const Call& r) {
  auto in = parse_object(r.body);
  if (!in || !(*in)["name"].is_string() || (*in)["name"].get<std::string>().empty()) {
    return invalid_request("Bo'lim nomi kiritilishi shart.");
  }
  std::lock_guard lock(mu_);
  for (const auto& s : sections_) {
    if (s["name"] == (*in)["name"]) return error_answer(409, "Bunday nomli bo'lim bor.", "CONFLICT");
  }
  std::int64_t last = -1;
  // Starting at -1 gives the first section order 0. Otherwise the new one goes after the highest:
  // 0, 1 and 4 lead to 5.
  for (const auto& s : sections_) last = std::max<std::int64_t>(last, s.value("sortOrder", 0));
  Json section = {{"id", next_id("sec_")}, {"name", (*in)["name"]}, {"sortOrder", last + 1}, {"isActive", true}};
  sections_.push_back(section);
  return json_answer(201, {{"category", section_record_locked(section)}});
}

// Only the name and isActive can change here; other keys are ignored, and the position is set
// through sections_order.
Answer MenuRoutes::section_patch(const std::string& id, const Call& r) {
  auto in = parse_object(r.body);
  if (!in || in->empty()) return invalid_request("O'zgarish yo'q.");
  std::lock_guard lock(mu_);
  for (auto& s : sections_) {
    if (s["id"] != id) continue;
    if (in->contains("name")) s["name"] = (*in)["name"];
    if (in->contains("isActive")) s["isActive"] = (*in)["isActive"];
    return json_answer(200, {{"category", section_record_locked(s)}});
  }
  return error_answer(404, "Bo'lim topilmadi.", "NOT_FOUND");
}

Answer MenuRoutes::section_delete(const std::string& id) {
  std::lock_guard lock(mu_);
  auto it = std::find_if(sections_.begin(), sections_.end(), [&](const Json& s) { return s["id"] == id; });
  if (it == sections_.end()) return error_answer(404, "Bo'lim topilmadi.", "NOT_FOUND");
  sections_.erase(it);
  for (auto& f : foods_) {
    // The section's dishes stay on the menu without a section, so none points to an id that is
    // gone.
    if (f.value("categoryId", Json()) == id) f["categoryId"] = nullptr;
  }
  return no_content();
}

Answer MenuRoutes::sections_order(const Call& r) {
  auto in = parse_object(r.body);
  if (!in || !(*in)["ids"].is_array()) return invalid_request("So'rov noto'g'ri.");
  std::lock_guard lock(mu_);
  std::set<std::string> given;
  for (const auto& id : (*in)["ids"]) {
    if (id.is_string()) given.insert(id.get<std::string>());
  }
  std::set<std::string> held;
  for (const auto& s : sections_) held.insert(s["id"].get<std::string>());
  // The sets show missing or unknown ids, and the sizes show repeated or non-text ones: with a and
  // b held, the list a, b, a has equal sets but 3 entries against 2.
  if (given != held || (*in)["ids"].size() != held.size()) return invalid_request("Bo'limlar ro'yxati to'liq emas.");
  std::int64_t order = 0;
  std::vector<Json> sorted;
  for (const auto& id : (*in)["ids"]) {
    for (auto& s : sections_) {
      if (s["id"] == id) {
        // The order is numbered anew from 0. It is set before the copy is taken, as the copies
        // replace sections_ below.
        s["sortOrder"] = order++;
        sorted.push_back(s);
      }
    }
  }
  sections_ = std::move(sorted);
  Json out = Json::array();
  for (const auto& s : sections_) out.push_back(section_record_locked(s));
  return json_answer(200, {{"categories", out}});
}

// --- add-ons -------------------------------------------------------------------------------

Answer MenuRoutes::addons_get(const std::string& food_id) const {
  std::lock_guard lock(mu_);
  if (std::none_of(foods_.begin(), foods_.end(), [&](const Json& f) { return f.value("id", "") == food_id; })) {
    return food_not_found();
  }
  return json_answer(200, editor_locked(food_id));
}

Answer MenuRoutes::addons_put(const std::string& food_id, const Call& r) {
  auto in = parse_object(r.body);
  if (!in || !(*in)["config"].is_object() || !(*in)["config"]["groups"].is_array() ||
      !(*in)["baseVersion"].is_number_integer() || !(*in)["submit"].is_boolean()) {
    return invalid_request("So'rov noto'g'ri.");
  }
  std::lock_guard lock(mu_);
  if (food_locked(food_id) == nullptr) return food_not_found();
  // Creates the entry on a dish's first proposal; a new entry is null and becomes an object before
  // value() is called on it.
  Json& state = addons_[food_id];
  if (!state.is_object()) state = Json::object();
  const std::int64_t version = state.value("version", 1);
  // Refuses an edit based on a version that has since been replaced, so it cannot overwrite what
  // was approved in between.
  if ((*in)["baseVersion"].get<std::int64_t>() != version) {
    return error_answer(409, "Qo'shimchalar boshqa joyda o'zgartirilgan. Qayta oching.", "VERSION_CONFLICT");
  }
  const bool submit = (*in)["submit"].get<bool>();
  const std::string at = now_text();
  const Json previous = state.value("proposal", Json());
  // A draft, waiting or rejected proposal is edited under its own id; after an approval or a
  // withdrawal a new one begins.
  const bool reuse = previous.is_object() && previous["status"] != "APPROVED" && previous["status"] != "WITHDRAWN";
  const Json groups = (*in)["config"]["groups"];
  // The proposal is replaced as a whole, which also clears the reviewer and reason of an earlier
  // rejection. Saved without submit, it is a draft with no submission time or name.
  state["proposal"] = {{"id", reuse ? previous["id"] : Json(next_id("prp_"))},
                       {"status", submit ? "PENDING_REVIEW" : "DRAFT"},
                       {"config", {{"groups", groups}}},
                       {"diff", diff_of(state.value("published", Json::array()), groups)},
                       {"baseVersion", version},
                       {"submittedAt", submit ? Json(at) : Json()},
                       {"submittedByName", submit ? Json(r.user ? r.user->full_name : std::string()) : Json()},
                       {"reviewedAt", nullptr},
                       {"reviewedByName", nullptr},
                       {"rejectionReason", nullptr},
                       {"updatedAt", at}};
  // Saving does not raise the version; only an approval does, so several drafts in a row can use
  // the same baseVersion.
  state["version"] = version;
  return json_answer(200, editor_locked(food_id));
}

Answer MenuRoutes::addons_delete(const std::string& food_id) {
  std::lock_guard lock(mu_);
  if (food_locked(food_id) == nullptr) return food_not_found();
  auto it = addons_.find(food_id);
  // Drafts, waiting and rejected proposals can be withdrawn. The record is kept with its new
  // status, and the published groups are not touched.
  if (it == addons_.end() || !it->second.value("proposal", Json()).is_object() ||
      it->second["proposal"]["status"] == "APPROVED" || it->second["proposal"]["status"] == "WITHDRAWN") {
    return error_answer(404, "Qaytarib olinadigan taklif yo'q.", "NOT_FOUND");
  }
  it->second["proposal"]["status"] = "WITHDRAWN";
  it->second["proposal"]["updatedAt"] = now_text();
  return json_answer(200, editor_locked(food_id));
}

Answer MenuRoutes::option_patch(const std::string& option_id, const Call& r) {
  auto in = parse_object(r.body);
  if (!in || !(*in)["isAvailable"].is_boolean()) return invalid_request("So'rov noto'g'ri.");
  std::lock_guard lock(mu_);
  // The request names no dish, so the published groups of all dishes are searched and the first
  // match is changed. Options that exist only in a proposal are not found. It takes effect without
  // review and leaves the version alone, so open edits stay valid.
  for (auto& [food_id, state] : addons_) {
    if (!state.contains("published")) continue;
    for (auto& g : state["published"]) {
      for (auto& o : g["options"]) {
        if (o.value("id", Json()) != option_id) continue;
        o["isAvailable"] = (*in)["isAvailable"];
        return json_answer(200, {{"option", {{"id", option_id}, {"isAvailable", o["isAvailable"]}}}});
      }
    }
  }
  return error_answer(404, "Variant topilmadi.", "NOT_FOUND");
}

}  // namespace tavrena::testing
