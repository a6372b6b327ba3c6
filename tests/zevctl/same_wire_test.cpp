// The console and zevctl on the same board with the same image put the same
// bytes on the wire: each operation's exchange is the engine's, whichever
// front end runs it. The console's run starts where its menu calls the
// operation; zevctl's after its identification ("S").
#include <gtest/gtest.h>

#include <functional>

#include "eprom/blank_check.h"
#include "eprom/program_epr2.h"
#include "formats/sha256.h"
#include "images/read_device.h"
#include "mach/erase_mach.h"
#include "mach/program_mach.h"
#include "platform/posix_clock.h"
#include "tests/engine/engine_rig.h"
#include "tests/support/scenario.h"
#include "zevctl/board_job.h"

namespace zev::test {
namespace {

using ctl::Command;
using engine::Device;

// A file that keeps what it was given.
class KeptFile : public OutputFile {
 public:
  // Pieces are appended as they arrive and can be read at once; Commit has nothing to do, so Bytes
  // does not depend on it.
  void Write(std::string_view bytes) override { bytes_ += bytes; }
  void Commit() override {}
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Bytes of every value, never blank: (5 i + 1) mod 256.
std::string Image(std::size_t size) {
  std::string bytes(size, '\0');
  // 5 and 256 share no factor, so each run of 256 bytes holds every value once: 1, 6, 11 and so
  // on, with the first 0 at i = 51 (5 * 51 + 1 = 256).
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((5 * i + 1) % 256);
  return bytes;
}

// The .MAC file a reading of the pattern device gives on this board.
std::string MachImageFile(int model) {
  // The image is produced by a real read of a simulated board, so its layout follows the model and
  // matches what zevctl itself writes. It is needed before any MACH programming case can run.
  sim::BoardConfig config;
  config.model = model;
  config.mach = sim::PatternMach();
  EngineRig rig(config);
  ctl::Request request{.command = Command::kRead, .device = Device::kMach};
  PosixClock clock;
  ctl::ProgressDisplay display(ctl::ProgressStyle::kNone, clock, [](std::string_view) {}, {""});
  ctl::BoardWatch watch(display, 0, clock);
  KeptFile file;
  // EXPECT, not ASSERT, because ASSERT's bare return does not compile in a function that returns a
  // value.
  EXPECT_TRUE(ctl::RunOnBoard(request, "2", {}, rig.session(), watch, &file).Ok());
  return file.Bytes();
}

TEST(SameWire, TheConsoleAndZevctlSendTheSameBytes) {
  struct Case {
    const char* name;
    int model;
    // Alters the configuration from which both boards are built, so contents and injected failures
    // are the same on either side.
    std::function<void(sim::BoardConfig&)> board;
    std::function<void(Program&)> console;
    std::string keys;  // the console's, to the end of the operation
    ctl::Request request;
    // Empty for operations that take no image; the console is then given no file at all.
    std::string file;  // the image both use, named IMAGE.BIN or IMAGE.MAC
  };
  const auto none = [](auto&) {};
  const auto blankEpr2 = [](sim::BoardConfig& b) {
    b.epr2 = sim::BlankEprom(sim::EpromType::k27C256);
  };
  const auto programEpr2 = [](Program& p) { ProgramEpr2(p); };
  const auto programMach = [](Program& p) { ProgramMach(p); };
  // The console keeps protection as state of the program, set before the operation; zevctl carries
  // it in the request. Both forms must lead to the same bytes.
  const auto protectedMach = [](Program& p) {
    p.machProtection = MachProtection::kSet;
    ProgramMach(p);
  };
  const ctl::Request epr2{.command = Command::kProgram, .device = Device::kEpr2};
  const ctl::Request mach{.command = Command::kProgram, .device = Device::kMach};
  ctl::Request protectedRequest = mach;
  protectedRequest.protect = true;
  // Besides plain successes, the table holds an image shorter than the device, a block that fails,
  // a read-back that differs and an erase refused twice. These take the paths where two front ends
  // could most easily drift apart, by stopping or repeating at different points.
  const Case kCases[] = {
      {"program a 27C256", 130, blankEpr2, programEpr2, " \r ", epr2, Image(32768)},
      {"program a 27C256 from a short file", 131, blankEpr2, programEpr2, " \r ", epr2,
       Image(1000)},
      {"program a 27C256 the board fails", 130,
       [&](sim::BoardConfig& b) {
         // Blank first, then the failure on top: replacing the board setup for this case would
         // otherwise lose the blank 27C256 the other two start from.
         blankEpr2(b);
         b.faults.failProgramBlock = 7;
       },
       programEpr2, " \r ", epr2, Image(32768)},
      {"program the MACH of a 130", 130, none, programMach, "\r ", mach, MachImageFile(130)},
      {"program the MACH of a 131", 131, none, programMach, "\r ", mach, MachImageFile(131)},
      {"program and protect the MACH of a 131", 131, none, protectedMach, "\r ", protectedRequest,
       MachImageFile(131)},
      {"a read-back that differs", 130, [](auto& b) { b.faults.wrongVerifyPosition = 9; },
       programMach, "\r ", mach, MachImageFile(130)},
      {"blank check of EPR1",
       130,
       none,
       [](Program& p) { BlankCheck(p, Device::kEpr1); },
       " ",
       {.command = Command::kBlank, .device = Device::kEpr1},
       ""},
      {"blank check of the MACH",
       131,
       none,
       [](Program& p) { BlankCheck(p, Device::kMach); },
       " ",
       {.command = Command::kBlank, .device = Device::kMach},
       ""},
      {"erase the MACH twice refused",
       130,
       [](auto& b) { b.faults.eraseCommandFailures = 2; },
       [](Program& p) { EraseMach(p); },
       " ",
       {.command = Command::kErase, .device = Device::kMach},
       ""},
      {"read EPR1",
       130,
       none,
       [](Program& p) { ReadDevice(p, Device::kEpr1); },
       "E\r ",
       {.command = Command::kRead, .device = Device::kEpr1},
       ""},
      {"read the MACH",
       131,
       none,
       [](Program& p) { ReadDevice(p, Device::kMach); },
       "M\r ",
       {.command = Command::kRead, .device = Device::kMach},
       ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim::BoardConfig config;
    config.model = c.model;
    // Applied once, before either board exists. Each side then gets a board of its own from this
    // configuration, so what the console programs cannot affect zevctl's run.
    c.board(config);
    const bool mac = c.request.device == Device::kMach;
    const std::string fileName = mac ? "IMAGE.MAC" : "IMAGE.BIN";

    Scenario console(config);
    if (!c.file.empty()) console.files().Put(fileName, c.file);
    // All keys are typed ahead, as the operation below runs to its end within one call and leaves
    // no chance to answer its prompts.
    console.keys().Type(c.keys);
    console.Start();
    c.console(console.program());

    EngineRig rig(config);
    ctl::Request request = c.request;
    request.words = "same wire";
    // The same image as the console's file. For an EPROM the contents are passed a second time as
    // eprom; for the MACH that field stays empty and the format tells how to read the bytes.
    const ctl::Input input{.name = fileName,
                           .format = mac ? ctl::ImageFormat::kMac : ctl::ImageFormat::kRaw,
                           .bytes = c.file,
                           .sha256 = Sha256Hex(c.file),
                           .eprom = mac ? "" : c.file};
    PosixClock clock;
    ctl::ProgressDisplay display(ctl::ProgressStyle::kNone, clock, [](std::string_view) {}, {""});
    ctl::BoardWatch watch(display, 0, clock);
    KeptFile output;
    // The result is not checked, since some cases are meant to fail; what counts is the traffic up
    // to that point.
    ctl::RunOnBoard(request, "2", input, rig.session(), watch, &output);

    const std::string& sent = rig.Sent();
    // ASSERT, because front() on an empty string is undefined.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), 'S');
    const std::string consoleSent = console.line().Sent();
    // More than one byte must have gone out, so two runs that both did nothing cannot pass as
    // equal.
    EXPECT_GT(consoleSent.size(), 1u);
    // The leading "S" is cut off, as the console's run has no identification. EXPECT_TRUE with ==
    // keeps a mismatch from printing whole 32 KB streams; the two lengths are reported instead.
    EXPECT_TRUE(sent.substr(1) == consoleSent)
        << "zevctl sent " << sent.size() - 1 << " bytes, the console " << consoleSent.size();
  }
}

}  // namespace
}  // namespace zev::test
