// One table of options, read with CLI11: the parser and the --help text both
// come from it.
#include "sim/board_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>
#include <utility>

#include "device/hex_text.h"

namespace zev::sim {

namespace {

using Apply = std::string (*)(BoardOptions&, std::string_view value, const FileReader&);

// One row drives both the parser and the help text. An empty `value` marks a flag: CommandLine
// then registers a callback without an argument, and ParseBoardOptions refuses "=..." after the
// name.
struct Option {
  std::string_view name;
  std::string_view value;  // how the value is written in the help; empty: a flag
  std::string_view help;
  // A plain function pointer, so the table's lambdas capture nothing and get the options and the
  // file reader as arguments. It returns an empty string on success, otherwise the message for the
  // user.
  Apply apply;
  bool repeated = false;  // every occurrence counts, not only the last
};

// Compared exactly, upper case included. The same list is written out in CommandName's message and
// in the help of --wrong-echo, so a new name has to go into all three. The array size must match
// as well: a larger one would leave empty entries, and CommandName would then accept an empty
// name.
constexpr std::array<std::string_view, 15> kCommandNames = {
    "S", "?", "P", "P2", "PM", "PR", "V", "V1", "V2", "VM", "L", "L1", "L2", "LM", "E"};

// Long enough for any test, short enough that a typo cannot stall a board for days.
constexpr long kMaxDelayMillis = 600000;
constexpr long kMaxFailures = 1000;
// Fits an int, so the cast in --baud loses nothing.
constexpr long kMaxBaud = 4000000;
// An adapter's latency timer runs from 1 to 255 ms.
constexpr long kMaxLatencyMillis = 255;

// Both bounds are included. from_chars skips no blanks and takes no leading "+", so " 5" and "+5"
// are refused; "-1" is read as a number and then fails against a minimum of 0.
std::optional<long> ParseNumber(std::string_view text, long min, long max) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "20ms" reads as 20 but stops at the "m", so it is refused
  // rather than cut short. A number too large for a long comes back as an error code.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
      value > max) {
    return std::nullopt;
  }
  return value;
}

// Like the other helpers that follow, returns an empty string for success and a message otherwise.
// `out` is left untouched on failure, so callers start it at a value of their own.
std::string Number(std::string_view text, long min, long max, long& out) {
  const auto value = ParseNumber(text, min, max);
  if (!value) {
    return "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
           ", got '" + std::string(text) + "'";
  }
  out = *value;
  return {};
}

// Counts bytes, so a character that takes several bytes in UTF-8 is refused. The board's answers
// are single bytes.
std::string Character(std::string_view text, char& out) {
  if (text.size() != 1) {
    return "expected one character, got '" + std::string(text) + "'";
  }
  out = text[0];
  return {};
}

// Only checks the name: an empty result means it is known, any other is the error message.
std::string CommandName(std::string_view text) {
  for (std::string_view name : kCommandNames) {
    if (text == name) {
      return {};
    }
  }
  return "unknown command '" + std::string(text) + "' (S ? P P2 PM PR V V1 V2 VM L L1 L2 LM E)";
}

// CMD=C into a map of faults.
std::string CommandCharacter(std::string_view text, std::map<std::string, char>& out) {
  // The first "=" separates, which no command name contains, so "S==" answers command S with the
  // character "=". "S=" leaves an empty rest, and Character refuses that.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    return "expected CMD=C, got '" + std::string(text) + "'";
  }
  const std::string_view name = text.substr(0, equals);
  char c = 0;
  std::string error = CommandName(name);
  if (error.empty()) {
    error = Character(text.substr(equals + 1), c);
  }
  if (error.empty()) {
    // Written only when both halves are good. Different commands add up over repeated options; for
    // the same command the later character replaces the earlier one.
    out[std::string(name)] = c;
  }
  return error;
}

// Milliseconds on the command line, Micros in the configuration. A refused number sets `out` to 0,
// which goes no further because ParseBoardOptions returns no options after an error.
std::string Delay(std::string_view text, Micros& out, long maxMillis = kMaxDelayMillis) {
  long millis = 0;
  std::string error = Number(text, 0, maxMillis, millis);
  out = millis * kMicrosPerMilli;
  return error;
}

// `max` has to fit an int, since the value is narrowed without another check. As in Delay, a
// refused number overwrites the field with 0, and the error then discards the options.
std::string Count(std::string_view text, long min, long max, int& out) {
  long value = 0;
  std::string error = Number(text, min, max, value);
  out = static_cast<int>(value);
  return error;
}

