/*
 * Looks up EPROM types by their selection character and checks size and block counts, with unknown
 * characters giving a null pointer.
 */
#include "device/eprom_types.h"

#include <gtest/gtest.h>

#include <string>

namespace zev {
namespace {

TEST(FindEpromType, KnowsTheThreeTypesOnly) {
  struct Case {
    char character;
    const char* name;  // nullptr: unknown
    std::size_t size;
    int programBlocks;  // of 64 bytes
    int readBlocks;     // of 256 bytes
  };
  // The counts follow from the size: 8192 bytes are 128 blocks of 64 to program and 32 blocks of
  // 256 to read. The neighbours '0' and '4' guard both ends of the range.
  const Case kCases[] = {
      {'1', "27C64", 8192, 128, 32},    {'2', "27C128", 16384, 256, 64},
      {'3', "27C256", 32768, 512, 128}, {'0', nullptr, 0, 0, 0},
      {'4', nullptr, 0, 0, 0},          {'X', nullptr, 0, 0, 0},
      {'\0', nullptr, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("type character '") + c.character + "'");
    const EpromType* type = FindEpromType(c.character);
    if (c.name == nullptr) {
      EXPECT_EQ(type, nullptr);
      continue;
    }
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name, c.name);
    EXPECT_EQ(type->size, c.size);
    EXPECT_EQ(type->ProgramBlocks(), c.programBlocks);
    EXPECT_EQ(type->ReadBlocks(), c.readBlocks);
  }
  EXPECT_EQ(kLargestEpromSize, 32768u);
}

}  // namespace
}  // namespace zev
