/*
 * Feeds hand-written Intel HEX text to the reader and byte strings to the writer, and compares
 * what comes out with images, records and errors worked out beforehand. The reading tests run over
 * tables: a case gives the text, the EPROM size and either the data expected or a FormatError with
 * its line. The writing tests check exact records, and two of them pass the output back through
 * the reader, so both sides must agree on addresses. With a base address the EPROM becomes a
 * window on the file's addresses, and data outside it are reported with their span.
 */
#include "formats/intel_hex.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/formats/record_cases.h"

namespace zev {
namespace {

using test::ReadCase;
using F = FormatFault;

// Checksums worked out by hand: the two's complement of the low byte of the
// sum of the record's other bytes.
const std::string kEnd = ":00000001FF\n";
// 04 + 00 + 00 + 00 + 01 + 02 + 03 + 04 = 0E, so the checksum is F2. Other cases build on this
// record: it fills an EPROM of 4 bytes exactly, and a second record touching addresses 0 to 3
// overlaps it.
const std::string kFour = ":0400000001020304F2\n";  // 01 02 03 04 at 0

// Types 00 to 05 all occur. The two address records differ in scale: linear 0001 puts offset 0005
// at 10005, while segment 0010 counts 16 bytes a unit and puts offset 0003 at 100 + 3 = 103. The
// EPROM sizes 0x10010 and 0x110 are chosen to hold those addresses.
TEST(ReadIntelHex, AcceptsEveryRecordType) {
  const ReadCase kCases[] = {
      {"one data record, the rest erased", kFour + kEnd, 8, {{0, "\x01\x02\x03\x04"}}},
      {"the data fills the EPROM to its last byte", kFour + kEnd, 4, {{0, "\x01\x02\x03\x04"}}},
      {"lower-case digits", ":04000200a0b0c0d01a\n" + kEnd, 8, {{2, "\xA0\xB0\xC0\xD0"}}},
      {"CR LF line ends", ":0400000001020304F2\r\n:00000001FF\r\n", 4, {{0, "\x01\x02\x03\x04"}}},
      {"no line end after the end record", kFour + ":00000001FF", 4, {{0, "\x01\x02\x03\x04"}}},
      {"empty lines are skipped",
       "\n" + kFour + "\r\n\n" + kEnd + "\n",
       4,
       {{0, "\x01\x02\x03\x04"}}},
      {"a data record without data", ":0000000000\n" + kEnd, 2, {}},
      {"a DOS end-of-file mark after the end", kFour + kEnd + "\x1A", 4, {{0, "\x01\x02\x03\x04"}}},
      {"a DOS end-of-file mark on the end record's line",
       kFour + ":00000001FF\x1A",
       4,
       {{0, "\x01\x02\x03\x04"}}},
      {"blank lines and a DOS end-of-file mark after the end",
       kFour + kEnd + " \t\r\n\n\x1A\r\n",
       4,
       {{0, "\x01\x02\x03\x04"}}},
      {"an extended linear address moves the data up by 64 KiB",
       ":020000040001F9\n:0100050042B8\n" + kEnd,
       0x10010,
       {{0x10005, "\x42"}}},
      {"a later linear address replaces the earlier",
       ":020000040001F9\n:020000040000FA\n:0100050042B8\n" + kEnd,
       8,
       {{5, "\x42"}}},
      {"an extended segment address moves the data by 16 bytes a unit",
       ":020000020010EC\n:01000300AA52\n" + kEnd,
       0x110,
       {{0x103, "\xAA"}}},
      {"start addresses are ignored",
       ":0400000300001234B3\n" + kFour + ":0400000500001234B1\n" + kEnd,
       4,
       {{0, "\x01\x02\x03\x04"}}},
      {"records in any address order",
       ":01000300AA52\n:03000000010203F7\n" + kEnd,
       4,
       {{0, "\x01\x02\x03\xAA"}}},
  };
  for (const ReadCase& c : kCases) {
    // The cases share one call, so only this name tells which of them failed.
    SCOPED_TRACE(c.name);
    test::ExpectRead(c, ReadIntelHex(c.text, c.epromSize));
  }
}

// Lines count from 1 and empty lines count too. A missing end is reported on the line after the
// last line end: 1 for an empty file, 2 after one record, 4 when two empty lines follow it. The
// length is judged before the checksum: a surplus byte gives kTooLong, though the byte then
// standing last is no valid checksum. Reading stops at the first faulty line, whatever follows.
TEST(ReadIntelHex, RefusesAFileWithAFaultAndNamesItsLine) {
  const ReadCase kCases[] = {
      {"wrong checksum", ":0400000001020304F3\n" + kEnd, 8, {}, FormatError{1, F::kBadChecksum}},
      {"wrong checksum on a later line, counting CR LF lines",
       "\r\n" + kFour + ":0100030055A8\r\n" + kEnd,
       8,
       {},
       FormatError{3, F::kBadChecksum}},
      {"a letter that is no hex digit",
       ":04000000010203G4F2\n" + kEnd,
       8,
       {},
       FormatError{1, F::kBadCharacter}},
      {"no colon", "0400000001020304F2\n" + kEnd, 8, {}, FormatError{1, F::kBadCharacter}},
      {"a blank after the colon",
       ": 0400000001020304F2\n" + kEnd,
       8,
       {},
       FormatError{1, F::kBadCharacter}},
      {"a blank at the line end",
       kFour + ":00000001FF \n",
       8,
       {},
       FormatError{2, F::kBadCharacter}},
      {"a CR inside a line",
       ":04000000\r01020304F2\n" + kEnd,
       8,
       {},
       FormatError{1, F::kBadCharacter}},
      {"two DOS end-of-file marks", kFour + kEnd + "\x1A\x1A", 8, {}, FormatError{3, F::kAfterEnd}},
      {"a DOS end-of-file mark before the end",
       kFour + "\x1A\n" + kEnd,
       8,
       {},
       FormatError{2, F::kBadCharacter}},
      {"the checksum is missing",
       ":0400000001020304\n" + kEnd,
       8,
       {},
       FormatError{1, F::kTruncated}},
      {"a colon alone", ":\n" + kEnd, 8, {}, FormatError{1, F::kTruncated}},
      {"one digit", ":0\n" + kEnd, 8, {}, FormatError{1, F::kTruncated}},
      {"fewer digits than a record has", ":000000\n" + kEnd, 8, {}, FormatError{1, F::kTruncated}},
      {"a byte more than the length says",
       ":0400000001020304F200\n" + kEnd,
       8,
       {},
       FormatError{1, F::kTooLong}},
      {"a digit more than the length says",
       ":0400000001020304F20\n" + kEnd,
       8,
       {},
       FormatError{1, F::kTooLong}},
      {"record type 06", ":00000006FA\n" + kEnd, 8, {}, FormatError{1, F::kUnknownType}},
      {"an end record with data", ":01000001AA54\n", 8, {}, FormatError{1, F::kBadLength}},
      {"a linear address of one byte",
       ":0100000401FA\n" + kEnd,
       8,
       {},
       FormatError{1, F::kBadLength}},
      {"data past the end of the EPROM",
       ":050000000102030405EC\n" + kEnd,
       4,
       {},
       FormatError{1, F::kBeyondEprom}},
      {"data past the EPROM through a linear address",
       ":020000040001F9\n:0100000042BD\n" + kEnd,
       8,
       {},
       FormatError{2, F::kBeyondEprom}},
      {"a byte given twice", kFour + ":0100030055A7\n" + kEnd, 8, {}, FormatError{2, F::kOverlap}},
      {"no end record", kFour, 8, {}, FormatError{2, F::kMissingEnd}},
      {"no end record, empty lines at the end",
       kFour + "\n\n",
       8,
       {},
       FormatError{4, F::kMissingEnd}},
      {"an empty file", "", 8, {}, FormatError{1, F::kMissingEnd}},
      {"a record after the end record", kEnd + kFour, 8, {}, FormatError{2, F::kAfterEnd}},
      {"the first of two faults",
       kFour + ":0400000001020304F3\n:050000000102030405EC\n",
       4,
       {},
       FormatError{2, F::kBadChecksum}},
  };
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    test::ExpectRead(c, ReadIntelHex(c.text, c.epromSize));
  }
}

// Twenty bytes split into a record of 16 at 0000 and one of 4 at 0010. The second sums to 04 + 10
// + 10 + 11 + 12 + 13 = 5A, which gives checksum A6.
TEST(WriteIntelHex, SixteenBytesARecordThenTheEnd) {
  std::string bytes;
  for (int b = 0; b < 20; ++b) bytes += static_cast<char>(b);
  EXPECT_EQ(WriteIntelHex(bytes),
            ":10000000000102030405060708090A0B0C0D0E0F78\n"
            ":0400100010111213A6\n"
            ":00000001FF\n");
  // No bytes give no data record, but the end record must still be there, or the reader would call
  // the file cut short.
  EXPECT_EQ(WriteIntelHex(""), ":00000001FF\n");
}

// A record's own address has 16 bits, so 0x10010 bytes need an upper half for the last 16. While
// the upper half is 0 no address record is written.
TEST(WriteIntelHex, ALinearAddressRecordOnlyPast64KiB) {
  const std::string bytes(0x10010, '\x5A');
  const std::string text = WriteIntelHex(bytes);
  std::vector<std::string> lines;
  // The split relies on a line feed after each record, the last one included: `end + 1` is the
  // start of the next line.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // 4096 records below 64 KiB, the address record, one record, the end.
  ASSERT_EQ(lines.size(), 4096U + 3);
  // The ASSERT on the count ends the test first if lines are missing, so the fixed indexes below
  // stay in range.
  EXPECT_EQ(lines[0].substr(0, 9), ":10000000");
  // Record 4095 starts at 4095 * 16 = FFF0 and ends on the last byte of the first 64 KiB. After
  // the address record the offsets start again at 0000.
  EXPECT_EQ(lines[4095].substr(0, 9), ":10FFF000");
  EXPECT_EQ(lines[4096], ":020000040001F9");
  EXPECT_EQ(lines[4097].substr(0, 9), ":10000000");
  EXPECT_EQ(lines[4098], ":00000001FF");
}

// The sizes cover plain EPROM images, one that needs a linear address record, and one shorter than
// a single record.
TEST(WriteIntelHex, ReadsBackAsTheSameBytes) {
  for (const std::size_t size : {std::size_t{8192}, std::size_t{16384}, std::size_t{32768},
                                 std::size_t{0x10010}, std::size_t{5}}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // The at / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is
    // 1792 + 1, which is 1 in its low byte. A block put at the wrong address would therefore show.
    for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<char>(at * 7 + at / 251);
    const ReadResult back = ReadIntelHex(WriteIntelHex(bytes), size);
    // The result is a variant holding an image or an error; std::get would throw on the wrong one,
    // so the alternative is asserted first.
    ASSERT_TRUE(std::holds_alternative<EpromImage>(back));
    EXPECT_EQ(std::get<EpromImage>(back).bytes, bytes);
  }
}

// A CPU-linked file: its address `base` is the EPROM's first byte; data
// outside the window is refused with where all the file's data lie.
TEST(ReadIntelHex, TheEpromIsAWindowAtTheBase) {
  const std::string at8000 = ":048000000102030472\n";  // 01 02 03 04 at 8000
  const std::string atFFFC = ":04FFFC0001020304F7\n";  // 01 02 03 04 at FFFC
  // Size and base are both 0x8000, so the window is 8000 to FFFF and the two records touch its
  // first and last bytes.
  const ReadResult moved = ReadIntelHex(at8000 + atFFFC + kEnd, 0x8000, 0x8000);
  ASSERT_TRUE(std::holds_alternative<EpromImage>(moved));
  const EpromImage& image = std::get<EpromImage>(moved);
  EXPECT_EQ(image.bytes.substr(0, 4), "\x01\x02\x03\x04");
  // FFFC - 8000 = 7FFC: the image is indexed from the base, not by the file's addresses.
  EXPECT_EQ(image.bytes.substr(0x7FFC), "\x01\x02\x03\x04");
  // The span keeps the file's own addresses, and its end is the last byte used, not one past it.
  EXPECT_EQ(image.data, (AddressSpan{0x8000, 0xFFFF}));

  struct Case {
    const char* name;
    std::string text;
    std::uint64_t base;
    FormatError error;
  };
  const Case kCases[] = {
      {"linked high, read at 0",
       at8000 + atFFFC + kEnd,
       0,
       {1, F::kBeyondEprom, {{0x8000, 0xFFFF}}}},
      {"below the base", kFour + at8000 + kEnd, 0x8000, {1, F::kBeyondEprom, {{0, 0x8003}}}},
      {"past the window's end",
       at8000 + atFFFC + kEnd,
       0x7FFC,
       {2, F::kBeyondEprom, {{0x8000, 0xFFFF}}}},
      // The search for the span stops at the next fault, which it does not hide.
      {"a fault after the data outside",
       at8000 + ":0400000001020304F3\n" + atFFFC + kEnd,
       0,
       {1, F::kBeyondEprom, {{0x8000, 0x8003}}}},
      {"no end record after the data outside", at8000, 0, {1, F::kBeyondEprom, {{0x8000, 0x8003}}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ReadResult read = ReadIntelHex(c.text, 0x4000, c.base);
    ASSERT_TRUE(std::holds_alternative<FormatError>(read));
    EXPECT_EQ(std::get<FormatError>(read), c.error);
  }
}

// Checks the wording Describe gives for the error, which the tables compare only by its line and
// kind.
TEST(ReadIntelHex, NoEndOfFileRecordSaysTheFileIsCut) {
  const ReadResult read = ReadIntelHex(kFour, 8);
  ASSERT_TRUE(std::holds_alternative<FormatError>(read));
  EXPECT_EQ(Describe(std::get<FormatError>(read)),
            "no end-of-file record (:00000001FF): the file is cut short");
}

TEST(WriteIntelHex, FromABaseWithLinearAddressesAndNoRecordAcrossASegment) {
  // 04 0002: 02 + 04 + 00 + 02 = 08, checksum F8.
  EXPECT_EQ(WriteIntelHex("\x01\x02", 0x8000), ":0280000001027B\n" + kEnd);
  // Sixteen bytes from 1FFF8 straddle a 64 KiB boundary: eight go up to 1FFFF and eight start at
  // 20000. One record of 16 would run past offset FFFF, so the writer must cut it there and give
  // the new upper half, 0002, before going on.
  const std::string bytes(16, '\x55');
  const std::string text = WriteIntelHex(bytes, 0x1FFF8);
  // An upper half that is not 0 at the start needs its address record before the first data.
  EXPECT_EQ(text.substr(0, 16), ":020000040001F9\n");
  EXPECT_NE(text.find("\n:08FFF800"), std::string::npos) << text;
  EXPECT_NE(text.find("\n:020000040002F8\n:08000000"), std::string::npos) << text;
  // The reader needs the same base as the writer; with base 0 these addresses would lie far
  // outside a 16-byte EPROM.
  const ReadResult back = ReadIntelHex(text, 16, 0x1FFF8);
  ASSERT_TRUE(std::holds_alternative<EpromImage>(back));
  EXPECT_EQ(std::get<EpromImage>(back).bytes, bytes);
}

}  // namespace
}  // namespace zev