// Text with \xNN for bytes a command line cannot carry well.
std::string Escapes(std::string_view text, std::string& out) {
  // Appends to `out`, so the caller passes an empty string. A backslash without an "x" after it is
  // copied as it stands; a literal "\x" is written by giving its backslash as \x5C.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) != "\\x") {
      out += text[i];
      continue;
    }
    const std::string_view digits = text.substr(i + 2, 2);
    const std::optional<std::uint64_t> value = HexValue(digits);
    // The length is checked too because substr returns fewer than two characters when the text
    // ends early, as in "\x4".
    if (digits.size() != 2 || !value) {
      return "expected two hexadecimal digits after \\x in '" + std::string(text) + "'";
    }
    out += static_cast<char>(*value);
    // Together with the loop's own step this passes the four characters of "\xNN". In "A\x0D" the
    // escape starts at index 1, gives the byte 13 and moves i to 4; the step to 5 ends the loop.
    i += 3;
  }
  // The limit applies to the decoded bytes, so "\x00" counts as one, not four.
  if (out.empty() || out.size() > 64) return "expected 1 to 64 bytes";
  return {};
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    // toupper is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the cast to unsigned char first.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper;
}

// Reads TYPE or TYPE:CONTENTS. Only the type ignores case; "27C64:BLANK" asks for a file called
// BLANK. `out` is assigned only once everything has been accepted, so an error leaves the socket
// as it was.
std::string Eprom(std::string_view text, const FileReader& readFile, EpromSocket& out) {
  if (text.empty() || Upper(text) == "EMPTY") {
    out = EpromSocket{};
    return {};
  }
  // Splitting at the first colon lets a path hold further ones: "27C64:a:b" reads the file "a:b".
  // Without a colon, substr up to npos takes the whole text as the type.
  const std::size_t colon = text.find(':');
  const std::string typeName = Upper(text.substr(0, colon));
  EpromType type = EpromType::kEmpty;
  if (typeName == "27C64") {
    type = EpromType::k27C64;
  } else if (typeName == "27C128") {
    type = EpromType::k27C128;
  } else if (typeName == "27C256") {
    type = EpromType::k27C256;
  } else {
    return "expected empty, 27C64, 27C128 or 27C256, got '" + std::string(text) + "'";
  }
  const std::string_view contents =
      colon == std::string_view::npos ? std::string_view("blank") : text.substr(colon + 1);
  if (contents == "blank") {
    out = BlankEprom(type);
  } else if (contents == "pattern") {
    // The keywords are tried before the reader, so a file whose name is exactly "blank" or
    // "pattern" is not read under that bare name.
    out = PatternEprom(type);
  } else if (const auto bytes = readFile(std::string(contents))) {
    out = EpromFromBytes(type, *bytes);
  } else {
    return "cannot read the file '" + std::string(contents) + "'";
  }
  return {};
}

// Like the contents half of Eprom, with "zero" as a further keyword and no type in front, because
// the device always has the same number of values.
std::string Mach(std::string_view text, const FileReader& readFile,
                 std::vector<std::uint8_t>& out) {
  if (text == "blank") {
    out = BlankMach();
  } else if (text == "pattern") {
    out = PatternMach();
  } else if (text == "zero") {
    out = ZeroMach();
  } else if (const auto bytes = readFile(std::string(text))) {
    // Each byte of the file is one value, not a digit in text: the character "0" is byte 48 and
    // gets the file refused. One value above 15 refuses it before `out` is changed.
    const auto values = MachFromValues(*bytes);
    if (!values) {
      return "the file '" + std::string(text) + "' holds a value above 15";
    }
    out = *values;
  } else {
    return "cannot read the file '" + std::string(text) + "'";
  }
  return {};
}

