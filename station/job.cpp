/*
 * Turns the TOML text of a job into a Job and a list of faults. ReadJobText parses the text into a
 * table and takes it key by key through a Reader, which appends to the faults of the one
 * JobReading that is returned. A missing or wrong value comes back empty and the reading goes on;
 * only an oversized text or a syntax error ends it early. The order of keys matters: the device is
 * settled before eprom, protect and serial are judged by it, and the model before protect.
 */
#include "station/job.h"

#include <toml++/toml.h>

#include <array>
#include <limits>
#include <span>

namespace zev::station {

namespace {

// A key read in ReadJobText must also stand here, or a job that uses it is told the key is
// unknown.
constexpr std::array<std::string_view, 12> kJobKeys = {
    "job",   "device", "image", "sha256",  "eprom",  "model",
    "steps", "count",  "base",  "protect", "serial", "max_failures_in_a_row"};
constexpr std::array<std::string_view, 5> kSerialKeys = {"address", "length", "encoding", "first",
                                                         "step"};
// The position in this array is a step's rank, which ReadSteps compares.
constexpr std::array<JobStep, 3> kStepOrder = {JobStep::kBlank, JobStep::kProgram,
                                               JobStep::kVerify};
// A number of more bytes than any EPROM address a firmware keeps a serial in.
constexpr std::int64_t kLongestSerial = 20;
// The highest base whose window of the largest EPROM stays below 4 GiB, as --base.
constexpr std::int64_t kHighestBase = (std::int64_t{1} << 32) - std::int64_t{kLargestEpromSize};

int LineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// Keeps a reference to the reading, which must outlive it. Text and Integer return nothing both
// for a null node and for a bad value, but add a fault only for the bad value.
class Reader {
 public:
  explicit Reader(JobReading& reading) : reading_(reading) {}

  void Fault(int line, std::string text) { reading_.faults.push_back({line, std::move(text)}); }

  void Unknown(const toml::table& table, std::span<const std::string_view> keys,
               std::string_view where) {
    for (const auto& [key, value] : table) {
      bool known = false;
      for (const std::string_view name : keys) known = known || key.str() == name;
      if (!known)
        Fault(LineOf(value), std::string(where) + "unknown key '" + std::string(key.str()) + "'");
    }
  }

  // A missing key has no line of its own, so the fault takes the table's, 0 for the top level. The
  // null returned passes silently through Text, Integer and ReadSteps, so a missing key is told
  // once.
  const toml::node* Required(const toml::table& table, std::string_view key, int tableLine) {
    const toml::node* node = table.get(key);
    if (node == nullptr) Fault(tableLine, "'" + std::string(key) + "' is missing");
    return node;
  }

  std::optional<std::string> Text(const toml::node* node, std::string_view key) {
    if (node == nullptr) return std::nullopt;
    if (const auto* text = node->as_string()) return text->get();
    Fault(LineOf(*node), "'" + std::string(key) + "' must be a string");
    return std::nullopt;
  }

  // An integer from `lowest` to `highest`.
  std::optional<std::int64_t> Integer(const toml::node* node, std::string_view key,
                                      std::int64_t lowest, std::int64_t highest) {
    if (node == nullptr) return std::nullopt;
    const auto* integer = node->as_integer();
    if (integer == nullptr) {
      Fault(LineOf(*node), "'" + std::string(key) + "' must be an integer");
      return std::nullopt;
    }
    const std::int64_t value = integer->get();
    // Both bounds are allowed values.
    if (value < lowest || value > highest) {
      Fault(LineOf(*node), "'" + std::string(key) + "' must be from " + std::to_string(lowest) +
                               " to " + std::to_string(highest) + ", not " + std::to_string(value));
      return std::nullopt;
    }
    return value;
  }

