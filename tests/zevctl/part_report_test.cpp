/*
 * Checks the reports on programmed parts: a summary of counts and yields, and a history as text,
 * JSON or CSV. StatsText turns one PartStats into tables at once, while HistoryPrinter takes rows
 * one by one and passes finished text to a callback a chunk at a time, so Finish must follow the
 * last Add to bring out the remainder. The history tests share the rows of ThreeParts, and Writes
 * and Printed run the printer and collect its output. The same awkward values thus go through the
 * three formats, which treat control characters, missing values and long names differently.
 */
#include "zevctl/part_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/text_lines.h"

namespace zev::ctl {
namespace {

using station::PartCounts;
using station::PartRow;
using station::PartStats;

using test::Lines;

TEST(StatsText, TotalsFailuresBoardsAndHours) {
  PartStats stats;
  // The counts are good, failed, in progress. Yield is good over finished parts, so those in
  // progress stay out: 3 / (3 + 3) = 50.0% here, and 1 / (1 + 2) = 33.3% for the 17:00 hour.
  stats.total = {3, 3, 2};
  stats.failedByResult = {{"not_blank", 1}, {"verification_mismatch", 2}};
  // Both groupings add up to the same 8 parts: 4 + 4 by board, 1 + 2 + 5 by hour.
  stats.byBoard = {{"/dev/ttyUSB0", {3, 0, 1}}, {"/dev/ttyUSB1", {0, 3, 1}}};
  stats.byHour = {
      {"", {1, 0, 0}}, {"2026-12-24T16:00:00Z", {1, 1, 0}}, {"2026-12-24T17:00:00Z", {1, 2, 2}}};
  // The commonest failure first; the unreadable starts after the hours.
  EXPECT_EQ(StatsText(stats),
            "8 parts: 3 good, 3 failed, 2 in progress, yield 50.0%\n"
            "\n"
            "failed by result       parts\n"
            "verification_mismatch      2\n"
            "not_blank                  1\n"
            "\n"
            "board         parts  good  failed  in progress   yield\n"
            "/dev/ttyUSB0      4     3       0            1  100.0%\n"
            "/dev/ttyUSB1      4     0       3            1    0.0%\n"
            "\n"
            "hour (UTC)        parts  good  failed  in progress   yield\n"
            "2026-12-24 16:00      2     1       1            0   50.0%\n"
            "2026-12-24 17:00      5     1       2            2   33.3%\n"
            "unknown               1     1       0            0  100.0%\n");
}

TEST(StatsText, ALongPortHasALineOfItsOwnAndNoneGoesPast80Columns) {
  // 53 characters, more than the 39 left beside the counts, so the name is printed whole on its
  // own line and its counts follow under a blank name.
  const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0";
  PartStats stats;
  stats.total = {0, 0, 1};
  // The second board has an escape sequence in its name and no parts. Its width counts after
  // escaping: 10 characters and 29 spaces make 39. With nothing finished there is no yield to
  // divide, so a dash is shown.
  stats.byBoard = {{byId, {0, 0, 1}}, {"COM\x1b[2J", {0, 0, 0}}};
  stats.byHour = {{"2026-12-24T16:00:00Z", {0, 0, 1}}};
  // The counts take 4 + 5 + 6 + 11 + 5 columns and 5 gaps of 2: 41; 39 are
  // left for the names. "/" sorts before "C".
  const std::string numbers = "  parts  good  failed  in progress  yield";
  EXPECT_EQ(
      StatsText(stats),
      "1 part: 0 good, 0 failed, 1 in progress, yield -\n"
      "\n" +
          ("board" + std::string(34, ' ') + numbers + "\n") + (byId + "\n") +
          (std::string(39, ' ') + "      1     0       0            1      -\n") +
          ("COM\\x1B[2J" + std::string(29, ' ') + "      0     0       0            0      -\n") +
          "\n"
          "hour (UTC)        parts  good  failed  in progress  yield\n"
          "2026-12-24 16:00      1     0       0            1      -\n");
  for (const std::string& line : Lines(StatsText(stats))) {
    // The long name's own line is exempt: a port is not shortened in these tables, so it may be
    // wider than 80 by itself.
    if (line != byId) {
      EXPECT_LE(line.size(), 80u) << line;
    }
  }
}

// A total of zero gives this one line, without empty tables.
TEST(StatsText, NoParts) { EXPECT_EQ(StatsText(PartStats{}), "no parts\n"); }

// Newest first, as the store gives them: a failure, a good part, and a
// part cut off whose port and operator no board or clerk should have given.
std::vector<PartRow> ThreeParts() {
  // The fullest row. portById stays unset, so that one absent value among present ones is seen as
  // null in JSON and as an empty field in CSV.
  PartRow failed;
  failed.id = 3;
  failed.run = 2;
  failed.job = "controller-v3";
  failed.jobSha256 = "7d1a";
  failed.imageSha256 = "9f2c";
  failed.serial = 1002;
  failed.port = "/dev/ttyUSB1";
  failed.started = "2026-12-24T16:31:10Z";
  failed.ended = "2026-12-24T16:31:40Z";
  failed.operatorName = "marie";
  failed.host = "bench-2";
  failed.end.portDevice = "/dev/ttyUSB1";
  // The line break would split a CSV row, so CSV must write it as codes, while JSON gives it back
  // unchanged.
  failed.end.board = "ZEV131\r\nV2.00";
  failed.end.epromType = "27C256";
  failed.end.result = "verification_mismatch";
  failed.end.detail = "byte 0x7FF0 is 00, expected 10";
  failed.end.positionUnit = "byte";
  // 32752 is 0x7FF0, the byte named in the detail.
  failed.end.positionAt = 32752;
  failed.end.positionTotal = 32768;
  failed.end.imageChecksum = "80AC";
  // Reads the optional set above, so it has to come after that assignment.
  failed.end.ended = *failed.ended;
  // Valid JSON, which the JSON history embeds as an object and not as a quoted string.
  failed.end.record = R"({"result":"verification_mismatch"})";

  // A good part with neither detail, position nor record, to show how each of these looks when
  // empty.
  PartRow good;
  good.id = 2;
  good.run = 2;
  good.job = "controller-v3";
  good.serial = 1001;
  good.port = "/dev/ttyUSB0";
  good.started = "2026-12-24T16:30:52Z";
  good.ended = "2026-12-24T16:31:20Z";
  good.end.portDevice = "/dev/ttyUSB0";
  good.end.portById = "/dev/serial/by-id/usb-FTDI-if00";
  good.end.result = "ok";

  PartRow cut;
  cut.id = 1;
  cut.run = 1;
  cut.job = "controller-v3";
  // ESC and BEL test the escaping, the comma and the quotes test CSV's quoting. Escaped, the name
  // is 19 characters, which sets the port column in the text history.
  cut.port = "COM\x1b]0;x\x07,\"q\"";
  cut.started = "2026-12-24T16:30:00Z";
  cut.operatorName = "Zo\xc3\xa9";
  // No end: in progress, whether or not the row says so.
  cut.end.result = "";
  // Text that does not parse must not break the JSON line; it is kept there as a plain string.
  cut.end.record = "not json";
  return {failed, good, cut};
}

// The texts a printer wrote, one a write.
std::vector<std::string> Writes(HistoryFormat format, const std::vector<PartRow>& parts,
                                bool withJob = false) {
  std::vector<std::string> writes;
  // The callback copies the view into a string of its own, so the text need not outlive the call.
  // The vector is declared before the printer because the callback holds a reference to it.
  HistoryPrinter printer(format, withJob,
                         [&writes](std::string_view text) { writes.emplace_back(text); });
  for (const PartRow& part : parts) printer.Add(part);
  // Brings out the parts that did not fill a chunk. With three rows nothing would be written
  // without it.
  printer.Finish();
  return writes;
}

std::string Printed(HistoryFormat format, const std::vector<PartRow>& parts, bool withJob = false) {
  std::string text;
  for (const std::string& write : Writes(format, parts, withJob)) text += write;
  return text;
}

std::string HistoryText(const std::vector<PartRow>& parts, bool withJob = false) {
  return Printed(HistoryFormat::kText, parts, withJob);
}
std::string HistoryJson(const std::vector<PartRow>& parts) {
  return Printed(HistoryFormat::kJson, parts);
}
std::string HistoryCsv(const std::vector<PartRow>& parts) {
  return Printed(HistoryFormat::kCsv, parts);
}

TEST(HistoryText, OnePartALineAlignedAndCutAt80Columns) {
  // Start 20, serial 4, port 19 (the escaped one), each with a gap of 2: the
  // result begins in column 50 and 28 of its characters fit before the cut.
  EXPECT_EQ(HistoryText(ThreeParts()),
            "2026-12-24T16:31:10Z  1002  /dev/ttyUSB1         verification_mismatch: byte ...\n"
            "2026-12-24T16:30:52Z  1001  /dev/ttyUSB0         ok\n"
            "2026-12-24T16:30:00Z     -  COM\\x1B]0;x\\x07,\"q\"  in_progress\n");
}

TEST(HistoryText, ALongPortKeepsTheEndThatTellsAdaptersApart) {
  std::vector<PartRow> parts = ThreeParts();
  // Drops the cut-off part and keeps the failed and the good one.
  parts.resize(2);
  // Cut at the front, since adapters of one make differ near the end of the name: the 21
  // characters kept hold the serial number and the port.
  parts[0].port = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  // The port's column at its longest, 24: the mark and the name's last 21;
  // start 20, serial 4, port 24 and their gaps leave 26 for the result.
  EXPECT_EQ(HistoryText(parts),
            "2026-12-24T16:31:10Z  1002  ...T_A50285BI-if00-port0  verification_mismatch: ...\n"
            "2026-12-24T16:30:52Z  1001  /dev/ttyUSB0              ok\n");
}

TEST(HistoryText, TheJobWhenAsked) {
  std::vector<PartRow> parts = ThreeParts();
  // The third row has to go: its port of 19 characters would widen that column from 12 and leave
  // the result less room.
  parts.resize(2);
  // Unlike a port, a job is cut at its end: 13 characters and the mark fill the 16 columns.
  parts[1].job = "a-job-with-a-long-name";
  // Start 20, job 16 (cut), serial 4, port 12, their gaps: 60; the result
  // has 20 columns, its last 3 for the cut's mark.
  EXPECT_EQ(HistoryText(parts, true),
            "2026-12-24T16:31:10Z  controller-v3     1002  /dev/ttyUSB1  verification_mism...\n"
            "2026-12-24T16:30:52Z  a-job-with-a-...  1001  /dev/ttyUSB0  ok\n");
  // No parts give no text, and the callback is not called even with an empty string.
  EXPECT_EQ(HistoryText({}, true), "");
  EXPECT_EQ(Writes(HistoryFormat::kText, {}), std::vector<std::string>{});
}

TEST(HistoryPrinter, WritesAChunkOfPartsAtATimeEachFormat) {
  // Two chunks and one part: a part of the third whose port is longer.
  std::vector<PartRow> parts(2 * kHistoryChunk + 1, ThreeParts()[1]);
  parts.back().port = "/dev/ttyUSB10";
  const HistoryFormat kFormats[] = {HistoryFormat::kText, HistoryFormat::kJson,
                                    HistoryFormat::kCsv};
  for (const HistoryFormat format : kFormats) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::vector<std::string> writes = Writes(format, parts);
    // One write for each full chunk, and a third for the single part left, which Finish brings
    // out.
    ASSERT_EQ(writes.size(), 3u);
    // The CSV header goes with the first chunk.
    const std::size_t header = format == HistoryFormat::kCsv ? 1 : 0;
    EXPECT_EQ(Lines(writes[0]).size(), kHistoryChunk + header);
    EXPECT_EQ(Lines(writes[1]).size(), kHistoryChunk);
    EXPECT_EQ(Lines(writes[2]).size(), 1u);
    // Skips the CSV header by starting after the first line break, then compares as many
    // characters as the second chunk has. Equal text shows that the header is not repeated and
    // that the chunks are laid out alike.
    EXPECT_EQ(writes[0].substr(header == 0 ? 0 : writes[0].find('\n') + 1, writes[1].size()),
              writes[1]);
  }
  // A column widens where a later chunk needs it; the lines already written stay.
  const std::vector<std::string> text = Writes(HistoryFormat::kText, parts);
  // Widths are settled chunk by chunk: the second chunk keeps a 12-character port column though a
  // 13-character port is still to come.
  EXPECT_EQ(Lines(text[1]).back(), "2026-12-24T16:30:52Z  1001  /dev/ttyUSB0  ok");
  EXPECT_EQ(text[2], "2026-12-24T16:30:52Z  1001  /dev/ttyUSB10  ok\n");
}

TEST(HistoryJson, EveryFieldOfEachPartOnItsLine) {
  const std::vector<std::string> lines = Lines(HistoryJson(ThreeParts()));
  ASSERT_EQ(lines.size(), 3u);
  const auto failed = nlohmann::json::parse(lines[0]);
  // Both sides are parsed, so spacing and field order do not count here; order is checked on the
  // raw line further down.
  EXPECT_EQ(failed, nlohmann::json::parse(R"({
      "id": 3, "run": 2, "job": "controller-v3", "job_sha256": "7d1a", "image_sha256": "9f2c",
      "serial": 1002, "port": "/dev/ttyUSB1", "port_device": "/dev/ttyUSB1", "port_by_id": null,
      "board": "ZEV131\r\nV2.00", "eprom_type": "27C256", "result": "verification_mismatch",
      "detail": "byte 0x7FF0 is 00, expected 10",
      "position": {"unit": "byte", "at": 32752, "total": 32768},
      "image_checksum": "80AC", "started": "2026-12-24T16:31:10Z",
      "ended": "2026-12-24T16:31:40Z", "operator": "marie", "host": "bench-2",
      "record": {"result": "verification_mismatch"}})"));
  // The fields in that order.
  EXPECT_EQ(lines[0].substr(0, 17), R"({"id":3,"run":2,")");

  // An empty detail stays an empty string, whereas a missing position or record becomes null. A
  // reader must expect both forms.
  const auto good = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(good["port_by_id"], "/dev/serial/by-id/usb-FTDI-if00");
  EXPECT_EQ(good["detail"], "");
  EXPECT_TRUE(good["position"].is_null());
  EXPECT_TRUE(good["record"].is_null());

  // An absent serial or end time is null. The port comes back with its control characters intact,
  // because JSON has its own escapes for them. The row's empty result is reported as in_progress.
  const auto cut = nlohmann::json::parse(lines[2]);
  EXPECT_TRUE(cut["serial"].is_null());
  EXPECT_TRUE(cut["ended"].is_null());
  EXPECT_EQ(cut["port"], "COM\x1b]0;x\x07,\"q\"");
  EXPECT_EQ(cut["operator"], "Zo\xc3\xa9");
  EXPECT_EQ(cut["record"], "not json");
  EXPECT_EQ(cut["result"], "in_progress");
}

using test::CsvFields;

TEST(HistoryCsv, AHeaderThenEachPartOnOneLineQuotedWhereItMustBe) {
  const std::vector<std::string> lines = Lines(HistoryCsv(ThreeParts()));
  ASSERT_EQ(lines.size(), 4u);
  // The 21 columns split the position into three, put the two hashes last and leave out the
  // record, which the JSON has.
  EXPECT_EQ(lines[0],
            "id,run,job,serial,port,port_device,port_by_id,board,eprom_type,result,detail,"
            "position_unit,position_at,position_total,image_checksum,started,ended,operator,host,"
            "job_sha256,image_sha256");
  // CR and LF come out as \x0D\x0A, which keeps a part on one line and lets the test split the
  // output by lines.
  EXPECT_EQ(CsvFields(lines[1]), (std::vector<std::string>{"3",
                                                           "2",
                                                           "controller-v3",
                                                           "1002",
                                                           "/dev/ttyUSB1",
                                                           "/dev/ttyUSB1",
                                                           "",
                                                           "ZEV131\\x0D\\x0AV2.00",
                                                           "27C256",
                                                           "verification_mismatch",
                                                           "byte 0x7FF0 is 00, expected 10",
                                                           "byte",
                                                           "32752",
                                                           "32768",
                                                           "80AC",
                                                           "2026-12-24T16:31:10Z",
                                                           "2026-12-24T16:31:40Z",
                                                           "marie",
                                                           "bench-2",
                                                           "7d1a",
                                                           "9f2c"}));
  // What is absent is an empty field, with no word such as null. Bytes above 7E are written as
  // codes, so the operator's name differs from the JSON, which keeps its UTF-8.
  EXPECT_EQ(CsvFields(lines[3]), (std::vector<std::string>{"1",
                                                           "1",
                                                           "controller-v3",
                                                           "",
                                                           "COM\\x1B]0;x\\x07,\"q\"",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "in_progress",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "2026-12-24T16:30:00Z",
                                                           "",
                                                           "Zo\\xC3\\xA9",
                                                           "",
                                                           "",
                                                           ""}));
  // Quoted as the RFC writes it, and only where a comma or a quote is.
  EXPECT_NE(lines[3].find(R"(,"COM\x1B]0;x\x07,""q""",)"), std::string::npos);
  // The commas on both sides show that a plain port is not quoted.
  EXPECT_NE(lines[2].find(",/dev/ttyUSB0,"), std::string::npos);
  // Without parts CSV still writes its header, where the text history writes nothing.
  EXPECT_EQ(HistoryCsv({}), lines[0] + "\n");
}

}  // namespace
}  // namespace zev::ctl
