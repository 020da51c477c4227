/*
 * Serves a restaurant's profile, staff accounts and audit journal from memory, with one mutex
 * guarding the profile, the tariff, the journal and the per-login metadata. A change request is
 * parsed, checked, applied, written to the journal and then answered with the resulting record.
 * Accounts live in the session store and are edited as copies handed to add_account, while their
 * status, dates and set-aside password sit in meta_. The session store is called with the mutex
 * held, so nothing it calls may come back into a locking method here.
 */
#include "admin_routes.hpp"

#include "double_core.hpp"
#include "session_routes.hpp"

#include <algorithm>
#include <random>

namespace tavrena::testing {

namespace {

constexpr std::size_t kDefaultPage = 30;

Answer error(int status, const std::string& message) { return json_answer(status, Json{{"error", message}}); }

// A missing key and a value of another type both give nullopt, so a JSON null counts as "not
// sent". An empty string is still a value, which staff_update relies on to clear a phone.
std::optional<std::string> text_field(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// An account without a restaurant role counts as a manager, so new staff must have theirs set
// explicitly.
std::string role_of(const Account& account) { return account.restaurant_role.value_or("MANAGER"); }

// Dots and hyphens become underscores: "ali.v-2" gives "usr_ali_v_2".
std::string id_for(const std::string& login) {
  std::string id = "usr_";
  for (char c : login) id.push_back(c == '.' || c == '-' ? '_' : c);
  return id;
}

// Fills account.password while an account is switched off. The random draws make it differ from
// call to call, and the real password waits in kept_password.
std::string unusable_password() {
  std::random_device random;
  return "\x01off-" + std::to_string(random()) + std::to_string(random());
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  // All-blank input has to leave here, since the length below needs a found position. For "  Ali "
  // the first is 2 and the last 4, giving a length of 3.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

Answer AdminRoutes::profile_route(const Call& r) {
  std::lock_guard lock(mu_);
  // Reading is answered before the role check, so staff may see the profile too.
  if (r.method == "GET") return json_answer(200, Json{{"restaurant", profile_}});
  if (role_of(*r.user) != "MANAGER") return error(403, "Bu amal uchun ruxsat yo'q.");
  // With exceptions off, malformed JSON yields a discarded value that is not an object, and so
  // ends in the 400 below.
  auto request = Json::parse(r.body, nullptr, false);
  auto phone = request.is_object() ? text_field(request, "phone") : std::nullopt;
  if (!phone || phone->empty()) return error(400, "Telefon raqamini kiriting.");
  profile_["phone"] = *phone;
  add_entry_locked({{"actor", r.user->full_name},
                    {"actorRole", role_of(*r.user)},
                    {"action", "RESTAURANT_PHONE_CHANGED"},
                    {"targetType", "RESTAURANT"},
                    {"summary", "Restoran telefoni o'zgartirildi: " + *phone}});
  return json_answer(200, Json{{"restaurant", profile_}});
}

Answer AdminRoutes::audit_route(const Call& r) const {
  std::size_t limit = kDefaultPage;
  if (const auto asked = r.param("limit")) {
    try {
      // Out-of-range numbers are pulled in rather than refused: 0 becomes 1 and 500 becomes 100.
      // Text without a leading number, or a number too large for stoul, throws and gives the 400.
      limit = std::clamp<std::size_t>(std::stoul(*asked), 1, 100);
    } catch (const std::exception&) {
      return error(400, "limit noto'g'ri.");
    }
  }
  std::lock_guard lock(mu_);
  // Newest first; a cursor "<at>..<id>" names the last entry of the page before.
  std::size_t start = entries_.size();
  if (const auto before = r.param("before")) {
    const auto cut = before->rfind("..");
    // Only the id is used for the lookup; a cursor without ".." is taken as a bare id.
    const std::string id = cut == std::string::npos ? *before : before->substr(cut + 2);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Json& e) { return e.value("id", "") == id; });
    if (it == entries_.end()) return error(400, "Sahifa belgisi eskirgan.");
    // The named entry's own index is the start, and the loop below decrements before reading, so
    // that entry is not sent twice.
    start = static_cast<std::size_t>(it - entries_.begin());
  }
  Json page = Json::array();
  // Walks backwards because the newest entry is last. With aud_1 to aud_5 and a limit of 2, the
  // first page holds aud_5 and aud_4 and stops at i = 3; the cursor names aud_4, whose index 3
  // starts the next page at aud_3. At i = 0 nothing older remains and the cursor stays null.
  std::size_t i = start;
  while (i > 0 && page.size() < limit) page.push_back(entries_[--i]);
  Json cursor = nullptr;
  if (i > 0 && !page.empty()) cursor = page.back().value("at", "") + ".." + page.back().value("id", "");
  return json_answer(200, Json{{"entries", page}, {"nextCursor", cursor}});
}

// Needs mu_ held, because it writes to meta_ as well as reading it.
Json AdminRoutes::account_record(const Account& account, const Account& user) {
  // Creates default metadata, status ACTIVE, for an account first seen here. Such an account has
  // no creation time yet and gets the fixed one below.
  auto& meta = meta_[account.login];
  if (meta.created_at.empty()) meta.created_at = "2025-03-01T06:00:00.000Z";
  const auto sessions = sessions_.sessions_of(account.login);
  // Activity is stamped when the record is built while sessions are open; once they end, the last
  // stamp stays.
  if (sessions > 0) meta.last_active_at = rfc3339(Clock::now());
  return {{"id", account.id},
          {"fullName", account.full_name},
          {"login", account.login},
          {"phone", account.phone ? Json(*account.phone) : Json(nullptr)},
          {"restaurantRole", role_of(account)},
          {"status", meta.status},
          {"createdAt", meta.created_at},
          {"lastActiveAt", meta.last_active_at ? Json(*meta.last_active_at) : Json(nullptr)},
          {"activeSessions", sessions},
          {"isSelf", account.login == user.login}};
}

Answer AdminRoutes::staff_list(const Call& r, const std::string& restaurant_id) {
  std::lock_guard lock(mu_);
  Json staff = Json::array();
  for (const auto& account : sessions_.accounts()) {
    // The restaurant role is not tested, so managers are listed beside staff, although
    // staff_update refuses to edit them.
    if (account.role == "RESTAURANT_ADMIN" && account.restaurant_id == restaurant_id) {
      staff.push_back(account_record(account, *r.user));
    }
  }
  return json_answer(200, Json{{"staff", staff}});
}

Answer AdminRoutes::staff_create(const Call& r, const std::string& restaurant_id) {
  auto request = Json::parse(r.body, nullptr, false);
  if (!request.is_object()) return error(400, "So'rov noto'g'ri.");
  auto name = text_field(request, "fullName");
  auto login = text_field(request, "login");
  auto password = text_field(request, "password");
  if (!name || !login || !password || trim(*name).empty() || login->size() < 3) {
    return error(400, "Ism, login va parolni kiriting.");
  }
  if (password->size() < 10) return error(400, "Parol juda qisqa.");
  // Held from the duplicate check through add_account, so two simultaneous requests for one login
  // cannot both pass the check.
  std::lock_guard lock(mu_);
  for (const auto& a : sessions_.accounts()) {
    // Compared across all accounts, whatever their restaurant, because meta_ is keyed by login
    // alone.
    if (a.login == *login) return error(409, "Bu login band.");
  }
  Account account;
  account.login = *login;
  account.password = *password;
  account.id = id_for(*login);
  account.full_name = *name;
  if (auto phone = text_field(request, "phone")) account.phone = *phone;
  account.restaurant_id = restaurant_id;
  account.restaurant_role = "STAFF";
  sessions_.add_account(account);
  // Must come before account_record, which would otherwise fill in its fixed creation time.
  meta_[account.login].created_at = rfc3339(Clock::now());
  add_entry_locked({{"actor", r.user->full_name},
                    {"actorRole", role_of(*r.user)},
                    {"action", "STAFF_CREATED"},
                    {"targetType", "STAFF"},
                    {"summary", "Yangi xodim qo'shildi: " + *name + " (" + *login + ")"}});
  return json_answer(200, Json{{"account", account_record(account, *r.user)}});
}

Answer AdminRoutes::staff_update(const Call& r, const std::string& restaurant_id, const std::string& id) {
  auto request = Json::parse(r.body, nullptr, false);
  if (!request.is_object() || request.empty()) return error(400, "O'zgartirish yo'q.");
  std::lock_guard lock(mu_);
  std::optional<Account> found;
  for (const auto& a : sessions_.accounts()) {
    // An id belonging to another restaurant is treated as not found.
    if (a.id == id && a.restaurant_id == restaurant_id) found = a;
  }
  if (!found) return error(404, "Xodim topilmadi.");
  if (role_of(*found) != "STAFF" || found->login == r.user->login) {
    return error(403, "Bu hisobni Markaziy Admin boshqaradi.");
  }
  // Edits gather in this copy and reach the session store only at add_account, so an early return
  // leaves the stored account as it was.
  Account account = *found;
  auto& meta = meta_[account.login];
  std::vector<std::string> changed;
  if (auto name = text_field(request, "fullName")) {
    account.full_name = *name;
    changed.push_back("ism");
  }
  if (auto phone = text_field(request, "phone")) {
    if (phone->empty()) {
      account.phone.reset();
    } else {
      account.phone = *phone;
    }
    changed.push_back("telefon");
  }
  bool sign_out = false;
  if (auto password = text_field(request, "password")) {
    if (password->size() < 10) return error(400, "Parol juda qisqa.");
    // While the account is off, a new password replaces the set-aside one, so it starts to work
    // only on reactivation. If the same request also sends ACTIVE, the status step below moves it
    // into the account at once.
    if (meta.kept_password) {
      meta.kept_password = *password;
    } else {
      account.password = *password;
    }
    changed.push_back("parol");
    sign_out = true;
  }
  if (auto status = text_field(request, "status")) {
    if (*status != "ACTIVE" && *status != "INACTIVE") return error(400, "Noma'lum holat.");
    // The kept_password test stops a repeated INACTIVE from saving the unusable password over the
    // real one.
    if (*status == "INACTIVE" && !meta.kept_password) {
      meta.kept_password = account.password;
      account.password = unusable_password();
      sign_out = true;
    } else if (*status == "ACTIVE" && meta.kept_password) {
      account.password = *meta.kept_password;
      meta.kept_password.reset();
    }
    meta.status = *status;
    changed.push_back(*status == "ACTIVE" ? "faollashtirildi" : "o'chirildi");
  }
  sessions_.add_account(account);
  // Runs after add_account, so the changed password is already handed over when the old sessions
  // end.
  if (sign_out) sessions_.end_sessions_of(account.login);
  std::string what;
  for (const auto& c : changed) what += (what.empty() ? "" : ", ") + c;
  add_entry_locked({{"actor", r.user->full_name},
                    {"actorRole", role_of(*r.user)},
                    {"action", "STAFF_UPDATED"},
                    {"targetType", "STAFF"},
                    {"summary", "Xodim " + account.full_name + ": " + what}});
  return json_answer(200, Json{{"account", account_record(account, *r.user)}});
}

// Takes mu_ itself, so it must not be called with the lock held.
void AdminRoutes::state_changed(const Account& user, const std::string& open_state) {
  static const std::map<std::string, std::string> kNames = {
      {"OPEN", "Ishlayapti"}, {"PAUSED", "Tanaffus"}, {"CLOSED", "Offline"}};
  auto name = kNames.find(open_state);
  std::lock_guard lock(mu_);
  // Updates the state only where the profile already carries that key; a profile without it does
  // not gain one.
  if (profile_.is_object() && profile_.contains("openState")) profile_["openState"] = open_state;
  add_entry_locked({{"actor", user.full_name},
                    {"actorRole", role_of(user)},
                    {"action", "OPEN_STATE_CHANGED"},
                    {"targetType", "RESTAURANT"},
                    {"summary", "Restoran holati: " + (name == kNames.end() ? open_state : name->second)}});
}

void AdminRoutes::set_profile(Json profile) {
  std::lock_guard lock(mu_);
  profile_ = std::move(profile);
}

Json AdminRoutes::profile() const {
  std::lock_guard lock(mu_);
  return profile_;
}

void AdminRoutes::set_tariff(Json tariff) {
  std::lock_guard lock(mu_);
  tariff_ = std::move(tariff);
}

// For callers that do not hold mu_. The mutex is not recursive, so code already under the lock
// must use add_entry_locked.
void AdminRoutes::add_entry(Json entry) {
  std::lock_guard lock(mu_);
  add_entry_locked(std::move(entry));
}

void AdminRoutes::add_entry_locked(Json entry) {
  Json full = {{"id", "aud_" + std::to_string(++entry_seq_)}, {"at", rfc3339(Clock::now())}};
  // The entry's own fields are copied last and win over the generated id and time. The sequence
  // number advances even when the entry brings its own id.
  for (auto& [key, value] : entry.items()) full[key] = value;
  entries_.push_back(std::move(full));
}

std::vector<Json> AdminRoutes::entries() const {
  std::lock_guard lock(mu_);
  // Returns a reversed copy, so the caller can go through it after the lock is released.
  return {entries_.rbegin(), entries_.rend()};
}

}  // namespace tavrena::testing
