// Times as the records write them and as a user gives them: RFC 3339 in UTC
// to the second, and a calendar date.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zev {

// Seconds since the epoch as RFC 3339 in UTC, to the second: 2026-12-24T16:30:52Z.
std::string Rfc3339(long long secondsSinceEpoch);

// The seconds since the epoch of an RFC 3339 time (2026-12-24T16:30:52Z,
// 2026-12-24T17:30:52.25+01:00; a space for the T as the standard allows),
// its fraction dropped; nullopt for anything else, an impossible date or
// hour included.
std::optional<long long> ParseRfc3339(std::string_view text);

// Midnight UTC of a date written 2026-12-24; nullopt for anything else.
std::optional<long long> ParseDate(std::string_view text);

}  // namespace zev