// CommandLine adds the rows in this order, which is also their order in the help. The table lives
// as long as the program, so the callbacks there can keep references to its rows. Defaults named
// in the help texts are set elsewhere, in BoardConfig, Faults and ParseBoardOptions, and must be
// changed together with them.
const Option kOptions[] = {
    {"--help", "", "print this help and exit",
     [](BoardOptions& o, std::string_view, const FileReader&) {
       // Only records the wish; parsing goes on, so a bad value in another option still makes the
       // whole command line fail.
       o.help = true;
       return std::string();
     }},
    {"--version", "", "print the version and exit",
     [](BoardOptions& o, std::string_view, const FileReader&) {
       o.version = true;
       return std::string();
     }},
    {"--link", "PATH", "symbolic link to the board's terminal (default ./zevboard.tty)",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       // "--link=" arrives here as an empty value, because ParseBoardOptions turns it into a name
       // and an empty word.
       if (v.empty()) {
         return std::string("expected a path");
       }
       o.linkPath = v;
       return std::string();
     }},
    {"--model", "130|131", "board variant (default 130)",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       if (v != "130" && v != "131") {
         return "expected 130 or 131, got '" + std::string(v) + "'";
       }
       o.config.model = v == "131" ? 131 : 130;
       return std::string();
     }},
    {"--switch-wrong", "", "the board's switches are in a wrong position",
     [](BoardOptions& o, std::string_view, const FileReader&) {
       o.config.switchWrong = true;
       return std::string();
     }},
    {"--baud", "N", "pace both directions at N baud, 11 bits a character (default 0: unpaced)",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       long baud = 0;
       std::string error = Number(v, 0, kMaxBaud, baud);
       o.config.baud = static_cast<int>(baud);
       return error;
     }},
    {"--latency-ms", "N",
     "hand the board's bytes to the host at ticks of N ms, as a USB adapter's latency timer "
     "does (default 0: at once)",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       return Delay(v, o.latency, kMaxLatencyMillis);
     }},
    {"--epr1", "EPROM",
     "EPR1: empty, or 27C64|27C128|27C256[:blank|:pattern|:FILE] (default 27C128:pattern)",
     [](BoardOptions& o, std::string_view v, const FileReader& r) {
       // The file is read while the command line is being parsed. If the option is repeated, only
       // the last value gets here, so files named earlier are not opened.
       return Eprom(v, r, o.config.epr1);
     }},
    {"--epr2", "EPROM", "EPR2, as --epr1 (default 27C128:blank)",
     [](BoardOptions& o, std::string_view v, const FileReader& r) {
       return Eprom(v, r, o.config.epr2);
     }},
    {"--change-parts", "",
     "EPR2: once programmed, the EPROM is changed for a blank one of its type at the next blank "
     "check or programming",
     [](BoardOptions& o, std::string_view, const FileReader&) {
       o.config.changeParts = true;
       return std::string();
     }},
    {"--mach", "blank|pattern|zero|FILE",
     "MACH contents in read order; FILE: 4392 values 0 to 15 (default blank)",
     [](BoardOptions& o, std::string_view v, const FileReader& r) {
       return Mach(v, r, o.config.mach);
     }},
    {"--switch-delay", "MS", "MACH programming: silence before the go-ahead (default 0)",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       return Delay(v, o.config.switchDelay);
     }},
    {"--program-delay", "MS", "EPROM programming: time per block (default 0)",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       return Delay(v, o.config.programDelay);
     }},
    {"--erase-delay", "MS", "MACH: time per erase attempt (default 20)",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       return Delay(v, o.config.eraseDelay);
     }},
    {"--algorithm", "CHARS",
     "EPROM programming: characters sent before the first \"!\" (default 2)",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       // Taken as given, empty text included, which leaves no characters to send before the first
       // "!".
       o.config.algorithm = v;
       return std::string();
     }},
    {"--wrong-echo", "CMD=C",
     "answer C instead of the echo of CMD (S ? P P2 PM PR V V1 V2 VM L L1 L2 LM E)",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       return CommandCharacter(v, o.config.faults.wrongEcho);
     },
     true},
    {"--silent-after", "CMD", "say nothing more after the echo of CMD",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       std::string error = CommandName(v);
       o.config.faults.silentAfter = v;
       return error;
     }},
    {"--bad-checksum-block", "N", "programming: the checksum of block N is off by one",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       // 512 blocks of 64 bytes make the 32768 bytes of a 27C256, the largest type. The socket's
       // type is not consulted, so a block number beyond a smaller EPROM is accepted too.
       return Count(v, 1, 512, o.config.faults.badChecksumBlock);
     }},
    {"--lower-case-checksums", "", "every checksum in lower-case hexadecimal",
     [](BoardOptions& o, std::string_view, const FileReader&) {
       o.config.faults.lowerCaseChecksums = true;
       return std::string();
     }},
    {"--fail-program-block", "N", "EPROM programming: \"0\" (failed) after block N",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       return Count(v, 1, 512, o.config.faults.failProgramBlock);
     }},
    {"--stray-reply-after-block", "N[=C]",
     "MACH programming: C (default X) instead of \"!\" after block N",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       const std::size_t equals = v.find('=');
       // "5=Z" sets block 5 and the reply Z, while "5" alone keeps the default X. The limit is 62,
       // not 61, because a 130 board can be made to take a 62nd block with --ask-block-62.
       std::string error = Count(v.substr(0, equals), 1, 62, o.config.faults.strayReplyAfterBlock);
       if (error.empty() && equals != std::string_view::npos) {
         error = Character(v.substr(equals + 1), o.config.faults.strayReply);
       }
       return error;
     }},
    {"--finish-after-block", "N",
     "MACH programming: \"O\" (finished) instead of \"!\" after block N",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       // 61 blocks of 72 values make the 4392 of the device, so 61 is the last block of a regular
       // run.
       return Count(v, 1, 61, o.config.faults.finishAfterBlock);
     }},
    {"--ask-block-62", "",
     "MACH programming: \"!\" after block 61 (a 130 board takes a 62nd block)",
     [](BoardOptions& o, std::string_view, const FileReader&) {
       o.config.faults.askBlock62 = true;
       return std::string();
     }},
    {"--erase-failures", "N", "MACH programming: N failed erase attempts (\"N\") before the erase",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       return Count(v, 0, kMaxFailures, o.config.faults.eraseFailures);
     }},
    {"--erase-command-failures", "N", "erase command: the first N attempts fail",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       return Count(v, 0, kMaxFailures, o.config.faults.eraseCommandFailures);
     }},
    {"--wrong-verify-position", "N", "MACH read-back: position N (0 to 4391) comes back wrong",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       return Count(v, 0, 4391, o.config.faults.wrongVerifyPosition);
     }},
    {"--wrong-final-checksum", "", "MACH read-back: the final checksum is off by one",
     [](BoardOptions& o, std::string_view, const FileReader&) {
       o.config.faults.wrongFinalChecksum = true;
       return std::string();
     }},
    {"--stray-byte-after", "CMD=C", "send C unasked right after the first answer to CMD",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       return CommandCharacter(v, o.config.faults.strayByteAfter);
     },
     true},
    {"--type-character", "C", "report C as the EPROM type",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       char c = 0;
       std::string error = Character(v, c);
       o.config.faults.typeCharacter = c;
       return error;
     }},
    {"--identity", "TEXT", "send TEXT as the identity; \\xNN writes any byte",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       std::string identity;
       std::string error = Escapes(v, identity);
       o.config.faults.identity = identity;
       return error;
     }},
    {"--noise-flip", "N", "the line flips bit 0 of every Nth byte the board sends",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       return Count(v, 1, 1000000, o.config.faults.flipEvery);
     }},
    {"--noise-insert", "N", "the line adds a byte 0x55 after every Nth byte the board sends",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       return Count(v, 1, 1000000, o.config.faults.insertEvery);
     }},
    {"--mach-out-of-range", "V", "MACH reading: position 0 sends V (16 to 255)",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       long value = 0;
       // Starts at 16 because values up to 15 are valid ones, and ends at 255 so that the cast to
       // a byte keeps the value.
       std::string error = Number(v, 16, 255, value);
       o.config.faults.machOutOfRangeValue = static_cast<std::uint8_t>(value);
       return error;
     }},
    {"--noisy-reading", "N",
     "reading: data byte N (from 0) arrives with its lowest bit flipped, the checksum unchanged",
     [](BoardOptions& o, std::string_view v, const FileReader&) {
       long value = 0;
       // The upper limit is the last byte of a 27C256; a MACH reading has only positions 0 to
       // 4391.
       std::string error = Number(v, 0, 32767, value);
       o.config.faults.noisyReadingByte = static_cast<std::size_t>(value);
       return error;
     }},
};

