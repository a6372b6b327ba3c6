/*
 * Checks the line of JSON that zevctl writes as the record of one command, built from facts about
 * the run and from its outcome. One test compares a filled record character by character, then
 * parses a nearly empty one to see which fields become null. The other feeds in bytes that are not
 * valid text and requires JSON that still parses.
 */
#include "zevctl/record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zevctl/command_line.h"

namespace zev::ctl {
namespace {

TEST(RecordLine, EveryFieldInItsOrderAndNullWhereUnknown) {
  Outcome outcome;
  outcome.portDevice = "/dev/ttyUSB0";
  outcome.portById = "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0";
  outcome.identity = "ZEV131 V2.00";
  outcome.checksum = "80AC";
  outcome.fileName = "/bench/A.JED";
  outcome.fileSize = 20711;
  outcome.fileSha256 = "00ff";
  outcome.imageSize = 4392;
  // The two numbers are the one the file states and the one computed, both kept as text; the
  // record writes them as strings, unlike file_size.
  outcome.jedecChecks =
      std::vector<JedecCheck>{{JedecCheckKind::kFuseCount, "15552", "15552", true}};
  outcome.result = "verification_mismatch";
  outcome.detail = "cell 3 is 1, expected 2";
  outcome.position = Position{"cell", 3, 4392};
  const std::string line = RecordLine(
      {"2026-12-24T16:30:52Z", "2", "job run", 1.5, "bench4", "marie", "controller-v3", 1002},
      outcome);
  // A record is one line, and the line break is not part of what RecordLine returns.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // Compared as raw text, since parsing would lose the order of the fields. Only the version is
  // spliced in, so a new release does not break the test.
  EXPECT_EQ(line, "{\"record_version\":2,\"time\":\"2026-12-24T16:30:52Z\",\"version\":\"" +
                      std::string(kVersion) +
                      "\",\"host\":\"bench4\",\"operator\":\"marie\",\"port\":\"2\","
                      "\"port_device\":\"/dev/ttyUSB0\","
                      "\"port_by_id\":\"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\","
                      "\"board\":\"ZEV131 V2.00\",\"command\":\"job run\",\"eprom_type\":null,"
                      "\"file\":\"/bench/A.JED\",\"file_size\":20711,\"sha256\":\"00ff\","
                      "\"image_size\":4392,\"output\":null,\"output_sha256\":null,"
                      "\"checksum\":\"80AC\","
                      "\"jedec_checks\":[{\"check\":\"fuse count\",\"passed\":true,\"file_says\":"
                      "\"15552\",\"computed\":\"15552\"}],\"result\":\"verification_mismatch\","
                      "\"detail\":\"cell 3 is 1, expected 2\","
                      "\"position\":{\"unit\":\"cell\",\"at\":3,\"total\":4392},\"duration_s\":1.5,"
                      "\"job\":\"controller-v3\",\"serial\":1002}");

  // Host and operator are empty strings here, the port is nullopt, and job and serial are left
  // out: each of these has to end up as null.
  const nlohmann::json bare =
      nlohmann::json::parse(RecordLine({"t", std::nullopt, "check", 0, "", ""}, {}));
  for (const char* field :
       {"host", "operator", "port", "port_device", "port_by_id", "board", "eprom_type", "file",
        "file_size", "sha256", "image_size", "output", "output_sha256", "checksum", "jedec_checks",
        "position", "job", "serial"}) {
    // The const operator[] needs the key to be present, so a field with no value may not be
    // dropped from the record.
    EXPECT_TRUE(bare[field].is_null()) << field;
  }
  EXPECT_EQ(bare["record_version"], 2);
  EXPECT_EQ(bare["result"], "ok");
}

// The board's bytes escaped as a terminal shows them; a file name that is
// no UTF-8 still makes valid JSON.
TEST(RecordLine, BytesThatAreNoTextStillMakeAValidLine) {
  Outcome outcome;
  // The explicit length covers "ZEV", three bytes that are not printable ASCII, and "]0;": nine in
  // all.
  outcome.identity = std::string("ZEV\x81\xFF\x1b]0;", 9);
  // 0xC3 opens a two-byte UTF-8 sequence, but "(" cannot continue it, so the name is invalid from
  // its first byte.
  outcome.fileName = std::string("\xC3(.BIN", 6);
  const std::string line = RecordLine({"t", "COM2", "identify", 0, "", ""}, outcome);
  // The parser throws on malformed UTF-8, so getting past this line is the check on the file name.
  const nlohmann::json record = nlohmann::json::parse(line);
  // The doubled backslashes stand for single ones in the parsed value: the escape byte has become
  // the four characters \x1B, with upper-case digits.
  EXPECT_EQ(record["board"], "ZEV\\x81\\xFF\\x1B]0;");
}

}  // namespace
}  // namespace zev::ctl
