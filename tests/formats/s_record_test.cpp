/*
 * Checks ReadSRecord and WriteSRecord against records written out in full. Reading turns a text
 * into an EPROM image, or into the line and fault it is refused for; the tables of ReadCase leave
 * that judgement to ExpectRead. Writing is compared with exact text and also read back, so the
 * round trip rests on the reader being right.
 */
#include "formats/s_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/formats/record_cases.h"
#include "tests/support/text_lines.h"

namespace zev {
namespace {

using test::ReadCase;
using F = FormatFault;

// Checksums worked out by hand: the one's complement of the low byte of the
// sum of the count, address and data bytes.
const std::string kHeader = "S00600004844521B\n";  // "HDR"
// Count 07 covers two address bytes, four data bytes and the checksum. In hex, 07 + 01 + 02 + 03 +
// 04 = 11, whose complement is EE.
const std::string kFour = "S107000001020304EE\n";  // 01 02 03 04 at 0
const std::string kEnd = "S9030000FC\n";

// srecord writes no end record unless told where a program starts: a count
// that matches ends a whole file; a file with neither is read and said to
// lack its end.
TEST(ReadSRecord, WhereAFileEnds) {
  const std::string kCount = "S5030001FB\n";
  // An end record is not the only proper end: a matching S5 or S6 as the last record will do. A
  // count with data after it is no end, so that file is read but flagged.
  const ReadCase kCases[] = {
      {"srecord's default: a header, data, a count",
       kHeader + kFour + kCount,
       4,
       {{0, "\x01\x02\x03\x04"}},
       {},
       "HDR"},
      {"an S6 count last", kFour + "S604000001FA\n", 4, {{0, "\x01\x02\x03\x04"}}},
      {"no end record", kHeader + kFour, 8, {{0, "\x01\x02\x03\x04"}}, {}, "HDR", true},
      {"data after a count", "S5030000FC\n" + kFour, 8, {{0, "\x01\x02\x03\x04"}}, {}, "", true},
      {"an empty file", "", 8, {}, {}, "", true},
      {"blank lines and a DOS end-of-file mark after the count",
       kFour + kCount + "\r\n  \r\n\x1A",
       4,
       {{0, "\x01\x02\x03\x04"}}},
      {"a DOS end-of-file mark after the end record",
       kFour + kEnd + "\x1A",
       4,
       {{0, "\x01\x02\x03\x04"}}},
  };
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    test::ExpectRead(c, ReadSRecord(c.text, c.epromSize));
  }
}

TEST(ReadSRecord, TheEpromIsAWindowAtTheBase) {
  const std::string at8000 = "S1078000010203046E\n";  // 01 02 03 04 at 8000
  const ReadResult moved = ReadSRecord(at8000 + kEnd, 8, 0x8000);
  ASSERT_TRUE(std::holds_alternative<EpromImage>(moved));
  EXPECT_EQ(std::get<EpromImage>(moved).bytes,
            std::string("\x01\x02\x03\x04") + "\xFF\xFF\xFF\xFF");
  const ReadResult high = ReadSRecord(kFour + at8000 + kEnd, 0x8000, 0);
  ASSERT_TRUE(std::holds_alternative<FormatError>(high));
  EXPECT_EQ(std::get<FormatError>(high), (FormatError{2, F::kBeyondEprom, {{0, 0x8003}}}));
}

TEST(ReadSRecord, AcceptsEveryRecordType) {
  // The first header wins and may come late. A count is held against the data records before it,
  // so an S5 of 0 is right with one record still to come. Addresses need not rise: AA goes to 3
  // before 01 02 03 go to 0.
  const ReadCase kCases[] = {
      {"a header, data, the end", kHeader + kFour + kEnd, 8, {{0, "\x01\x02\x03\x04"}}, {}, "HDR"},
      {"no header", kFour + kEnd, 4, {{0, "\x01\x02\x03\x04"}}},
      {"the first of two headers", kHeader + "S00A00007A657670726F67E8\n" + kEnd, 4, {}, {}, "HDR"},
      {"a header after the data", kFour + kHeader + kEnd, 4, {{0, "\x01\x02\x03\x04"}}, {}, "HDR"},
      {"lower-case digits", "S107000001020304ee\n" + kEnd, 4, {{0, "\x01\x02\x03\x04"}}},
      {"CR LF line ends", "S107000001020304EE\r\nS9030000FC\r\n", 4, {{0, "\x01\x02\x03\x04"}}},
      {"no line end after the end record", kFour + "S9030000FC", 4, {{0, "\x01\x02\x03\x04"}}},
      {"empty lines are skipped",
       "\n" + kFour + "\r\n" + kEnd + "\n\n",
       4,
       {{0, "\x01\x02\x03\x04"}}},
      {"S2 and S8: three-byte addresses",
       "S20800001001020304DD\nS804000000FB\n",
       0x20,
       {{0x10, "\x01\x02\x03\x04"}}},
      {"S3 and S7: four-byte addresses",
       "S3090000002001020304CC\nS70500000000FA\n",
       0x24,
       {{0x20, "\x01\x02\x03\x04"}}},
      {"an end record with a start address", kFour + "S9031234B6\n", 4, {{0, "\x01\x02\x03\x04"}}},
      {"S5 counting the data records before it",
       kFour + "S5030001FB\n" + kEnd,
       4,
       {{0, "\x01\x02\x03\x04"}}},
      {"S6 counting the data records before it",
       kFour + "S604000001FA\n" + kEnd,
       4,
       {{0, "\x01\x02\x03\x04"}}},
      {"S5 of no records", "S5030000FC\n" + kFour + kEnd, 4, {{0, "\x01\x02\x03\x04"}}},
      {"records in any address order",
       "S1040003AA4E\nS1060000010203F3\n" + kEnd,
       4,
       {{0, "\x01\x02\x03\xAA"}}},
  };
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    test::ExpectRead(c, ReadSRecord(c.text, c.epromSize));
  }
}

