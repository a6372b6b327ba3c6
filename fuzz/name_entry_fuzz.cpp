// Keys of any kind typed into the file-name entry, always ended by Enter:
// the name is what the keys made of the line (at most 40 characters, cut at
// a comma, trimmed, upper-cased), only row 12 from column 36 changes, and a
// device reading either saves under the 8-character image name or is
// refused by the file store; nothing else happens.
#include <cstdint>
#include <string>

#include "console/layout.h"
#include "fuzz/fuzz_input.h"
#include "images/name_entry.h"
#include "images/read_device.h"
#include "platform/error_number.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "tests/support/scenario.h"

namespace {

using zev::fuzz::FuzzInput;
using zev::fuzz::Require;

struct Typed {
  std::string line;  // as the entry should hold it when Enter comes
  bool ended = false;
  bool slash = false;
};

// The entry's rules, key by key.
void Apply(Typed& typed, const std::string& key) {
  if (typed.ended || key.size() != 1) return;
  char c = key[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == '\r') {
    typed.ended = true;
  } else if (c == '\x1B') {
    typed.line.clear();
    typed.ended = true;
  } else if (c == '\b') {
    if (!typed.line.empty()) typed.line.pop_back();
  } else if (static_cast<unsigned char>(c) >= 32 && c != 127 && typed.line.size() < 40) {
    typed.line += c;
    typed.slash = typed.slash || c == '/';
  }
}

std::string NameOf(std::string line) {
  line = line.substr(0, line.find(','));
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

void CheckName(const std::string& name, const Typed& typed) {
  Require(name == NameOf(typed.line));
  Require(name.size() <= zev::kNameMaxTyped);
  Require(name.find(',') == std::string::npos);
  Require(name.find('/') == std::string::npos || typed.slash);
  for (char c : name) Require(static_cast<unsigned char>(c) >= 32 && !(c >= 'a' && c <= 'z'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t mode = input.Byte();
  zev::sim::BoardConfig config;
  config.epr1 = zev::sim::BlankEprom(zev::sim::EpromType::k27C64);
  config.epr2 = zev::sim::PatternEprom(zev::sim::EpromType::k27C64);
  zev::test::Scenario s(config);
  s.Start();

  // Keys after Enter would reach the reading's prompts, so none are pressed.
  Typed typed;
  while (!input.Empty() && !typed.ended) {
    const std::uint8_t byte = input.Byte();
    // A zero byte starts a key without a character, as the keyboard sends it.
    const std::string key = byte == 0 ? zev::ExtendedKey(static_cast<char>(input.Byte()))
                                      : std::string(1, static_cast<char>(byte));
    s.keys().Press(key);
    Apply(typed, key);
  }
  if (!typed.ended) {
    s.keys().Type("\r");
    Apply(typed, "\r");
  }

  if ((mode & 1) == 0) {
    const zev::TextScreen before = s.screen();
    const std::string name = zev::EnterFileName(s.program());
    CheckName(name, typed);
    Require(!s.screen().CursorVisible());
    for (int row = 1; row <= zev::TextScreen::kRows; ++row) {
      for (int col = 1; col <= zev::TextScreen::kCols; ++col) {
        const bool field = row == zev::layout::kNameRow && col >= zev::layout::kNameColumn &&
                           col < zev::layout::kNameColumn + static_cast<int>(zev::kNameMaxTyped);
        if (!field) Require(s.screen().At(row, col) == before.At(row, col));
      }
    }
    const std::string image = zev::ImageFileName(name, ".BIN");
    // One character of the name a byte of code page 437, one of the file's
    // name a UTF-8 character.
    Require(zev::TextLength(image) == std::min<std::size_t>(name.size(), 8) + 4);
    return 0;
  }

  // The same keys in a device reading, with keys for its closing prompt.
  s.keys().Type("  ");
  const std::string name = NameOf(typed.line);
  const std::string image = zev::ImageFileName(name, ".BIN");
  try {
    zev::ReadDevice(s.program(),
                    (mode & 2) != 0 ? zev::engine::Device::kEpr2 : zev::engine::Device::kEpr1);
    Require(name.empty() ? s.files().Files().empty() : s.files().Has(image));
  } catch (const zev::RuntimeFailure& failure) {
    Require(failure.Number() == zev::ErrorNumber::kBadFileName && !zev::IsPlainFileName(image));
    Require(s.files().Files().empty());
  } catch (const zev::ProgramExit&) {
    // F at the closing prompt ends the program: only typed names may carry it.
    Require(false);
  }
  return 0;
}
