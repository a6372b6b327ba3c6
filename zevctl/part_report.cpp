/*
 * Formats recorded parts and their counts for a terminal or for another program. StatsText builds
 * its whole answer in one string, with Table laying out its rows. HistoryPrinter works in chunks:
 * Add turns a part into waiting cells or into finished JSON or CSV text, and Flush aligns the
 * cells, empties the buffers and hands the text to the caller's writer. Finish must follow the
 * last Add, or the parts of an unfilled chunk are never written.
 */
#include "zevctl/part_report.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

#include "zevctl/json_value.h"
#include "zevctl/outcome.h"

namespace zev::ctl {

namespace {

using station::PartCounts;
using station::PartRow;

constexpr std::size_t kColumns = 80;
constexpr std::string_view kGap = "  ";
constexpr std::string_view kCut = "...";

// Which part of a text that is too long stays.
enum class Keep { kStart, kEnd };

// The text cut to `width` columns, marked where it was cut.
std::string Fit(const std::string& text, std::size_t width, Keep keep = Keep::kStart) {
  if (text.size() <= width) return text;
  // No room for the mark and a character besides: the text is cut unmarked. This also keeps the
  // unsigned subtraction below from wrapping.
  if (width <= kCut.size()) return text.substr(0, width);
  const std::size_t kept = width - kCut.size();
  // With a width of 10, seven characters stay beside the three dots: abcdefghijklmn becomes
  // abcdefg... from its start, or ...hijklmn from its end.
  if (keep == Keep::kEnd) return std::string(kCut) + text.substr(text.size() - kept);
  return text.substr(0, kept) + std::string(kCut);
}

std::string Padded(const std::string& text, std::size_t width, bool right) {
  const std::string blanks(width > text.size() ? width - text.size() : 0, ' ');
  return right ? blanks + text : text + blanks;
}

using Cells = std::vector<std::string>;

// The first column to the left, the others to the right; a name too long
// for the columns the numbers leave goes on a line of its own, whole.
std::string Table(const Cells& header, const std::vector<Cells>& rows) {
  // The header needs at least one cell, and each row at least as many as the header, since cells
  // are read by index unchecked.
  std::vector<std::size_t> widths(header.size());
  for (std::size_t i = 0; i < header.size(); ++i) {
    widths[i] = header[i].size();
    for (const Cells& row : rows) widths[i] = std::max(widths[i], row[i].size());
  }
  // What the columns after the first take, gaps included. With CountHeader and no value wider than
  // its heading that is 5 + 4 + 6 + 11 + 5 and five gaps of 2, so 41, which leaves the names 39.
  std::size_t numbers = 0;
  for (std::size_t i = 1; i < widths.size(); ++i) numbers += kGap.size() + widths[i];
  // Numbers that fill the line by themselves leave the first column a width of 0, where a plain
  // subtraction would wrap to a huge one.
  widths[0] = std::min(widths[0], kColumns > numbers ? kColumns - numbers : 0);
  // The cells come by value because a name that is too long is cleared once it has its own line;
  // the blank cell then pads the numbers into place.
  const auto line = [&widths](Cells cells) {
    std::string text;
    if (cells[0].size() > widths[0]) {
      text = cells[0] + "\n";
      cells[0].clear();
    }
    text += Padded(cells[0], widths[0], false);
    for (std::size_t i = 1; i < cells.size(); ++i) {
      text += std::string(kGap) + Padded(cells[i], widths[i], true);
    }
    return text + "\n";
  };
  std::string text = line(header);
  for (const Cells& row : rows) text += line(row);
  return text;
}

std::string YieldText(const PartCounts& counts) {
  // The figure is printed with no factor of 100, so Yield must give a percentage: 66.67 prints as
  // 66.7%.
  const std::optional<double> yield = counts.Yield();
  if (!yield) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", *yield);
  return text;
}

Cells CountCells(const std::string& name, const PartCounts& counts) {
  return {Escaped(name),
          std::to_string(counts.Parts()),
          std::to_string(counts.good),
          std::to_string(counts.failed),
          std::to_string(counts.inProgress),
          YieldText(counts)};
}

Cells CountHeader(const std::string& name) {
  return {name, "parts", "good", "failed", "in progress", "yield"};
}

// "2026-12-24T16:00:00Z" as "2026-12-24 16:00".
std::string HourLabel(const std::string& hour) {
  // Ten characters of date, then five of time from index 11, which skips the T. The length test
  // keeps substr(11) from throwing on a short text, which is shown as it is.
  return hour.size() < 16 ? hour : hour.substr(0, 10) + " " + hour.substr(11, 5);
}

// A part without its end is in progress, whatever its row says.
std::string ResultOf(const PartRow& part) {
  return station::InProgress(part) ? std::string(station::kPartInProgress) : part.end.result;
}

std::string Plural(std::uint64_t count, const char* one, const char* several) {
  return std::to_string(count) + " " + (count == 1 ? one : several);
}

}  // namespace

std::string StatsText(const station::PartStats& stats) {
  const PartCounts& total = stats.total;
  if (total.Parts() == 0) return "no parts\n";
  std::string text = Plural(total.Parts(), "part", "parts") + ": " + std::to_string(total.good) +
                     " good, " + std::to_string(total.failed) + " failed, " +
                     std::to_string(total.inProgress) + " in progress, yield " + YieldText(total) +
                     "\n";

  if (!stats.failedByResult.empty()) {
    // The commonest failure first.
    std::vector<std::pair<std::string, std::uint64_t>> failures(stats.failedByResult.begin(),
                                                                stats.failedByResult.end());
    // The sort is stable, so results with equal counts keep the order in which failedByResult gave
    // them.
    std::stable_sort(failures.begin(), failures.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<Cells> rows;
    for (const auto& [result, count] : failures) {
      rows.push_back({Escaped(result), std::to_string(count)});
    }
    text += "\n" + Table({"failed by result", "parts"}, rows);
  }

  std::vector<Cells> boards;
  for (const auto& [port, counts] : stats.byBoard) boards.push_back(CountCells(port, counts));
  text += "\n" + Table(CountHeader("board"), boards);

  std::vector<Cells> hours;
  for (const auto& [hour, counts] : stats.byHour) {
    if (!hour.empty()) hours.push_back(CountCells(HourLabel(hour), counts));
  }
  // The parts whose start could not be read, after the hours that could.
  if (const auto unknown = stats.byHour.find(""); unknown != stats.byHour.end()) {
    hours.push_back(CountCells("unknown", unknown->second));
  }
  text += "\n" + Table(CountHeader("hour (UTC)"), hours);
  return text;
}

namespace {

// Start, job, serial and port aligned, each cut at its longest (a port by
// its start: the end of a by-id name tells the adapters apart); the result
// and its detail after them, as far as the line goes.
struct Column {
  std::size_t longest;
  bool right;
  Keep keep;
};

std::vector<Column> TextColumns(bool withJob) {
  // The order must match TextCells, as Flush pairs the two by index. Without the job the columns
  // take at most 25 + 20 + 24 and three gaps of 2, so 75 of the 80.
  std::vector<Column> columns = {{25, false, Keep::kStart}};
  if (withJob) columns.push_back({16, false, Keep::kStart});
  columns.push_back({20, true, Keep::kStart});
  columns.push_back({24, false, Keep::kEnd});
  return columns;
}

Cells TextCells(const PartRow& part, bool withJob) {
  // One cell more than TextColumns has: the result comes last, has no width of its own, and Flush
  // takes it from the back of the row.
  Cells cells = {Escaped(part.started)};
  if (withJob) cells.push_back(Escaped(part.job));
  cells.push_back(part.serial ? std::to_string(*part.serial) : "-");
  cells.push_back(Escaped(part.port));
  const std::string& detail = part.end.detail;
  const std::string result = ResultOf(part);
  cells.push_back(Escaped(detail.empty() ? result : result + ": " + detail));
  return cells;
}

std::string JsonLine(const PartRow& part) {
  using json = nlohmann::ordered_json;
  const station::PartEnd& end = part.end;
  json line;
  line["id"] = part.id;
  line["run"] = part.run;
  line["job"] = part.job;
  line["job_sha256"] = OrNull(part.jobSha256);
  line["image_sha256"] = OrNull(part.imageSha256);
  line["serial"] = OrNull(part.serial);
  line["port"] = part.port;
  line["port_device"] = OrNull(end.portDevice);
  line["port_by_id"] = OrNull(end.portById);
  line["board"] = OrNull(end.board);
  line["eprom_type"] = OrNull(end.epromType);
  line["result"] = ResultOf(part);
  line["detail"] = end.detail;
  if (end.positionUnit) {
    line["position"] = {{"unit", *end.positionUnit},
                        {"at", OrNull(end.positionAt)},
                        {"total", OrNull(end.positionTotal)}};
  } else {
    line["position"] = nullptr;
  }
  line["image_checksum"] = OrNull(end.imageChecksum);
  line["started"] = part.started;
  line["ended"] = OrNull(part.ended);
  line["operator"] = OrNull(part.operatorName);
  line["host"] = OrNull(part.host);
  // The record as --log wrote it; a text that is no JSON stays a text.
  json record = json::parse(end.record, nullptr, false);
  // The empty record is tested first, as parsing it fails too and would leave an empty text
  // instead of null. The parse above reports failure by a discarded value, not an exception.
  if (end.record.empty()) {
    record = nullptr;
  } else if (record.is_discarded()) {
    record = end.record;
  }
  line["record"] = std::move(record);
  // An indent of -1 keeps the object on one line. Bytes that are not valid UTF-8 are replaced,
  // where the default handler would throw.
  return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// The names must stay in the order of the cells in CsvLine: 21 of each, matched by position alone.
constexpr std::string_view kCsvHeader =
    "id,run,job,serial,port,port_device,port_by_id,board,eprom_type,result,detail,"
    "position_unit,position_at,position_total,image_checksum,started,ended,operator,host,"
    "job_sha256,image_sha256\n";

std::string CsvLine(const PartRow& part) {
  // Escaped first, so that no field holds a line's end; then quoted where a
  // comma or a quote would split it.
  const auto field = [](const std::string& value) {
    const std::string text = Escaped(value);
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string quoted = "\"";
    // A quote inside a quoted field is doubled: the text a,"b" becomes "a,""b""" once the outer
    // quotes are on.
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
  };
  const auto number = [](const auto& value) { return value ? std::to_string(*value) : ""; };
  const station::PartEnd& end = part.end;
  const Cells cells = {std::to_string(part.id),
                       std::to_string(part.run),
                       field(part.job),
                       number(part.serial),
                       field(part.port),
                       field(end.portDevice),
                       field(end.portById.value_or("")),
                       field(end.board),
                       field(end.epromType),
                       field(ResultOf(part)),
                       field(end.detail),
                       field(end.positionUnit.value_or("")),
                       number(end.positionAt),
                       number(end.positionTotal),
                       field(end.imageChecksum),
                       field(part.started),
                       field(part.ended.value_or("")),
                       field(part.operatorName),
                       field(part.host),
                       field(part.jobSha256),
                       field(part.imageSha256)};
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) text += (i == 0 ? "" : ",") + cells[i];
  return text + "\n";
}

}  // namespace

// The widths start at 0, one for each of TextColumns. They are counted with the parameter and not
// withJob_, which is declared after columns_ and has no value yet.
HistoryPrinter::HistoryPrinter(HistoryFormat format, bool withJob, Write write)
    : format_(format),
      columns_(TextColumns(withJob).size()),
      withJob_(withJob),
      write_(std::move(write)) {
  if (format_ == HistoryFormat::kCsv) text_ = kCsvHeader;
}

void HistoryPrinter::Add(const PartRow& part) {
  switch (format_) {
    case HistoryFormat::kText:
      rows_.push_back(TextCells(part, withJob_));
      break;
    case HistoryFormat::kJson:
      text_ += JsonLine(part);
      break;
    case HistoryFormat::kCsv:
      text_ += CsvLine(part);
      break;
  }
  if (++pending_ == kHistoryChunk) Flush();
}

void HistoryPrinter::Finish() {
  // After exactly 256 parts nothing waits, so the writer is not called with an empty text; nor is
  // it by a second Finish.
  if (pending_ > 0 || !text_.empty()) Flush();
}

void HistoryPrinter::Flush() {
  // The widths of the parts so far: a column widens where a chunk needs it,
  // and never narrows again.
  const std::vector<Column> columns = TextColumns(withJob_);
  // Two passes over the chunk, since a late row may still widen a column. For JSON and CSV there
  // are no rows, and the text goes out as Add made it.
  for (const Cells& row : rows_) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // A port of 30 characters widens its column to 24, its limit, and is then cut to its last 21
      // with the dots before them.
      columns_[i] = std::max(columns_[i], std::min(row[i].size(), columns[i].longest));
    }
  }
  for (const Cells& row : rows_) {
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const Column& column = columns[i];
      line += Padded(Fit(row[i], columns_[i], column.keep), columns_[i], column.right) +
              std::string(kGap);
    }
    text_ += Fit(line + row.back(), kColumns) + "\n";
  }
  rows_.clear();
  pending_ = 0;
  // Emptied before the write, which may raise: nothing is written twice.
  const std::string text = std::move(text_);
  // A moved-from string has no promised value, so it is cleared for the next chunk.
  text_.clear();
  write_(text);
}

}  // namespace zev::ctl