// Exact names only, without any "=value" part; the caller cuts that off first. nullptr means the
// word is not in the table.
const Option* Find(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) {
      return &option;
    }
  }
  return nullptr;
}

// The help as it has always begun: the usage line, then what the program is.
class HelpLayout : public CLI::Formatter {
 public:
  std::string make_description(const CLI::App*) const override { return {}; }
  std::string make_usage(const CLI::App*, std::string) const override {
    return "usage: zevboard [OPTION]...\n"
           "A simulated programmer board on a pseudo-terminal. It prints the link path and the\n"
           "terminal path, one line each, and runs until interrupted (SIGINT, SIGTERM, SIGHUP).\n";
  }
};

// The command line's reader: every option of the table, the last of a
// repeated one winning, the faults that map commands to characters taken as
// often as they are given. Values are applied to `options` as CLI11 reads them.
std::unique_ptr<CLI::App> CommandLine(BoardOptions& options, const FileReader& readFile) {
  // The callbacks hold `options` and `readFile` by reference, so both must outlive the returned
  // app, at least until its last parse.
  auto app = std::make_unique<CLI::App>("", "zevboard");
  app->formatter(std::make_shared<HelpLayout>());
  app->set_help_flag();  // --help is the table's, so that it is parsed like the others
  // Unknown words are collected instead of raising an error, so that ParseBoardOptions can report
  // them in its own words.
  app->allow_extras();
  // CLI11 copies these defaults into an option when it is added, so this has to come before the
  // loop. Without it, giving an option twice would be an error.
  app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app->get_formatter()->column_width(36);
  for (const Option& option : kOptions) {
    const std::string name(option.name);
    // `name` is copied because it ends with this turn of the loop; `option` can be a reference, as
    // it refers to the table itself.
    const auto apply = [&options, &readFile, &option, name](const std::string& value) {
      if (std::string error = option.apply(options, value, readFile); !error.empty()) {
        // Leaves app->parse at once and is caught in ParseBoardOptions, where the message reads as
        // the option's name followed by the text from `apply`.
        throw CLI::ValidationError(name, error);
      }
    };
    const std::string help(option.help);
    if (option.value.empty()) {
      // CLI11 would otherwise allow "--flag=value" for a flag, and the value would have no meaning
      // here.
      app->add_flag_callback(
             name, [apply] { apply({}); }, help)
          ->disable_flag_override();
    } else if (option.repeated) {
      // Overrides the default of keeping the last value. The values are applied one by one in the
      // order given, and the first bad one ends the parse.
      app->add_option_function<std::vector<std::string>>(
             name,
             [apply](const std::vector<std::string>& values) {
               for (const std::string& value : values) apply(value);
             },
             help)
          ->type_name(std::string(option.value))
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    } else {
      app->add_option_function<std::string>(name, apply, help)
          ->type_name(std::string(option.value));
    }
  }
  return app;
}

}  // namespace

