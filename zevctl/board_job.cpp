#include "zevctl/board_job.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "device/hex_text.h"
#include "device/mach_geometry.h"
#include "engine/blank_check.h"
#include "engine/checksum.h"
#include "engine/eprom_blocks.h"
#include "engine/erase_mach.h"
#include "engine/identify.h"
#include "engine/program_epr2.h"
#include "engine/program_mach.h"
#include "engine/read_device.h"
#include "engine/verify_eprom.h"
#include "engine/verify_mach.h"
#include "formats/mac_layout.h"
#include "formats/sha256.h"
#include "platform/port_name.h"
#include "platform/port_paths.h"
#include "platform/serial_link.h"
#include "zevctl/differences.h"
#include "zevctl/eprom_image.h"
#include "zevctl/mach_image.h"

namespace zev::ctl {

namespace {

using engine::Device;
using engine::FailureKind;

// The engine's failure, on its way to the board's outcome.
struct EngineFailed {
  engine::Failure failure;
};

// Ends the command with the engine's failure.
template <typename T>
T Succeeded(const engine::Result<T>& result) {
  if (!result.Ok()) throw EngineFailed{result.Error()};
  return result.Value();
}

std::string DeviceName(Device device) {
  switch (device) {
    case Device::kEpr1:
      return "EPR1";
    case Device::kEpr2:
      return "EPR2";
    case Device::kMach:
      break;
  }
  return "MACH";
}

engine::Socket SocketOf(Device device) {
  return device == Device::kEpr2 ? engine::Socket::kEpr2 : engine::Socket::kEpr1;
}

std::string ModelName(BoardModel model) { return model == BoardModel::k131 ? "131" : "130"; }

MachProtection ProtectionOf(const Request& request) {
  return request.protect ? MachProtection::kSet : MachProtection::kClear;
}

// What an image too large for the EPROM would lose, in words.
Refusal TooLarge(std::size_t lost, const EpromType& type, const Input& input) {
  // A text's data may only need their --base.
  if (input.data) {
    return {ExitStatus::kFile, "outside_eprom", "file",
            OutsideEprom(*input.data, type.size, "the " + std::string(type.name))};
  }
  return {ExitStatus::kFile, "image_too_large", "image",
          "byte " + HexText(lost, 4) + " lies past the " + std::string(type.name) + "'s " +
              std::to_string(type.size) + " bytes and is not erased (--force cuts the image)"};
}

// What a verification that compared found, to --diff's file (nullptr:
// none asked for).
template <typename T>
void KeepDifferences(OutputFile* file, const engine::Result<T>& result, int valueDigits) {
  if (file == nullptr) return;
  if (result.Ok()) {
    WriteDifferences(*file, {}, valueDigits);
  } else if (result.Error().kind == FailureKind::kVerificationMismatch) {
    WriteDifferences(*file, result.Error().differences, valueDigits);
  }
}

// The file a reading or a conversion fills; its digest once it is there.
// A file that cannot be written whole is a file error: its temporary goes
// with the output, and a file of its name is left as it was.
std::string Save(OutputFile& output, const std::string& bytes) {
  try {
    output.Write(bytes);
    output.Commit();
  } catch (const RuntimeFailure& failure) {
    throw Refused{FromFile(failure)};
  }
  return Sha256Hex(bytes);
}

// The board's checksum of what it sent against the sum of what came: a
// line that changed, lost or added bytes makes them differ.
void RequireSameChecksum(const std::string& board, const std::string& own, const char* again) {
  if (engine::SameReadingChecksum(board, own)) return;
  throw Refused{{ExitStatus::kLink, "checksum_differs", "reading",
                 "the board's checksum " + Escaped(board) + " differs from the data's " + own +
                     ": the line changed bytes; " + again}};
}

// The file a reading wrote, in the record.
void DescribeWritten(const std::string& file, std::size_t dataBytes, OutputFile& output,
                     Outcome& outcome) {
  outcome.fileSha256 = Save(output, file);
  outcome.fileSize = file.size();
  outcome.imageSize = dataBytes;
}

void Read(const Request& request, const Input& input, engine::Session& session, BoardWatch& watch,
          BoardModel model, OutputFile& output, Outcome& outcome) {
  const std::string device = DeviceName(request.device);
  if (request.device == Device::kMach) {
    watch.Begin({.operation = "read mach", .total = kMachCells, .unit = "cells"});
    const engine::MachReading reading = Succeeded(engine::ReadMach(session, watch));
    outcome.checksum = reading.checksum;
    RequireSameChecksum(reading.checksum, reading.dataChecksum, "read again");
    DescribeWritten(MacFileOfReading(reading.values, model, ProtectionOf(request)), kMachCells,
                    output, outcome);
    outcome.summary = "MACH read: " + std::to_string(kMachCells) + " cells, ZEV" +
                      ModelName(model) + " layout, checksum " + Escaped(reading.checksum);
    return;
  }
  watch.Begin({.operation = request.words, .unit = "bytes", .blockUnits = kEpromReadBlockSize});
  const engine::EpromReading reading =
      Succeeded(engine::ReadEprom(session, SocketOf(request.device), watch));
  outcome.checksum = reading.checksum;
  RequireSameChecksum(reading.checksum, reading.dataChecksum, "read again");
  DescribeWritten(EncodeEpromImage(reading.bytes, input.format, request.base.value_or(0)),
                  reading.bytes.size(), output, outcome);
  outcome.summary = device + " read: " + std::string(reading.type->name) + ", " +
                    std::to_string(reading.bytes.size()) + " bytes, checksum " +
                    Escaped(reading.checksum);
}

void Blank(const Request& request, engine::Session& session, BoardWatch& watch, Outcome& outcome) {
  watch.Begin({.operation = request.words});
  const engine::BlankDevice blank = Succeeded(engine::CheckBlank(session, request.device, watch));
  outcome.summary = DeviceName(request.device) + " blank";
  if (blank.type != nullptr) outcome.summary += ": " + std::string(blank.type->name);
}

[[noreturn]] void WrongBoard(const std::string& what, const std::string& detail) {
  throw Refused{{ExitStatus::kWrongBoard, "wrong_board", what, detail}};
}

// The part in the socket is the job's type, as far as the board has said.
void RequireJobEprom(const BoardWatch& watch, const EpromType& wanted) {
  const EpromType* type = watch.Type();
  if (type == nullptr || std::string_view(type->name) == wanted.name) return;
  WrongBoard("EPROM type", "the board reports a " + std::string(type->name) +
                               ", the job is for a " + std::string(wanted.name));
}

// `required`: the EPROM type a job asks for; another is refused before any
// block is sent.
void ProgramEpr2(const Request& request, const Input& input, engine::Session& session,
                 BoardWatch& watch, Outcome& outcome, const EpromType* required = nullptr) {
  watch.Begin({.operation = request.words, .unit = "bytes", .blockUnits = kEpromProgramBlockSize});
  const auto result = engine::ProgramEpr2(
      session, input.eprom, watch,
      request.force ? engine::Oversize::kCut : engine::Oversize::kRefuse, required);
  if (!result.Ok() && result.Error().kind == FailureKind::kImageTooLarge) {
    throw Refused{TooLarge(result.Error().cell, *watch.Type(), input)};
  }
  if (!result.Ok() && result.Error().kind == FailureKind::kWrongEpromType) {
    RequireJobEprom(watch, *required);
  }
  const engine::Epr2Programming programming = Succeeded(result);
  // The board echoed every block's sum, so theirs is the sum of the EPROM's
  // contents as programmed, as a reading of it will report.
  unsigned long sum = 0;
  for (int block = 1; block <= programming.blocksProgrammed; ++block) {
    for (const char byte : engine::EpromBlock(input.eprom, block)) {
      sum += static_cast<unsigned char>(byte);
    }
  }
  outcome.checksum = engine::ChecksumText(sum);
  outcome.summary = "EPR2 programmed: " + std::string(programming.type->name) + ", " +
                    std::to_string(static_cast<std::size_t>(programming.blocksProgrammed) *
                                   kEpromProgramBlockSize) +
                    " bytes, checksum " + outcome.checksum;
}

void Mach(const Request& request, const Input& input, engine::Session& session, BoardWatch& watch,
          BoardModel model, OutputFile* differences, Outcome& outcome) {
  const MachImage image =
      MachImageFor(input.bytes, input.format, model, ProtectionOf(request), request.force);
  outcome.jedecChecks = image.checks;
  if (request.command == Command::kVerify) {
    watch.Begin({.operation = request.words, .total = kMachCells, .unit = "cells"});
    const auto result = engine::VerifyMach(session, *image.table, model, watch);
    KeepDifferences(differences, result, 1);
    const engine::MachVerification verification = Succeeded(result);
    outcome.checksum = verification.checksum;
    outcome.summary = "MACH verified: " + std::to_string(kMachCells) +
                      " cells as the image, checksum " + Escaped(verification.checksum);
    return;
  }
  watch.Begin({.operation = request.words,
               .total = kMachCells,
               .unit = "cells",
               .blockUnits = kMachBlockValues,
               .readBack = request.words + " (read-back)"});
  const engine::MachProgramming programming =
      Succeeded(engine::ProgramMach(session, *image.table, model, ProtectionOf(request), watch));
  outcome.checksum = programming.checksum;
  outcome.summary = "MACH programmed: " + std::to_string(kMachCells) +
                    " cells, verified, checksum " + Escaped(programming.checksum);
  if (request.protect && model == BoardModel::k131) outcome.summary += ", protected";
}

void VerifyEprom(const Request& request, const Input& input, engine::Session& session,
                 BoardWatch& watch, OutputFile* differences, Outcome& outcome) {
  watch.Begin({.operation = request.words, .unit = "bytes", .blockUnits = kEpromReadBlockSize});
  const auto result = engine::VerifyEprom(session, SocketOf(request.device), input.eprom, watch);
  KeepDifferences(differences, result, 2);
  const engine::EpromReading reading = Succeeded(result);
  outcome.checksum = reading.checksum;
  RequireSameChecksum(reading.checksum, reading.dataChecksum, "verify again");
  if (const auto lost = engine::FirstLostByte(input.eprom, reading.type->size);
      lost && !request.force) {
    throw Refused{TooLarge(*lost, *reading.type, input)};
  }
  outcome.summary = DeviceName(request.device) + " verified: " + std::string(reading.type->name) +
                    ", " + std::to_string(reading.bytes.size()) + " bytes as the image, checksum " +
                    Escaped(reading.checksum);
}

void Convert(const Request& request, const Input& input, BoardModel model, OutputFile& output,
             Outcome& outcome) {
  const JedecConversion conversion = ConvertJedecFile(input.bytes, model, ProtectionOf(request));
  outcome.jedecChecks = conversion.checks;
  RequirePassed(conversion.checks, request.force);
  outcome.outputSha256 = Save(output, conversion.mac);
  outcome.summary = "converted for the ZEV" + ModelName(model) + ": " +
                    std::to_string(conversion.mac.size()) + " bytes";
}

// The device is compared with --model, else with the board that answered.
void Check(const Request& request, const Input& input, std::optional<BoardModel> board,
           Outcome& outcome) {
  const std::vector<JedecCheck> checks =
      CheckJedecFile(input.bytes, request.model ? request.model : board);
  for (const JedecCheck& check : checks) {
    if (!outcome.summary.empty()) outcome.summary += "\n";
    outcome.summary += JedecCheckLine(check);
  }
  outcome.jedecChecks = checks;
  if (!AllChecksPassed(checks)) {
    outcome.status = static_cast<int>(ExitStatus::kFile);
    outcome.result = "jedec_check_failed";
    outcome.what = "JEDEC check";
    outcome.detail = "the file fails a check";
  }
}

void Fill(Outcome& outcome, const Refusal& refusal) {
  outcome.status = static_cast<int>(refusal.status);
  outcome.result = refusal.result;
  outcome.what = refusal.what;
  outcome.detail = refusal.detail;
}

// Where the engine's failure happened, when it says so itself.
std::optional<Position> PositionOf(const engine::Failure& failure, const BoardWatch& watch) {
  switch (failure.kind) {
    case FailureKind::kVerificationMismatch:
      if (failure.step == engine::Step::kVerification) {
        return Position{"cell", failure.cell, kMachCells};
      }
      return Position{"byte", failure.cell, watch.Type() == nullptr ? 0 : watch.Type()->size};
    case FailureKind::kValueOutOfRange:
      return Position{"cell", failure.cell, kMachCells};
    case FailureKind::kNotBlank: {
      // The first programmed address, in the board's four hexadecimal digits.
      const std::optional<std::uint64_t> address = HexValue(failure.address);
      if (!address) return watch.Reached();
      return Position{"byte", *address, watch.Type() == nullptr ? 0 : watch.Type()->size};
    }
    default:
      return watch.Reached();
  }
}

// The file a command works on, as the record names it.
std::string AbsoluteName(const std::string& name) {
  if (name == "-") return name;
  return std::filesystem::absolute(name).lexically_normal().string();
}

// The file the command read, if it read one; a file it writes is described
// once written.
void Describe(const Request& request, const Input& input, Outcome& outcome) {
  if (input.name.empty()) return;
  outcome.fileName = AbsoluteName(input.name);
  if (input.sha256.empty()) return;
  outcome.fileSha256 = input.sha256;
  outcome.fileSize = input.bytes.size();
  // The MACH's image is its cells, whatever file carries them.
  const bool mach = request.device == Device::kMach || request.command == Command::kConvert ||
                    request.command == Command::kCheck;
  outcome.imageSize = mach ? kMachCells : EpromImageSize(input.eprom, input.format);
}

// "tcp:HOST:PORT" as the telnet port of the same server.
std::string TelnetPortFor(const std::string& port) {
  const std::string device = PortDevice(port);
  if (device.starts_with("tcp:")) return "rfc2217:" + device.substr(4);
  return "rfc2217:HOST:PORT";
}

// What the board says it is must be text before anything else is asked of
// it: bytes that are not are another kind of peer, a telnet server's
// negotiation the likeliest. An identity of text that is neither known one
// is taken as the console takes it.
void CheckIdentity(const std::string& identity, const std::string& port, Outcome& outcome) {
  const bool text = std::all_of(identity.begin(), identity.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  if (!text) {
    std::string detail = "the board's identity \"" + Escaped(identity) + "\" is not text";
    // The telnet IAC (0xFF) that opens a server's negotiation is taken as the
    // acknowledgement of "S"; the rest of it fills the identity.
    if (identity.find('\xFF') != std::string::npos) {
      detail += ": the server speaks telnet: use " + TelnetPortFor(port);
    }
    throw Refused{{ExitStatus::kLink, "dialogue_problem", "identification", detail}};
  }
  if (!engine::KnownIdentity(identity)) {
    outcome.warnings.push_back("unknown board identity \"" + identity + "\", taken as a 130 board");
  }
}

// The port opened and the board identified: its model.
BoardModel Identified(const std::string& port, engine::Session& session, BoardWatch& watch,
                      Outcome& outcome) {
  const PortPaths paths = PathsOfPort(port);
  outcome.portDevice = paths.device;
  outcome.portById = paths.byId;
  try {
    session.Link().Open(port);
  } catch (const RuntimeFailure& failure) {
    throw Refused{FromPort(failure)};
  }
  watch.Begin({.operation = "identify"});
  const auto identified = engine::Identify(session, watch);
  outcome.identity = watch.Identity();
  if (!outcome.identity.empty()) CheckIdentity(outcome.identity, port, outcome);
  return Succeeded(identified).model;
}

bool Protects(const Request& request) {
  return request.protect &&
         (request.command == Command::kConvert ||
          (request.command == Command::kProgram && request.device == Device::kMach));
}

// Whatever ends the operation, the outcome says it: nothing leaves a
// board's run as an exception.
template <typename Body>
void Guarded(Outcome& outcome, Micros waitLimit, const BoardWatch* watch, Body&& body) {
  try {
    std::forward<Body>(body)();
  } catch (const Refused& refused) {
    Fill(outcome, refused.refusal);
  } catch (const EngineFailed& failed) {
    Fill(outcome, FromEngine(failed.failure, waitLimit));
    if (watch != nullptr) outcome.position = PositionOf(failed.failure, *watch);
  } catch (const ProgramExit& exit) {
    Fill(outcome, FromSignal(exit.Status()));
  } catch (const RuntimeFailure& failure) {
    // With a board, a failure of the line the engine did not take as its
    // own; without one, only files are there to fail.
    if (watch == nullptr) {
      Fill(outcome, FromFile(failure));
    } else {
      const bool lost = dynamic_cast<const LostLine*>(&failure) != nullptr;
      Fill(outcome, {ExitStatus::kLink, lost ? "line_lost" : "line_error", "line",
                     FailureText(failure.Detail(), failure.Reason())});
    }
  } catch (const std::exception& failure) {
    Fill(outcome, FromUnexpected(failure.what()));
  } catch (...) {
    Fill(outcome, FromUnexpected("an exception of unknown type"));
  }
  if (watch == nullptr) return;
  if (!outcome.Ok() && !outcome.position) outcome.position = watch->Reached();
  if (watch->Type() != nullptr) outcome.epromType = watch->Type()->name;
}

}  // namespace

Outcome RunOnBoard(const Request& request, const std::string& port, const Input& input,
                   engine::Session& session, BoardWatch& watch, OutputFile* output) {
  Outcome outcome;
  Describe(request, input, outcome);
  Guarded(outcome, request.timeout, &watch, [&] {
    if (request.command == Command::kCheck) {
      // A board that does not answer leaves the device uncompared.
      std::optional<BoardModel> board;
      try {
        board = Identified(port, session, watch, outcome);
      } catch (const Refused&) {
        outcome.identity.clear();
      } catch (const EngineFailed&) {
        outcome.identity.clear();
      }
      Check(request, input, board, outcome);
      return;
    }
    const BoardModel model = Identified(port, session, watch, outcome);
    if (Protects(request) && model == BoardModel::k130) {
      throw Refused{{ExitStatus::kUsage, "usage", "usage", kNoProtection}};
    }
    switch (request.command) {
      case Command::kIdentify:
        outcome.summary =
            Escaped(outcome.identity) + ": model " + ModelName(model) + ", switches right";
        break;
      case Command::kRead:
        Read(request, input, session, watch, model, *output, outcome);
        break;
      case Command::kBlank:
        Blank(request, session, watch, outcome);
        break;
      case Command::kProgram:
      case Command::kVerify:
        if (request.device == Device::kMach) {
          Mach(request, input, session, watch, model, output, outcome);
        } else if (request.command == Command::kProgram) {
          ProgramEpr2(request, input, session, watch, outcome);
        } else {
          VerifyEprom(request, input, session, watch, output, outcome);
        }
        break;
      case Command::kErase:
        watch.Begin({.operation = request.words});
        Succeeded(engine::EraseMach(session, watch));
        outcome.summary = "MACH erased";
        break;
      case Command::kConvert:
        Convert(request, input, model, *output, outcome);
        break;
      case Command::kCheck:
        break;
    }
    watch.Complete();
  });
  return outcome;
}

namespace {

Command CommandOf(station::JobStep step) {
  switch (step) {
    case station::JobStep::kBlank:
      return Command::kBlank;
    case station::JobStep::kProgram:
      break;
    case station::JobStep::kVerify:
      return Command::kVerify;
  }
  return Command::kProgram;
}

// The command line a step of the job stands for.
Request StepRequest(const PartPlan& plan, station::JobStep step) {
  Request request;
  request.command = CommandOf(step);
  const bool mach = plan.job.device == station::JobDevice::kMach;
  request.device = mach ? Device::kMach : Device::kEpr2;
  request.words = std::string(station::StepName(step)) + (mach ? " mach" : " epr2");
  request.file = plan.input.name;
  request.timeout = plan.timeout;
  request.protect = plan.job.protect;
  return request;
}

}  // namespace

Outcome RunPartOnBoard(const PartPlan& plan, const std::string& port, engine::Session& session,
                       BoardWatch& watch) {
  const station::Job& job = plan.job;
  const Input& input = plan.input;
  Outcome outcome;
  Describe(StepRequest(plan, station::JobStep::kProgram), input, outcome);
  Guarded(outcome, plan.timeout, &watch, [&] {
    const BoardModel model = Identified(port, session, watch, outcome);
    if (job.model && model != *job.model) {
      WrongBoard("board",
                 "a " + ModelName(model) + " board, the job is for a " + ModelName(*job.model));
    }
    const bool mach = job.device == station::JobDevice::kMach;
    if (mach && job.protect && model == BoardModel::k130) WrongBoard("board", kNoProtection);
    for (const station::JobStep step : job.steps) {
      const Request request = StepRequest(plan, step);
      if (request.command == Command::kBlank) {
        Blank(request, session, watch, outcome);
      } else if (mach) {
        Mach(request, input, session, watch, model, nullptr, outcome);
      } else if (request.command == Command::kProgram) {
        ProgramEpr2(request, input, session, watch, outcome, job.eprom);
      } else {
        VerifyEprom(request, input, session, watch, nullptr, outcome);
      }
      if (!mach) RequireJobEprom(watch, *job.eprom);
      watch.Complete();
    }
  });
  return outcome;
}

Outcome RunWithoutBoard(const Request& request, const Input& input, OutputFile* output) {
  Outcome outcome;
  Describe(request, input, outcome);
  Guarded(outcome, request.timeout, nullptr, [&] {
    if (request.command == Command::kCheck) {
      Check(request, input, std::nullopt, outcome);
    } else {
      Convert(request, input, *request.model, *output, outcome);
    }
  });
  return outcome;
}

}  // namespace zev::ctl
