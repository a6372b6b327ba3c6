/*
 * Checks the digests of Sha256Hex, 64 small hex digits each, against known values.
 */
#include "formats/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace zev {
namespace {

// Padding adds one marker byte and an eight-byte length and must end on a 64-byte block. 55 bytes
// just fit, as 55 + 1 + 8 = 64. At 56 the length no longer fits and a second block is needed; at
// 64 the padding has a block to itself, as it has after the million letters, which fill 15625
// blocks.
TEST(Sha256, TheStandardsExamplesAndThePaddingBoundaries) {
  struct Case {
    const char* name;
    std::string message;
    const char* digest;
  };
  // The first four from the examples of the Secure Hash Standard; the lengths
  // around a block's padding room (55, 56, 63 and 64 bytes) from coreutils'
  // sha256sum.
  const Case kCases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"55 bytes", std::string(55, 'a'),
       "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {"56 bytes", std::string(56, 'a'),
       "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {"63 bytes", std::string(63, 'a'),
       "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {"64 bytes", std::string(64, 'a'),
       "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Sha256Hex(c.message), c.digest);
  }
}

}  // namespace
}  // namespace zev