// `args` holds the words after the program's name; the name itself would be reported as an unknown
// option. The result is either the options with an empty message, or no options and the reason.
// Work goes in three steps: a check of flags and missing values, a reordering of the words, then
// the parse that fills `options`.
ParsedOptions ParseBoardOptions(const std::vector<std::string>& args, const FileReader& readFile) {
  BoardOptions options;
  // Set before the parse so that --epr1 and --epr2 replace them; a default BoardConfig has both
  // sockets empty.
  options.config.epr1 = PatternEprom(EpromType::k27C128);
  options.config.epr2 = BlankEprom(EpromType::k27C128);
  // What CLI11 would word less plainly: a value given to a flag, none to an
  // option at the end.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::size_t equals = args[i].find('=');
    const std::string name = args[i].substr(0, equals);
    const Option* option = Find(name);
    // Unknown words are passed over here and reported after the parse.
    if (option == nullptr) continue;
    if (option->value.empty() && equals != std::string::npos) {
      return {std::nullopt, name + " takes no value"};
    }
    if (!option->value.empty() && equals == std::string::npos && i + 1 == args.size()) {
      return {std::nullopt, name + " needs a value: " + std::string(option->value)};
    }
    // Keeps a value from being looked up as an option: in "--link --model" the second word is the
    // path, not an option lacking its value.
    if (!option->value.empty() && equals == std::string::npos) ++i;  // the value
  }
  // CLI11 takes its words last first. An empty value after "=" ("--epr1=")
  // it would read as none: it is given as a word of its own.
  std::vector<std::string> words;
  // For example, "--model 131 --epr1=" becomes "", "--epr1", "131", "--model". Read from the back,
  // that is --model with 131, then --epr1 with an empty value, which Eprom takes as an empty
  // socket.
  for (auto word = args.rbegin(); word != args.rend(); ++word) {
    if (word->starts_with("--") && word->ends_with('=')) {
      words.emplace_back();
      words.push_back(word->substr(0, word->size() - 1));
    } else {
      words.push_back(*word);
    }
  }
  const std::unique_ptr<CLI::App> app = CommandLine(options, readFile);
  try {
    app->parse(words);
  } catch (const CLI::ParseError& error) {
    // Catches CLI11's own errors and those thrown by the table's callbacks. `options` may be half
    // filled by then and is dropped.
    return {std::nullopt, error.what()};
  }
  // Reached only when every value was accepted, so a bad value is reported before an unknown
  // option. Stray words without dashes end up here as well, and just one is named.
  if (const std::vector<std::string> extra = app->remaining(); !extra.empty()) {
    return {std::nullopt, "unknown option '" + extra.front() + "' (see --help)"};
  }
  return {options, {}};
}

std::string BoardOptionsHelp() {
  BoardOptions unused;
  // Builds the same parser but never parses with it, so neither the options nor the reader is
  // used. The temporary reader lives until the end of the full expression, which covers the call
  // to help().
  return CommandLine(unused, [](const std::string&) { return std::nullopt; })->help();
}

}  // namespace zev::sim
