#include "zevctl/board_job.h"

#include <algorithm>
#include <cstdio>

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
#include "zevctl/eprom_image.h"
#include "zevctl/mach_image.h"
#include "zevctl/sha256.h"

namespace zev::ctl {

namespace {

using engine::BoardModel;
using engine::Device;
using engine::FailureKind;

// Ends the command with the engine's failure.
template <typename T>
T Succeeded(const engine::Result<T>& result) {
  if (!result.Ok()) throw Refused{FromEngine(result.Error())};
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

std::string Hex4(std::size_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04zX", value);
  return text;
}

// What an image too large for the EPROM would lose, in words.
Refusal TooLarge(std::size_t lost, const EpromType& type, const Input& input) {
  // A text's data may only need their --base.
  if (input.data) {
    return {ExitStatus::kFile, "outside_eprom", "file",
            OutsideEprom(*input.data, type.size, "the " + std::string(type.name))};
  }
  return {ExitStatus::kFile, "image_too_large", "image",
          "byte " + Hex4(lost) + " lies past the " + std::string(type.name) + "'s " +
              std::to_string(type.size) + " bytes and is not erased (--force cuts the image)"};
}

// The file a reading or a conversion fills, with its facts in the record.
void Save(OutputFile& output, const std::string& bytes, Outcome& outcome) {
  output.Write(bytes);
  try {
    output.Commit();
  } catch (const RuntimeFailure& failure) {
    throw Refused{FromFile(failure)};
  }
  outcome.fileSha256 = Sha256Hex(bytes);
  outcome.imageSize = bytes.size();
}

void Read(const Request& request, const Input& input, engine::Session& session, BoardWatch& watch,
          BoardModel model, OutputFile& output, Outcome& outcome) {
  const std::string device = DeviceName(request.device);
  if (request.device == Device::kMach) {
    watch.Begin({.operation = "read mach", .total = kMachCells, .unit = "cells"});
    const engine::MachReading reading = Succeeded(engine::ReadMach(session, watch));
    Save(output, MacFileOfReading(reading.values, model, request.protect), outcome);
    outcome.checksum = reading.checksum;
    outcome.summary = "MACH read: " + std::to_string(kMachCells) + " cells, ZEV" +
                      ModelName(model) + " layout, checksum " + reading.checksum;
    return;
  }
  watch.Begin({.operation = request.words, .unit = "bytes", .blockUnits = kEpromReadBlockSize});
  const engine::EpromReading reading =
      Succeeded(engine::ReadEprom(session, SocketOf(request.device), watch));
  Save(output, EncodeEpromImage(reading.bytes, input.format, request.base.value_or(0)), outcome);
  outcome.checksum = reading.checksum;
  outcome.summary = device + " read: " + std::string(reading.type->name) + ", " +
                    std::to_string(reading.bytes.size()) + " bytes, checksum " + reading.checksum;
}

void Blank(const Request& request, engine::Session& session, BoardWatch& watch, Outcome& outcome) {
  watch.Begin({.operation = request.words});
  const engine::BlankDevice blank = Succeeded(engine::CheckBlank(session, request.device, watch));
  outcome.summary = DeviceName(request.device) + " blank";
  if (blank.type != nullptr) outcome.summary += ": " + std::string(blank.type->name);
}

void ProgramEpr2(const Request& request, const Input& input, engine::Session& session,
                 BoardWatch& watch, Outcome& outcome) {
  watch.Begin({.operation = request.words, .unit = "bytes", .blockUnits = kEpromProgramBlockSize});
  const auto result =
      engine::ProgramEpr2(session, input.eprom, watch,
                          request.force ? engine::Oversize::kCut : engine::Oversize::kRefuse);
  if (!result.Ok() && result.Error().kind == FailureKind::kImageTooLarge) {
    throw Refused{TooLarge(result.Error().cell, *watch.Type(), input)};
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
                    std::to_string(programming.blocksProgrammed) + " blocks, checksum " +
                    outcome.checksum;
}

void Mach(const Request& request, const Input& input, engine::Session& session, BoardWatch& watch,
          BoardModel model, Outcome& outcome) {
  const MachImage image =
      MachImageFor(input.bytes, input.format, model, request.protect, request.force);
  outcome.jedecChecks = image.checks;
  if (request.command == Command::kVerify) {
    watch.Begin({.operation = request.words, .total = kMachCells, .unit = "cells"});
    const engine::MachVerification verification =
        Succeeded(engine::VerifyMach(session, *image.table, model, watch));
    outcome.checksum = verification.checksum;
    outcome.summary = "MACH verified: " + std::to_string(kMachCells) +
                      " cells as the image, checksum " + verification.checksum;
    return;
  }
  watch.Begin({.operation = request.words,
               .total = 2 * kMachCells,
               .unit = "cells",
               .blockUnits = kMachBlockValues,
               .readBackBase = kMachCells});
  const engine::MachProgramming programming =
      Succeeded(engine::ProgramMach(session, *image.table, model, request.protect, watch));
  outcome.checksum = programming.checksum;
  outcome.summary = "MACH programmed: " + std::to_string(programming.blocks) +
                    " blocks, verified, checksum " + programming.checksum;
  if (request.protect && model == BoardModel::k131) outcome.summary += ", protected";
}

void VerifyEprom(const Request& request, const Input& input, engine::Session& session,
                 BoardWatch& watch, Outcome& outcome) {
  watch.Begin({.operation = request.words, .unit = "bytes", .blockUnits = kEpromReadBlockSize});
  const engine::EpromReading reading =
      Succeeded(engine::VerifyEprom(session, SocketOf(request.device), input.eprom, watch));
  if (const auto lost = engine::FirstLostByte(input.eprom, reading.type->size);
      lost && !request.force) {
    throw Refused{TooLarge(*lost, *reading.type, input)};
  }
  outcome.checksum = reading.checksum;
  outcome.summary = DeviceName(request.device) + " verified: " + std::string(reading.type->name) +
                    ", " + std::to_string(reading.bytes.size()) + " bytes as the image, checksum " +
                    reading.checksum;
}

void Convert(const Request& request, const Input& input, BoardModel model, OutputFile& output,
             Outcome& outcome) {
  const Conversion conversion = ConvertJedecFile(input.bytes, model, request.protect);
  outcome.jedecChecks = conversion.checks;
  RequirePassed(conversion.checks, request.force);
  Save(output, conversion.mac, outcome);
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
    outcome.summary += CheckLine(check);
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

// The file the command read, if it read one; a file it writes is described
// once written.
void Describe(const Input& input, Outcome& outcome) {
  if (input.name.empty()) return;
  outcome.fileName = input.name;
  if (input.sha256.empty()) return;
  outcome.fileSha256 = input.sha256;
  outcome.imageSize =
      input.eprom.empty() ? input.bytes.size() : EpromImageSize(input.eprom, input.format);
}

// The port opened and the board identified: its model.
BoardModel Identified(const std::string& port, engine::Session& session, BoardWatch& watch,
                      Outcome& outcome) {
  try {
    session.Link().Open(port);
  } catch (const RuntimeFailure& failure) {
    throw Refused{FromPort(failure)};
  }
  watch.Begin({.operation = "identify"});
  const auto identified = engine::Identify(session, watch);
  outcome.identity = watch.Identity();
  return Succeeded(identified).model;
}

bool Protects(const Request& request) {
  return request.protect &&
         (request.command == Command::kConvert ||
          (request.command == Command::kProgram && request.device == Device::kMach));
}

}  // namespace

Outcome RunOnBoard(const Request& request, const std::string& port, const Input& input,
                   engine::Session& session, BoardWatch& watch, OutputFile* output) {
  Outcome outcome;
  Describe(input, outcome);
  try {
    if (request.command == Command::kCheck) {
      // A board that does not answer leaves the device uncompared.
      std::optional<BoardModel> board;
      try {
        board = Identified(port, session, watch, outcome);
      } catch (const Refused&) {
        outcome.identity.clear();
      }
      Check(request, input, board, outcome);
      return outcome;
    }
    const BoardModel model = Identified(port, session, watch, outcome);
    if (Protects(request) && model == BoardModel::k130) {
      throw Refused{{ExitStatus::kUsage, "usage", "usage", kNoProtection}};
    }
    switch (request.command) {
      case Command::kIdentify:
        outcome.summary = outcome.identity + ": model " + ModelName(model) + ", switches right";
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
          Mach(request, input, session, watch, model, outcome);
        } else if (request.command == Command::kProgram) {
          ProgramEpr2(request, input, session, watch, outcome);
        } else {
          VerifyEprom(request, input, session, watch, outcome);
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
  } catch (const Refused& refused) {
    Fill(outcome, refused.refusal);
  }
  return outcome;
}

Outcome RunWithoutBoard(const Request& request, const Input& input, OutputFile* output) {
  Outcome outcome;
  Describe(input, outcome);
  try {
    if (request.command == Command::kCheck) {
      Check(request, input, std::nullopt, outcome);
    } else {
      Convert(request, input, *request.model, *output, outcome);
    }
  } catch (const Refused& refused) {
    Fill(outcome, refused.refusal);
  }
  return outcome;
}

}  // namespace zev::ctl