 private:
  JobReading& reading_;
};

// TOML integers are signed 64-bit, so with this as the upper bound only the lower one can fail.
constexpr std::int64_t kLargestInteger = std::numeric_limits<std::int64_t>::max();

// Accepts any selection of steps that keeps the fixed order and holds program. For program, blank:
// program has rank 1 and moves `next` to 2, then blank with rank 0 is below it and is a fault.
void ReadSteps(Reader& reader, const toml::node* node, Job& job) {
  if (node == nullptr) return;
  const auto* array = node->as_array();
  if (array == nullptr) return reader.Fault(LineOf(*node), "'steps' must be an array of strings");
  std::size_t next = 0;  // where the next step may stand in kStepOrder
  bool programs = false;
  for (const toml::node& element : *array) {
    const auto* text = element.as_string();
    // Noted before the order is judged, so a program step in the wrong place is not also reported
    // as absent.
    programs = programs || (text != nullptr && text->get() == StepName(JobStep::kProgram));
    std::optional<std::size_t> at;
    // An element that is no string skips the search and ends in the same fault as an unknown word.
    for (std::size_t i = 0; text != nullptr && i < kStepOrder.size(); ++i) {
      if (StepName(kStepOrder[i]) == text->get()) at = i;
    }
    if (!at) {
      reader.Fault(LineOf(element), "a step is blank, program or verify");
    } else if (*at < next) {
      reader.Fault(LineOf(element), "the steps go blank, program, verify, each once");
    } else {
      job.steps.push_back(kStepOrder[*at]);
      // One past the accepted step, so that a repeated step is refused as well as an earlier one.
      next = *at + 1;
    }
  }
  if (!programs) reader.Fault(LineOf(*node), "'steps' must hold \"program\"");
}

// Reads all fields before giving up, so their faults are told together. The job gets its serial
// plan only when every field given is good.
void ReadSerial(Reader& reader, const toml::node& node, Job& job) {
  const auto* table = node.as_table();
  if (table == nullptr) return reader.Fault(LineOf(node), "'serial' must be a table");
  const int line = LineOf(node);
  reader.Unknown(*table, kSerialKeys, "[serial]: ");
  if (job.device == JobDevice::kMach) reader.Fault(line, "[serial] is for epr2 only");
  SerialPlan plan;
  const auto address =
      reader.Integer(reader.Required(*table, "address", line), "address", 0, kLargestInteger);
  const auto length =
      reader.Integer(reader.Required(*table, "length", line), "length", 1, kLongestSerial);
  const auto encodingName = reader.Text(reader.Required(*table, "encoding", line), "encoding");
  const auto first =
      reader.Integer(reader.Required(*table, "first", line), "first", 0, kLargestInteger);
  const auto step = reader.Integer(table->get("step"), "step", 1, kLargestInteger);
  std::optional<SerialEncoding> encoding;
  if (encodingName) {
    encoding = SerialEncodingNamed(*encodingName);
    if (!encoding) {
      // The node exists here, since encodingName was read from it.
      reader.Fault(LineOf(*table->get("encoding")), "'encoding' is le, be, bcd, ascii or hex");
    }
  }
  if (!address || !length || !encoding || !first) return;
  // An absent step keeps the plan's default of 1, while one that is present but faulty drops the
  // plan.
  if (table->get("step") != nullptr && !step) return;
  // The ranges checked above exclude negative numbers, so the casts to unsigned keep the values.
  plan.address = static_cast<std::uint64_t>(*address);
  plan.length = static_cast<std::size_t>(*length);
  plan.encoding = *encoding;
  plan.first = static_cast<std::uint64_t>(*first);
  if (step) plan.step = static_cast<std::uint64_t>(*step);
  job.serial = plan;
}

}  // namespace

// These words are also what ReadSteps accepts in a job file, so changing one changes the file
// format.
std::string_view StepName(JobStep step) {
  switch (step) {
    case JobStep::kBlank:
      return "blank";
    case JobStep::kProgram:
      return "program";
    case JobStep::kVerify:
      return "verify";
  }
  return "";
}

std::string Describe(const JobFault& fault, std::string_view jobFile) {
  const std::string place =
      std::string(jobFile) + (fault.line > 0 ? ":" + std::to_string(fault.line) : "");
  return place + ": " + fault.text;
}

JobReading ReadJobText(std::string_view text) {
  JobReading reading;
  Reader reader(reading);
  // Checked before parsing, so the parser is not given an oversized text. Exactly kLargestJobFile
  // bytes still pass.
  if (text.size() > kLargestJobFile) {
    reader.Fault(0,
                 "larger than a job file can be (" + std::to_string(kLargestJobFile) + " bytes)");
    return reading;
  }
  toml::table table;
  try {
    // The parser throws at a syntax error, which leaves no table to check, so this fault stands
    // alone.
    table = toml::parse(text);
  } catch (const toml::parse_error& error) {
    reader.Fault(static_cast<int>(error.source().begin.line),
                 "not TOML: " + std::string(error.description()));
    return reading;
  }
  Job& job = reading.job;
  reader.Unknown(table, kJobKeys, "");
  if (const auto name = reader.Text(reader.Required(table, "job", 0), "job")) {
    if (name->empty()) reader.Fault(LineOf(*table.get("job")), "'job' must name the job");
    job.name = *name;
  }
  const auto device = reader.Text(reader.Required(table, "device", 0), "device");
  if (device && *device != "epr2" && *device != "mach") {
    reader.Fault(LineOf(*table.get("device")), "'device' is epr2 or mach");
  }
  // A missing or unknown device counts as epr2 for the checks that follow. A misspelt "mahc"
  // without an eprom key is therefore also told that 'eprom' is missing.
  job.device = device == "mach" ? JobDevice::kMach : JobDevice::kEpr2;
  if (const auto image = reader.Text(reader.Required(table, "image", 0), "image")) {
    if (image->empty()) reader.Fault(LineOf(*table.get("image")), "'image' must name a file");
    job.image = *image;
  }
  if (const auto sha256 = reader.Text(reader.Required(table, "sha256", 0), "sha256")) {
    // The digest is later compared as text, so only one spelling is accepted.
    bool digits = sha256->size() == 64;
    for (const char c : *sha256)
      digits = digits && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    if (!digits) {
      reader.Fault(LineOf(*table.get("sha256")), "'sha256' must be 64 lower-case hex digits");
    }
    job.sha256 = *sha256;
  }
  const toml::node* eprom = table.get("eprom");
  if (job.device == JobDevice::kEpr2) {
    if (const auto name = reader.Text(reader.Required(table, "eprom", 0), "eprom")) {
      for (const EpromType& type : kEpromTypes) {
        // The loop variable is a reference, so the pointer kept is to the entry of kEpromTypes and
        // stays good after the loop.
        if (type.name == *name) job.eprom = &type;
      }
      if (job.eprom == nullptr) {
        reader.Fault(LineOf(*eprom), "'eprom' is 27C64, 27C128 or 27C256");
      }
    }
  } else if (eprom != nullptr) {
    reader.Fault(LineOf(*eprom), "'eprom' is for epr2 only");
  }
  if (const toml::node* model = table.get("model")) {
    // A node that gives no integer leaves this empty, which equals neither number and ends in the
    // same fault.
    const auto value = model->value<std::int64_t>();
    if (value == 130)
      job.model = BoardModel::k130;
    else if (value == 131)
      job.model = BoardModel::k131;
    else
      reader.Fault(LineOf(*model), "'model' is 130 or 131");
  }
  ReadSteps(reader, reader.Required(table, "steps", 0), job);
  // At least 1, because the serial arithmetic in the job check takes one off the count.
  if (const auto count = reader.Integer(table.get("count"), "count", 1, kLargestInteger)) {
    job.count = static_cast<std::uint64_t>(*count);
  }
  if (const auto base = reader.Integer(table.get("base"), "base", 0, kHighestBase)) {
    job.base = static_cast<std::uint64_t>(*base);
  }
  if (const toml::node* protect = table.get("protect")) {
    if (const auto* flag = protect->as_boolean()) {
      job.protect = flag->get();
      // Only a true value is judged, so protect = false is accepted for either device. Without a
      // model the 131 requirement cannot be judged here.
      if (job.protect && job.device != JobDevice::kMach) {
        reader.Fault(LineOf(*protect), "'protect' is for mach only");
      }
      if (job.protect && job.model == BoardModel::k130) {
        reader.Fault(LineOf(*protect), "'protect' needs a 131 board, not model 130");
      }
    } else {
      reader.Fault(LineOf(*protect), "'protect' must be true or false");
    }
  }
  if (const auto most = reader.Integer(table.get("max_failures_in_a_row"), "max_failures_in_a_row",
                                       1, kLargestInteger)) {
    job.maxFailuresInARow = static_cast<std::uint64_t>(*most);
  }
  // Needs job.device, which ReadSerial uses to refuse a serial for the MACH.
  if (const toml::node* serial = table.get("serial")) ReadSerial(reader, *serial, job);
  return reading;
}

}  // namespace zev::station
