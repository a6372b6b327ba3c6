/*
 * Declares the options of stats and history and turns the parsed values into a RecordsRequest or a
 * usage error's words. The constructor binds CLI11 to this object's members by reference, so the
 * object must stay in place until parsing is over. The caller then asks Chosen, and Request only
 * when that is true. Validators run during parsing, and Request relies on them when it converts
 * the same text again.
 */
#include "zevctl/records_command_line.h"

#include <charconv>

#include "formats/utc_time.h"

namespace zev::ctl {

namespace {

// The whole text must be digits that fit 64 bits: "42" gives 42, while "", "-1", "12x" (stop falls
// short of the end) and "18446744073709551616" (out of range) give none.
std::optional<std::uint64_t> Serial(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<long long> Since(const std::string& text) {
  if (const std::optional<long long> day = ParseDate(text)) return day;
  return ParseRfc3339(text);
}

// The same two strings serve whichever command is parsed.
void AddDatabaseAndJob(CLI::App* command, std::string& database, std::string& job) {
  command
      ->add_option("--db", database,
                   "the records: an SQLite file or postgresql://...\n"
                   "(default ~/.local/share/zevprog/records.sqlite)")
      ->option_text("URL");
  command->add_option("--job", job, "the parts of this job only")->option_text("NAME");
}

}  // namespace

RecordsCommandLine::RecordsCommandLine(CLI::App& app)
    : stats_(app.add_subcommand("stats", "the records' counts")->group("")),
      history_(app.add_subcommand("history", "the recorded parts, newest first")->group("")) {
  AddDatabaseAndJob(stats_, database_, job_);
  stats_
      ->add_option("--since", since_,
                   "the parts started then or later: YYYY-MM-DD\n"
                   "(UTC) or an RFC 3339 time")
      ->option_text("DATE")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // CLI11 takes an empty string as acceptance and any other as the error's words.
            return Since(text) ? std::string()
                               : "a date YYYY-MM-DD or an RFC 3339 time, not " + text;
          },
          ""));
  AddDatabaseAndJob(history_, database_, job_);
  history_->add_option("--serial", serial_, "the parts of this serial number")
      ->option_text("N")
      ->check(CLI::Validator(
          [](const std::string& text) {
            return Serial(text) ? std::string() : "a serial number in decimal, not " + text;
          },
          ""));
  history_->add_flag("--failed", failed_, "the parts not good: failed, or in progress");
  history_->add_flag("--csv", csv_, "a header line, then one line a part (RFC 4180)");
}

bool RecordsCommandLine::Chosen() const { return stats_->parsed() || history_->parsed(); }

std::variant<RecordsRequest, std::string> RecordsCommandLine::Request(bool json, bool log) const {
  const bool stats = stats_->parsed();
  CLI::App* command = stats ? stats_ : history_;
  const std::string name = command->get_name();
  if (log) return name + " keeps no log";
  // An empty --db would otherwise pass for none given, and the default database would be read.
  if (command->get_option("--db")->count() > 0 && database_.empty()) {
    return "--db: the records' file or server";
  }
  RecordsRequest request;
  request.report = stats ? RecordsReport::kStats : RecordsReport::kHistory;
  if (!database_.empty()) request.database = database_;
  // Counted rather than tested for emptiness, so that --job "" still reaches the query.
  if (command->get_option("--job")->count() > 0) request.query.job = job_;
  if (stats) {
    if (json) return "stats has no --json";
    // The validator has accepted this text, so Since has a value to dereference.
    if (!since_.empty()) request.query.since = Rfc3339(*Since(since_));
    return request;
  }
  if (json && csv_) return "history: --json or --csv, not both";
  request.format = json ? HistoryFormat::kJson : csv_ ? HistoryFormat::kCsv : HistoryFormat::kText;
  if (!serial_.empty()) request.query.serial = Serial(serial_);
  request.query.failedOnly = failed_;
  return request;
}

}  // namespace zev::ctl
