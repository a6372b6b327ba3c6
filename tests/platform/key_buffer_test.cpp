#include "platform/key_buffer.h"

#include <gtest/gtest.h>

namespace zev {
namespace {

// A key held down: the first 16 are kept in order, the rest dropped; taking
// one makes room for one more.
TEST(KeyBufferTest, KeepsSixteenKeysInOrderAndDropsTheRest) {
  KeyBuffer buffer;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer.Push(std::to_string(i)), i < 16) << i;
  EXPECT_EQ(buffer.Pop(), "0");
  EXPECT_TRUE(buffer.Push("late"));
  EXPECT_FALSE(buffer.Push("later"));
  for (int i = 1; i < 16; ++i) EXPECT_EQ(buffer.Pop(), std::to_string(i));
  EXPECT_EQ(buffer.Pop(), "late");
  EXPECT_TRUE(buffer.Empty());
  EXPECT_EQ(buffer.Pop(), std::nullopt);
}

}  // namespace
}  // namespace zev
