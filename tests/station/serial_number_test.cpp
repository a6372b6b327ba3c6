/*
 * Checks the serial number encoders from tables of worked cases: a number, an encoding and a byte
 * length go in, and the exact bytes or a refusal must come out. LargestSerial is held to the same
 * boundaries, so that it and EncodeSerial agree on what fits. The names are taken there and back,
 * and PatchSerial is tried on a small image of its own.
 */
#include "station/serial_number.h"

#include <gtest/gtest.h>

#include <limits>

namespace zev::station {
namespace {

constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

TEST(SerialNumber, EncodesEachWayZeroPadded) {
  struct Case {
    std::uint64_t number;
    SerialEncoding encoding;
    std::size_t length;
    std::optional<std::string> bytes;  // none: refused
  };
  using std::string_literals::operator""s;
  // The s suffix makes each literal a std::string that keeps its zero bytes. As a plain C string,
  // "\x00\x00\x03\xE8" would end at its first byte and the case would expect nothing.
  const Case cases[] = {
      // 1000 is 0x03E8.
      {1000, SerialEncoding::kLittleEndian, 4, "\xE8\x03\x00\x00"s},
      {1000, SerialEncoding::kBigEndian, 4, "\x00\x00\x03\xE8"s},
      {1000, SerialEncoding::kBcd, 4, "\x00\x00\x10\x00"s},
      {1234, SerialEncoding::kBcd, 3, "\x00\x12\x34"s},
      {1000, SerialEncoding::kAscii, 6, "001000"s},
      {1000, SerialEncoding::kHex, 6, "0003E8"s},
      {0, SerialEncoding::kHex, 2, "00"s},
      {0, SerialEncoding::kBcd, 1, "\x00"s},
      // The last number each length holds, and the first it does not.
      {65535, SerialEncoding::kLittleEndian, 2, "\xFF\xFF"s},
      {65536, SerialEncoding::kLittleEndian, 2, std::nullopt},
      {255, SerialEncoding::kBigEndian, 1, "\xFF"s},
      {256, SerialEncoding::kBigEndian, 1, std::nullopt},
      {9999, SerialEncoding::kBcd, 2, "\x99\x99"s},
      {10000, SerialEncoding::kBcd, 2, std::nullopt},
      {999, SerialEncoding::kAscii, 3, "999"s},
      {1000, SerialEncoding::kAscii, 3, std::nullopt},
      {255, SerialEncoding::kHex, 2, "FF"s},
      {256, SerialEncoding::kHex, 2, std::nullopt},
      {kMost, SerialEncoding::kBigEndian, 8, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s},
      {kMost, SerialEncoding::kBigEndian, 9, "\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " " + std::string(SerialEncodingName(c.encoding)) +
                 " in " + std::to_string(c.length));
    // Both sides may be empty, so a refusal is compared like a result: 256 in one big-endian byte
    // must equal std::nullopt, not a cut-off 0x00.
    EXPECT_EQ(EncodeSerial(c.number, c.encoding, c.length), c.bytes);
  }
}

TEST(SerialNumber, LargestThatFits) {
  struct Case {
    SerialEncoding encoding;
    std::size_t length;
    std::uint64_t largest;
  };
  // Binary lengths hold 256^n - 1, so three bytes give 16777215; BCD packs two digits a byte, so
  // two bytes give 9999. Nineteen ASCII digits still stay below 2^64 - 1, which is
  // 18446744073709551615, while twenty could pass it.
  const Case cases[] = {
      {SerialEncoding::kLittleEndian, 2, 65535},
      {SerialEncoding::kBigEndian, 3, 16777215},
      {SerialEncoding::kBcd, 2, 9999},
      {SerialEncoding::kAscii, 3, 999},
      {SerialEncoding::kHex, 2, 255},
      {SerialEncoding::kBigEndian, 8, kMost},
      // Lengths that hold more than 64 bits are held at 2^64 - 1.
      {SerialEncoding::kLittleEndian, 9, kMost},
      {SerialEncoding::kAscii, 20, kMost},
      {SerialEncoding::kAscii, 19, 9999999999999999999u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SerialEncodingName(c.encoding)) + " " + std::to_string(c.length));
    EXPECT_EQ(LargestSerial(c.encoding, c.length), c.largest);
  }
}

TEST(SerialNumber, NamesEachEncoding) {
  for (const std::string_view name : {"le", "be", "bcd", "ascii", "hex"}) {
    SCOPED_TRACE(name);
    const auto encoding = SerialEncodingNamed(name);
    // An assertion rather than an expectation, because the next line dereferences the result.
    ASSERT_TRUE(encoding);
    EXPECT_EQ(SerialEncodingName(*encoding), name);
  }
  EXPECT_FALSE(SerialEncodingNamed("BCD"));
  EXPECT_FALSE(SerialEncodingNamed(""));
}

TEST(SerialNumber, PatchesACopy) {
  const std::string image = "\xFF\xFF\xFF\xFF\xFF\xFF";
  // The literal is split because a hex escape takes in every hex digit after it: "\xFF12" would be
  // read as one escape. The same holds for "AB" below.
  EXPECT_EQ(PatchSerial(image, 2, "12"),
            "\xFF\xFF"
            "12\xFF\xFF");
  EXPECT_EQ(PatchSerial(image, 4, "AB"),
            "\xFF\xFF\xFF\xFF"
            "AB");
  EXPECT_EQ(image, "\xFF\xFF\xFF\xFF\xFF\xFF");
}

}  // namespace
}  // namespace zev::station
