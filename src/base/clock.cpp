/*
 * Turns instants into UTC text and reads such text back. Writing splits an instant into a calendar
 * date and a time of day. Reading checks fixed positions up to the seconds, then walks the
 * fraction and zone with one cursor, and applies the offset last. No state is shared, so the calls
 * need no order.
 */
#include "base/clock.hpp"

#include <cstdio>

namespace tavrena::clock {

using namespace std::chrono;

SysTime now() { return time_point_cast<nanoseconds>(system_clock::now()); }

std::string format_rfc3339(SysTime t) {
  // Flooring keeps the time of day from going negative before 1970: one second before the epoch is
  // day -1 at 23:59:59.
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<nanoseconds> hms{t - day};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  std::string out = buf;
  auto frac = hms.subseconds().count();
  if (frac != 0) {
    char fb[16];
    // Padding to nine digits keeps the leading zeros: 5,000,000 ns gives "005000000", trimmed to
    // ".005".
    std::snprintf(fb, sizeof fb, "%09lld", static_cast<long long>(frac));
    std::string f = fb;
    while (!f.empty() && f.back() == '0') f.pop_back();
    out += "." + f;
  }
  out += "Z";
  return out;
}

namespace {
// Reads exactly n digits at pos; past the end or at another character, a sign included, it answers
// false and leaves out untouched.
bool digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}
}  // namespace

std::optional<SysTime> parse_rfc3339(std::string_view s) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  // The length check must come before the direct indexing; 20 is the 19 characters up to the
  // seconds plus a one-letter zone.
  if (!digits(s, 0, 4, y) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
      !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !digits(s, 11, 2, h) || s[13] != ':' ||
      !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, se)) {
    return std::nullopt;
  }
  std::size_t pos = 19;
  long long frac_ns = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    std::size_t nd = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // Digits after the ninth are consumed but dropped, not rounded.
      if (nd < 9) frac_ns = frac_ns * 10 + (s[pos] - '0');
      ++nd;
      ++pos;
    }
    if (nd == 0) return std::nullopt;
    // Scales to nanoseconds: ".5" has one digit, so 5 is multiplied by ten eight times, giving
    // 500,000,000.
    for (std::size_t k = nd; k < 9; ++k) frac_ns *= 10;
  }
  if (pos >= s.size()) return std::nullopt;
  int offset_min = 0;
  if (s[pos] == 'Z' || s[pos] == 'z') {
    ++pos;
  } else if (s[pos] == '+' || s[pos] == '-') {
    int oh = 0, om = 0;
    if (!digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !digits(s, pos + 4, 2, om) ||
        oh > 23 || om > 59) {
      return std::nullopt;
    }
    // The offset is subtracted later to reach UTC: "+05:30" gives 330, so 12:00 becomes 06:30.
    offset_min = (oh * 60 + om) * (s[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Second 60 is accepted and carries over: 23:59:60 becomes 00:00:00 of the next day.
  if (!ymd.ok() || h > 23 || mi > 59 || se > 60) return std::nullopt;
  // Nanoseconds since 1970 in 64 bits reach from late 1677 to early 2262: an instant outside the
  // whole years between is refused, as the arithmetic below would wrap instead of failing. The
  // year is the UTC instant's, so what is read can always be written back and read again.
  const sys_seconds utc = sys_days{ymd} + hours{h} + minutes{mi} + seconds{se} - minutes{offset_min};
  const int utc_year = static_cast<int>(year_month_day{floor<days>(utc)}.year());
  if (utc_year < kFirstYear || utc_year > kLastYear) return std::nullopt;
  return SysTime{utc} + nanoseconds{frac_ns};
}

}  // namespace tavrena::clock
