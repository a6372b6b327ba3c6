#include "zevctl/record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zevctl/command_line.h"

namespace zev::ctl {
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
  };
  for (const Case& c : kCases) EXPECT_EQ(Rfc3339(c.seconds), c.text);
}

TEST(RecordLine, EveryFieldInItsOrderAndNullWhereUnknown) {
  Outcome outcome;
  outcome.identity = "ZEV131 V2.00";
  outcome.checksum = "80AC";
  outcome.fileName = "A.JED";
  outcome.fileSha256 = "00ff";
  outcome.imageSize = 8192;
  outcome.jedecChecks =
      std::vector<JedecCheck>{{JedecCheckKind::kFuseCount, "15552", "15552", true}};
  outcome.result = "verification_mismatch";
  outcome.detail = "cell 3 is 1, expected 2";
  const std::string line =
      RecordLine({"2026-12-24T16:30:52Z", "COM2", "program mach", 1.5}, outcome);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line,
            "{\"time\":\"2026-12-24T16:30:52Z\",\"version\":\"" + std::string(kVersion) +
                "\",\"port\":\"COM2\",\"board\":\"ZEV131 V2.00\",\"command\":\"program mach\","
                "\"file\":\"A.JED\",\"sha256\":\"00ff\",\"image_size\":8192,\"checksum\":\"80AC\","
                "\"jedec_checks\":[{\"check\":\"fuse count\",\"passed\":true,\"file_says\":"
                "\"15552\",\"computed\":\"15552\"}],\"result\":\"verification_mismatch\","
                "\"detail\":\"cell 3 is 1, expected 2\",\"duration_s\":1.5}");

  const nlohmann::json bare =
      nlohmann::json::parse(RecordLine({"t", std::nullopt, "check", 0}, {}));
  for (const char* field :
       {"port", "board", "file", "sha256", "image_size", "checksum", "jedec_checks"}) {
    EXPECT_TRUE(bare[field].is_null()) << field;
  }
  EXPECT_EQ(bare["result"], "ok");
}

TEST(RecordLine, BytesThatAreNoTextStillMakeAValidLine) {
  Outcome outcome;
  outcome.identity = std::string("ZEV\x81\xFF", 5);
  outcome.fileName = std::string("\xC3(.BIN", 6);
  const std::string line = RecordLine({"t", "COM2", "identify", 0}, outcome);
  const nlohmann::json record = nlohmann::json::parse(line);
  EXPECT_EQ(record["board"], "ZEV??");
}

}  // namespace
}  // namespace zev::ctl
