#include "formats/utc_time.h"

#include <gtest/gtest.h>

namespace zev {
namespace {

TEST(Rfc3339, DatesWorkedOutByHand) {
  struct Case {
    long long seconds;
    const char* text;
  };
  const Case kCases[] = {
      {0, "1970-01-01T00:00:00Z"},
      // 30 years with 7 leap days to 2000-01-01, then 31 + 28 days: day 11016.
      {11016LL * 86400, "2000-02-29T00:00:00Z"},
      {11016LL * 86400 + 86399, "2000-02-29T23:59:59Z"},
      // 130 years with 32 leap days to 2100-01-01 (2100 is none), less a second.
      {47482LL * 86400 - 1, "2099-12-31T23:59:59Z"},
      {-1, "1969-12-31T23:59:59Z"},
      // 54 years with 13 leap days to 2024-01-01, then 31 + 28 days: day 19782,
      // and 12 h 34 min 56 s.
      {19782LL * 86400 + 45296, "2024-02-29T12:34:56Z"},
      // 70 years with 17 leap days from 1900-01-01, then 31 + 28 (1900 is none).
      {(59LL - 25567) * 86400, "1900-03-01T00:00:00Z"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Rfc3339(c.seconds), c.text);
}

// 2024-02-29T12:34:56Z, worked out above: day 19782, 12 h 34 min 56 s.
constexpr long long kLeapDayNoon = 19782LL * 86400 + 45296;

TEST(ParseRfc3339, TimesInUtcWhateverTheirOffset) {
  struct Case {
    const char* text;
    long long seconds;
  };
  const Case kCases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2024-02-29T12:34:56Z", kLeapDayNoon},
      {"2024-02-29t12:34:56z", kLeapDayNoon},
      {"2024-02-29 12:34:56Z", kLeapDayNoon},
      {"2024-02-29T12:34:56.999Z", kLeapDayNoon},
      {"2024-02-29T13:34:56.5+01:00", kLeapDayNoon},
      {"2024-02-29T10:04:56-02:30", kLeapDayNoon},
      {"2024-03-01T00:04:56+11:30", kLeapDayNoon},
      // 47 years with 12 leap days to 2017-01-01: its first second.
      {"2016-12-31T23:59:60Z", 17167LL * 86400},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseRfc3339(c.text), c.seconds);
  }
}

TEST(ParseRfc3339, RefusesWhatIsNoTime) {
  const char* const kCases[] = {
      "",
      "2024-02-29",
      "2024-02-29T12:34:56",   // no offset
      "2024-02-29T12:34Z",     // no seconds
      "2024-2-29T12:34:56Z",   // one digit
      "2023-02-29T12:34:56Z",  // 2023 is no leap year
      "2024-13-01T12:34:56Z",
      "2024-00-01T12:34:56Z",
      "2024-04-31T12:34:56Z",
      "2024-02-29T24:00:00Z",
      "2024-02-29T12:60:00Z",
      "2024-02-29T12:34:61Z",
      "2024-02-29T12:34:56.Z",     // a point without digits
      "2024-02-29T12:34:56+0100",  // the offset without its colon
      "2024-02-29T12:34:56+24:00",
      "2024-02-29T12:34:56Zx",
      "2024-02-29_12:34:56Z",
      " 2024-02-29T12:34:56Z",
  };
  for (const char* text : kCases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseRfc3339(text), std::nullopt);
  }
}

TEST(ParseDate, MidnightUtcOfARealDate) {
  EXPECT_EQ(ParseDate("2024-02-29"), 19782LL * 86400);
  EXPECT_EQ(ParseDate("1970-01-01"), 0);
  for (const char* text : {"2024-02-30", "2024-02-29T00:00:00Z", "24-02-29", "2024-02-29 ",
                           "2024/02/29", "2024-02-2x", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseDate(text), std::nullopt);
  }
}

}  // namespace
}  // namespace zev
