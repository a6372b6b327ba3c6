/*
 * Turns seconds since the epoch into RFC 3339 text, and reads such text or a bare date back into
 * seconds. The parsers walk the text once with one cursor, `at`, which each small helper moves
 * past what it has accepted, so the helpers must run in the order the fields stand. A field that
 * does not fit ends the parse with nullopt, and both parsers finish by requiring the cursor to be
 * at the end of the text.
 */
#include "formats/utc_time.h"

#include <chrono>
#include <cstdio>

namespace zev {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// The number written by `count` digits at `at`, which it consumes.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t count) {
  if (text.size() < at + count) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

// `oneOf` is a set of characters, not a sequence. On a mismatch the cursor stays put, so a caller
// can try an optional part, such as the fraction, and go on from the same place.
bool Take(std::string_view text, std::size_t& at, std::string_view oneOf) {
  if (at >= text.size() || oneOf.find(text[at]) == std::string_view::npos) return false;
  ++at;
  return true;
}

// YYYY-MM-DD at `at`, as the days since the epoch.
std::optional<long long> Day(std::string_view text, std::size_t& at) {
  const std::optional<int> year = Digits(text, at, 4);
  if (!year || !Take(text, at, "-")) return std::nullopt;
  const std::optional<int> month = Digits(text, at, 2);
  if (!month || !Take(text, at, "-")) return std::nullopt;
  const std::optional<int> day = Digits(text, at, 2);
  if (!day) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{*year},
                                         std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  // The digits alone allow month 13 or 30 February; this refuses them before sys_days, which would
  // turn 30 February into a day in March.
  if (!date.ok()) return std::nullopt;
  return sys_days{date}.time_since_epoch().count();
}

// HH:MM at `at`, as minutes, within a day.
std::optional<int> HourAndMinute(std::string_view text, std::size_t& at) {
  const std::optional<int> hour = Digits(text, at, 2);
  if (!hour || *hour > 23 || !Take(text, at, ":")) return std::nullopt;
  const std::optional<int> minute = Digits(text, at, 2);
  if (!minute || *minute > 59) return std::nullopt;
  return *hour * 60 + *minute;
}

constexpr long long kSecondsPerDay = 86400;

}  // namespace

std::string Rfc3339(long long secondsSinceEpoch) {
  using namespace std::chrono;
  const sys_seconds at{seconds{secondsSinceEpoch}};
  // floor rounds down even before 1970, so the time of day is never negative: -1 gives day -1 and
  // 23:59:59.
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{at - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

std::optional<long long> ParseRfc3339(std::string_view text) {
  std::size_t at = 0;
  const std::optional<long long> day = Day(text, at);
  if (!day || !Take(text, at, "Tt ")) return std::nullopt;
  const std::optional<int> minutes = HourAndMinute(text, at);
  if (!minutes || !Take(text, at, ":")) return std::nullopt;
  // 60: a leap second, which the epoch's count folds into the next minute.
  const std::optional<int> second = Digits(text, at, 2);
  if (!second || *second > 60) return std::nullopt;
  if (Take(text, at, ".")) {
    const std::size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == first) return std::nullopt;
  }
  long long offset = 0;
  if (!Take(text, at, "Zz")) {
    // Read before Take, which moves the cursor past the sign.
    const bool east = at < text.size() && text[at] == '+';
    if (!Take(text, at, "+-")) return std::nullopt;
    const std::optional<int> offsetMinutes = HourAndMinute(text, at);
    if (!offsetMinutes) return std::nullopt;
    offset = (east ? 1 : -1) * 60LL * *offsetMinutes;
  }
  if (at != text.size()) return std::nullopt;
  // Local time less its offset is UTC: 17:30:52+01:00 is 1050 minutes and 52 seconds, 63052, and
  // less 3600 that is 59452, or 16:30:52.
  return *day * kSecondsPerDay + *minutes * 60LL + *second - offset;
}

std::optional<long long> ParseDate(std::string_view text) {
  std::size_t at = 0;
  const std::optional<long long> day = Day(text, at);
  if (!day || at != text.size()) return std::nullopt;
  return *day * kSecondsPerDay;
}

}  // namespace zev