TEST(ReadSRecord, RefusesAFileWithAFaultAndNamesItsLine) {
  // S10200FD has a right checksum but room for only one address byte, so the length is at fault.
  // An EPROM of 0x13 bytes ends at address 0x12, and the record reaches 0x13. S1040002AA4F gives
  // address 2 again, which kFour has filled. Only a DOS mark at the very end is dropped, so the
  // first of two counts as a line after the end.
  const ReadCase kCases[] = {
      {"wrong checksum",
       kHeader + "S107000001020304EF\n" + kEnd,
       8,
       {},
       FormatError{2, F::kBadChecksum}},
      {"wrong checksum of the header",
       "S00600004844521C\n" + kFour + kEnd,
       8,
       {},
       FormatError{1, F::kBadChecksum}},
      {"wrong checksum of the end record",
       kFour + "S9030000FD\n",
       8,
       {},
       FormatError{2, F::kBadChecksum}},
      {"a letter that is no hex digit",
       "S1070000010203G4EE\n" + kEnd,
       8,
       {},
       FormatError{1, F::kBadCharacter}},
      {"a lower-case s", "s107000001020304EE\n" + kEnd, 8, {}, FormatError{1, F::kBadCharacter}},
      {"a type that is no digit",
       "SA07000001020304EE\n" + kEnd,
       8,
       {},
       FormatError{1, F::kBadCharacter}},
      {"a blank at the line end", kFour + "S9030000FC \n", 8, {}, FormatError{2, F::kBadCharacter}},
      {"S alone", "S\n" + kEnd, 8, {}, FormatError{1, F::kTruncated}},
      {"no count", "S1\n" + kEnd, 8, {}, FormatError{1, F::kTruncated}},
      {"the checksum is cut off",
       "S107000001020304\n" + kEnd,
       8,
       {},
       FormatError{1, F::kTruncated}},
      {"a byte more than the count says",
       "S107000001020304EE00\n" + kEnd,
       8,
       {},
       FormatError{1, F::kTooLong}},
      {"S4", "S4030000FC\n" + kEnd, 8, {}, FormatError{1, F::kUnknownType}},
      {"a count too small for the address",
       "S10200FD\n" + kEnd,
       8,
       {},
       FormatError{1, F::kBadLength}},
      {"an end record with data", kFour + "S904000000FB\n", 8, {}, FormatError{2, F::kBadLength}},
      {"a count record with data",
       kFour + "S50400010AF0\n" + kEnd,
       8,
       {},
       FormatError{2, F::kBadLength}},
      {"S5 counting two records of one",
       kFour + "S5030002FA\n" + kEnd,
       8,
       {},
       FormatError{2, F::kBadCount}},
      {"data past the end of the EPROM",
       "S20800001001020304DD\nS804000000FB\n",
       0x13,
       {},
       FormatError{1, F::kBeyondEprom}},
      {"a byte given twice", kFour + "S1040002AA4F\n" + kEnd, 8, {}, FormatError{2, F::kOverlap}},
      {"a count that does not match, last",
       kFour + "S5030002FA\n",
       8,
       {},
       FormatError{2, F::kBadCount}},
      {"two DOS end-of-file marks",
       kFour + kEnd + "\x1A\n\x1A",
       8,
       {},
       FormatError{3, F::kAfterEnd}},
      {"a record after the end record", kEnd + kFour, 8, {}, FormatError{2, F::kAfterEnd}},
  };
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // ExpectRead compares line and fault but not the span, which the expected errors leave out. A
    // fatal failure inside it ends only that call, and the next case still runs.
    test::ExpectRead(c, ReadSRecord(c.text, c.epromSize));
  }
}

