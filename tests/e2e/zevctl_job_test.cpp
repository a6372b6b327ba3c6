// zevctl job check as a line engineer runs it: a station's job file and its
// image in a directory, no board anywhere.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/zevctl_bench.h"

namespace zev::e2e {
namespace {

// The digest of "abc" (FIPS 180-2, appendix B.1).
const std::string kGoodJob =
    "job = \"controller-v3\"\n"
    "device = \"epr2\"\n"
    "image = \"fw.bin\"\n"
    "sha256 = \"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\"\n"
    "eprom = \"27C256\"\n"
    "steps = [\"blank\", \"program\", \"verify\"]\n"
    "count = 500\n"
    "[serial]\n"
    "address = 0x7FF0\n"
    "length = 4\n"
    "encoding = \"bcd\"\n"
    "first = 1000\n";

TEST(ZevctlJob, ChecksAGoodJobAndTellsEveryFaultOfABadOne) {
  TempDir work;
  work.Write("fw.bin", "abc");
  work.Write("good.toml", kGoodJob);
  const CtlResult good = RunZevctl(work.Path(), {"job", "check", "good.toml"});
  ASSERT_TRUE(Ended(good, 0));
  EXPECT_EQ(good.out,
            "job controller-v3\n"
            "device epr2, 27C256\n"
            "image fw.bin, sha256 ba7816bf8f01\n"
            "steps blank, program, verify\n"
            "count 500\n"
            "serial 1000 to 1499, 4 bytes bcd at 7FF0\n");
  EXPECT_EQ(good.err, "");

  std::string bad = kGoodJob;
  bad.replace(bad.find("steps"), 5, "setps");
  bad.replace(bad.find("count = 500"), 11, "count = 0");
  work.Write("bad.toml", bad);
  const CtlResult refused = RunZevctl(work.Path(), {"job", "check", "bad.toml"});
  ASSERT_TRUE(Ended(refused, 3));
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "bad.toml:6: unknown key 'setps'\n"
            "bad.toml: 'steps' is missing\n"
            "bad.toml:7: 'count' must be from 1 to 9223372036854775807, not 0\n");

  // The image changed after the job was written.
  work.Write("fw.bin", "abd");
  const CtlResult changed = RunZevctl(work.Path(), {"job", "check", "good.toml"});
  ASSERT_TRUE(Ended(changed, 3));
  EXPECT_EQ(changed.err,
            "good.toml: image fw.bin: its sha256 is "
            "a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9, not the job's\n");
}

}  // namespace
}  // namespace zev::e2e
