#include "formats/jedec_checks.h"

#include <algorithm>
#include <optional>

#include "device/hex_text.h"
#include "formats/jedec.h"
#include "formats/jedec_fields.h"

namespace zev {

namespace {

constexpr std::string_view kNotGiven = kJedecNotGiven;
constexpr int kMachFuseLines = 4 * kFuseGroupLines;
// A fuse count far past any device's is no array to build.
constexpr unsigned long kMostFuses = 1UL << 20;

// The states each line of a group holds: 72 of product terms, then 4 of
// macrocells. The conversion reads no further into them.
constexpr int kTermStates = 52;
constexpr int kMacrocellStates = 36;
constexpr int kTermLines = 72;

std::optional<unsigned long> Decimal(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  unsigned long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return value;
}

std::optional<std::uint64_t> FourHexDigits(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  return HexValue(text);
}

bool AllBits(std::string_view states) {
  return states.find_first_not_of("01") == std::string_view::npos;
}

std::string OnLine(const char* field, int textLine) {
  return std::string(field) + " field on text line " + std::to_string(textLine);
}

// The fuse array as the file defines it, QF fuses (the MACH's where QF
// gives none) at the F default where no L field sets them, or why there is
// none.
struct FuseArray {
  std::string fuses;
  std::string extra;
  std::string fault;
};

FuseArray BuildFuseArray(const JedecFields& fields) {
  FuseArray array;
  unsigned long count = kMachFuseCount;
  if (fields.fuseCount) {
    if (const auto given = Decimal(fields.fuseCount->text)) count = *given;
  }
  if (count > kMostFuses) {
    array.fault = "QF" + fields.fuseCount->text + " is more fuses than any device has";
    return array;
  }
  char state = '0';
  if (fields.defaultState) {
    if (fields.defaultState->text != "0" && fields.defaultState->text != "1") {
      array.fault = OnLine("F", fields.defaultState->textLine) + " is neither 0 nor 1";
      return array;
    }
    state = fields.defaultState->text[0];
  }
  array.fuses.assign(count, state);
  for (const JedecFuseList& list : fields.fuseLists) {
    const auto first = Decimal(list.number);
    if (!first) {
      array.fault = OnLine("L", list.textLine) + " has no fuse number";
      return array;
    }
    if (!AllBits(list.states)) {
      array.fault = OnLine("L", list.textLine) + " has a state other than 0 and 1";
      return array;
    }
    if (*first + list.states.size() > count) {
      array.fault = OnLine("L", list.textLine) + " runs past the last fuse";
      return array;
    }
    array.fuses.replace(*first, list.states.size(), list.states);
  }
  if (fields.extraFuses) {
    if (!AllBits(fields.extraFuses->text)) {
      array.fault = OnLine("E", fields.extraFuses->textLine) + " has a bit other than 0 and 1";
      return array;
    }
    array.extra = fields.extraFuses->text;
  }
  return array;
}

JedecCheck Frame(const JedecFields& fields) {
  JedecCheck check{JedecCheckKind::kFrame, "", "an STX, then an ETX"};
  if (!fields.stx) {
    check.fileSays = "no STX";
  } else if (!fields.etx) {
    check.fileSays = "STX at offset " + std::to_string(*fields.stx) + ", no ETX after it";
  } else {
    check.fileSays = "STX at offset " + std::to_string(*fields.stx) + ", ETX at offset " +
                     std::to_string(*fields.etx);
    check.passed = true;
  }
  return check;
}

JedecCheck TransmissionChecksum(std::string_view text, const JedecFields& fields) {
  JedecCheck check{JedecCheckKind::kTransmissionChecksum};
  check.fileSays = fields.transmissionChecksum.empty() ? kNotGiven : fields.transmissionChecksum;
  if (!fields.stx || !fields.etx) {
    check.computed = "no STX ... ETX to sum";
    return check;
  }
  unsigned long sum = 0;
  for (std::size_t at = *fields.stx; at <= *fields.etx; ++at) {
    sum += static_cast<unsigned char>(text[at]);
  }
  check.computed = HexText(sum & 0xFFFF, 4);
  const auto given = FourHexDigits(fields.transmissionChecksum);
  check.passed = given && (*given == 0 || *given == (sum & 0xFFFF));
  return check;
}

JedecCheck FuseChecksum(const JedecFields& fields, const FuseArray& array) {
  JedecCheck check{JedecCheckKind::kFuseChecksum};
  check.fileSays = fields.fuseChecksum ? fields.fuseChecksum->text : kNotGiven;
  if (!array.fault.empty()) {
    check.computed = array.fault;
    return check;
  }
  // Fuse 0 is the lowest bit of the first word; the E bits go on from the
  // last fuse, with no gap to a word's edge.
  const std::string bits = array.fuses + array.extra;
  unsigned long sum = 0;
  for (std::size_t at = 0; at < bits.size(); at += 8) {
    unsigned word = 0;
    for (std::size_t k = 0; k < 8 && at + k < bits.size(); ++k) {
      if (bits[at + k] == '1') word |= 1u << k;
    }
    sum += word;
  }
  check.computed = HexText(sum & 0xFFFF, 4);
  const auto given = fields.fuseChecksum ? FourHexDigits(fields.fuseChecksum->text) : std::nullopt;
  check.passed = given && *given == (sum & 0xFFFF);
  return check;
}

// A file without QF leaves the count to the device: nothing to compare.
JedecCheck FuseCount(const JedecFields& fields) {
  JedecCheck check{JedecCheckKind::kFuseCount};
  check.fileSays = fields.fuseCount ? fields.fuseCount->text : kNotGiven;
  check.computed = std::to_string(kMachFuseCount);
  const auto given = fields.fuseCount ? Decimal(fields.fuseCount->text) : std::nullopt;
  check.passed =
      !fields.fuseCount || (given && *given == static_cast<unsigned long>(kMachFuseCount));
  return check;
}

JedecCheck Device(const JedecFields& fields, std::optional<BoardModel> board) {
  JedecCheck check{JedecCheckKind::kDevice, fields.device};
  if (fields.device.empty()) check.fileSays = kNotGiven;
  if (!board) {
    check.passed = true;
    return check;
  }
  const std::string model = *board == BoardModel::k131 ? "MACH131" : "MACH130";
  check.computed = model;
  if (fields.device.empty()) {
    check.passed = true;
    return check;
  }
  // The first word names the device: a speed or package may follow the
  // name, another digit may not.
  const std::string_view device =
      std::string_view(fields.device).substr(0, fields.device.find_first_of(" \t"));
  check.passed =
      device.starts_with(model) &&
      (device.size() == model.size() || device[model.size()] < '0' || device[model.size()] > '9');
  return check;
}

// The conversion takes fuse states by position: state k of the n-th fuse
// line stands in column 8 + k. The check compares each state it takes with
// the fuse the file's fields give there, whatever the layout of the lines.
JedecCheck FuseLinesInPlace(std::string_view text, const FuseArray& array) {
  JedecCheck check{JedecCheckKind::kFuseLines};
  const FuseLines lines = FuseLinesOf(text);
  // Without a fuse array there is nothing to compare the lines with.
  if (!array.fault.empty()) {
    check.fileSays = array.fault;
    return check;
  }
  check.fileSays = std::to_string(lines.Count()) + " fuse lines";
  std::size_t fuse = 0;
  for (int n = 0; n < kMachFuseLines; ++n) {
    const int states = n % kFuseGroupLines < kTermLines ? kTermStates : kMacrocellStates;
    for (int k = 0; k < states; ++k, ++fuse) {
      const int column = kFirstFuseColumn + k;
      const int taken = FuseBit(lines, n, column);
      if (fuse < array.fuses.size() && taken == (array.fuses[fuse] == '1' ? 1 : 0)) continue;
      check.fileSays = "fuse line " + std::to_string(n + 1) + ", column " + std::to_string(column) +
                       " gives " + std::to_string(taken);
      check.computed = fuse < array.fuses.size() ? std::string(1, array.fuses[fuse]) + " (fuse " +
                                                       std::to_string(fuse) + ")"
                                                 : "no fuse " + std::to_string(fuse) + " (QF" +
                                                       std::to_string(array.fuses.size()) + ")";
      return check;
    }
  }
  check.computed = "fuses 0 to " + std::to_string(kMachFuseCount - 1) + " in place";
  check.passed = true;
  return check;
}

// A sum is four hex digits; anything else says why there is none.
bool IsSum(const std::string& value) {
  return value.size() == 4 && value.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

}  // namespace

std::string_view JedecCheckName(JedecCheckKind kind) {
  switch (kind) {
    case JedecCheckKind::kFrame:
      return "STX ... ETX frame";
    case JedecCheckKind::kTransmissionChecksum:
      return "transmission checksum";
    case JedecCheckKind::kFuseChecksum:
      return "fuse checksum";
    case JedecCheckKind::kFuseCount:
      return "fuse count";
    case JedecCheckKind::kDevice:
      return "device";
    case JedecCheckKind::kFuseLines:
      return "fuse lines";
  }
  return "unknown check";
}

std::vector<JedecCheck> CheckJedec(std::string_view text, std::optional<BoardModel> model) {
  const JedecFields fields = ReadJedecFields(text);
  const FuseArray array = BuildFuseArray(fields);
  return {Frame(fields),
          TransmissionChecksum(text, fields),
          FuseChecksum(fields, array),
          FuseCount(fields),
          Device(fields, model),
          FuseLinesInPlace(text, array)};
}

bool AllChecksPassed(const std::vector<JedecCheck>& checks) {
  return std::all_of(checks.begin(), checks.end(), [](const JedecCheck& c) { return c.passed; });
}

std::string ClippedJedecValue(const std::string& value) {
  constexpr std::size_t kWidth = 24;
  if (value.size() <= kWidth) return value;
  return value.substr(0, kWidth - 3) + "...";
}

std::string JedecCheckLine(const JedecCheck& check) {
  const std::string name = std::string(check.Name()) + ": ";
  if (check.kind == JedecCheckKind::kDevice && check.computed.empty()) {
    return name + "not compared (no board and no --model)";
  }
  std::string line = name + (check.passed ? "ok" : "FAILED");
  const std::string says = check.fileSays == kJedecNotGiven
                               ? std::string("not in the file")
                               : "file says " + ClippedJedecValue(check.fileSays);
  switch (check.kind) {
    case JedecCheckKind::kFrame:
      line += ", " + check.fileSays;
      if (!check.passed) line += ", expected " + check.computed;
      break;
    case JedecCheckKind::kTransmissionChecksum:
    case JedecCheckKind::kFuseChecksum:
      // Without a sum, why there is none.
      line += IsSum(check.computed) ? ", " + says + ", computed " + check.computed
                                    : ", " + check.computed;
      break;
    case JedecCheckKind::kFuseCount:
    case JedecCheckKind::kDevice:
      line += ", " + says + ", expected " + check.computed;
      break;
    case JedecCheckKind::kFuseLines:
      // Nothing computed: the file's fuses could not be told.
      line += ", " + check.fileSays;
      if (!check.computed.empty()) {
        line += (check.passed ? ", " : ", expected ") + check.computed;
      }
      break;
  }
  // Whatever a file makes a check say, one line on an 80-column terminal.
  constexpr std::size_t kColumns = 80;
  if (line.size() > kColumns) line = line.substr(0, kColumns - 3) + "...";
  return line;
}

}  // namespace zev