using test::Lines;

TEST(WriteSRecord, HeaderThenSixteenBytesARecordThenS9) {
  std::string bytes;
  for (int b = 0; b < 20; ++b) bytes += static_cast<char>(b);
  // Twenty bytes make a record of 16, with count 2 + 16 + 1 = 13 hex, and one of 4 at address
  // 0010. No count record is written.
  EXPECT_EQ(WriteSRecord(bytes, "zevprog"),
            "S00A00007A657670726F67E8\n"
            "S1130000000102030405060708090A0B0C0D0E0F74\n"
            "S107001010111213A2\n"
            "S9030000FC\n");
  EXPECT_EQ(WriteSRecord("", "HDR"), kHeader + kEnd);
}

TEST(WriteSRecord, ThreeByteAddressesOnlyPast64KiB) {
  // 65536 bytes make 4096 data records, plus header and end. The last starts at FFF0 and still
  // fits two-byte addresses.
  const std::vector<std::string> at64 = Lines(WriteSRecord(std::string(0x10000, '\0'), ""));
  ASSERT_EQ(at64.size(), 4096U + 2);
  EXPECT_EQ(at64[4096].substr(0, 8), "S113FFF0");
  EXPECT_EQ(at64.back(), "S9030000FC");

  // Sixteen bytes more need address 010000. The wider form then holds from the first data record
  // on, and the end record changes from S9 to S8.
  const std::vector<std::string> past = Lines(WriteSRecord(std::string(0x10010, '\0'), ""));
  ASSERT_EQ(past.size(), 4097U + 2);
  EXPECT_EQ(past[1].substr(0, 10), "S214000000");
  EXPECT_EQ(past[4097].substr(0, 10), "S214010000");
  EXPECT_EQ(past.back(), "S804000000FB");
}

TEST(WriteSRecord, FromABaseWithTheAddressItsLastByteNeeds) {
  // 05 + 80 + 00 + 01 + 02 = 88, checksum 77.
  EXPECT_EQ(WriteSRecord("\x01\x02", "", 0x8000), "S0030000FC\nS1058000010277\nS9030000FC\n");
  // The base itself fits in two bytes, but the second data byte lands at 10000 hex, so S2 is used:
  // 06 + FF + FF + 01 + 02 = 207, low byte 07, checksum F8.
  const std::vector<std::string> past = Lines(WriteSRecord("\x01\x02", "", 0xFFFF));
  ASSERT_EQ(past.size(), 3U);
  EXPECT_EQ(past[1], "S20600FFFF0102F8");
  EXPECT_EQ(past[2], "S804000000FB");
}

TEST(WriteSRecord, AHeaderLongerThanARecordIsCut) {
  // The count is one byte, at most 255, and two address bytes and the checksum leave 252 for the
  // text. Size 0 is enough to read it back, as there are no data.
  const std::string text = WriteSRecord("", std::string(300, 'h'));
  const ReadResult back = ReadSRecord(text, 0);
  ASSERT_TRUE(std::holds_alternative<EpromImage>(back));
  EXPECT_EQ(std::get<EpromImage>(back).header, std::string(252, 'h'));
  EXPECT_EQ(text.substr(0, 4), "S0FF");
}

TEST(WriteSRecord, ReadsBackAsTheSameBytes) {
  for (const std::size_t size : {std::size_t{8192}, std::size_t{16384}, std::size_t{32768},
                                 std::size_t{0x10010}, std::size_t{5}}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // The product at * 7 alone would repeat after 256 bytes. With at / 251 added, byte 256 is 1
    // where byte 0 is 0, so data landing 256 bytes off would show.
    for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<char>(at * 7 + at / 251);
    const ReadResult back = ReadSRecord(WriteSRecord(bytes, "zevprog"), size);
    ASSERT_TRUE(std::holds_alternative<EpromImage>(back));
    EXPECT_EQ(std::get<EpromImage>(back).bytes, bytes);
    EXPECT_EQ(std::get<EpromImage>(back).header, "zevprog");
  }
}

}  // namespace
}  // namespace zev
