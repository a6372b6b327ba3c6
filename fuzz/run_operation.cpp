/*
 * Runs what a set-up names on a program handed in by the caller. The whole console goes through
 * RunConsole with a table of operations; any other operation is called directly, once StartAsMenu
 * has opened the link and set the fields it would find. The set-up's board and protection are
 * applied only on that direct path. Nothing is caught here.
 */
#include "fuzz/run_operation.h"

#include "console/main_loop.h"
#include "eprom/blank_check.h"
#include "eprom/program_epr2.h"
#include "images/convert_jedec.h"
#include "images/read_device.h"
#include "mach/erase_mach.h"
#include "mach/program_mach.h"
#include "zevprog/operations.h"

namespace zev::fuzz {

namespace {

// The state start-up and the menu leave behind for an operation.
void StartAsMenu(Program& p, const RunSetup& setup) {
  p.board.Link().Open("2");
  p.errorHandlerInstalled = true;
  p.messageColours = {14, 0};
  // Without board131 the model stays as the program had it, while the protection below is set
  // either way.
  if (setup.board131) p.boardModel = BoardModel::k131;
  p.machProtection = setup.protection ? MachProtection::kSet : MachProtection::kClear;
}

}  // namespace

void RunOperation(Program& p, const RunSetup& setup) {
  if (setup.operation == Operation::kWholeConsole) {
    Operations ops = MakeOperations();
    // Whatever the menu table lacks yet, the run still reaches.
    if (!ops.programMach) ops.programMach = ProgramMach;
    // Only an empty entry is filled, so an operation that MakeOperations supplies is the one that
    // runs.
    if (!ops.eraseMach) ops.eraseMach = EraseMach;
    RunConsole(p, "", ops);
    return;
  }
  StartAsMenu(p, setup);
  switch (setup.operation) {
    case Operation::kReadEpr1:
      return ReadDevice(p, engine::Device::kEpr1);
    case Operation::kReadEpr2:
      return ReadDevice(p, engine::Device::kEpr2);
    case Operation::kReadMach:
      return ReadDevice(p, engine::Device::kMach);
    case Operation::kBlankEpr1:
      return BlankCheck(p, engine::Device::kEpr1);
    case Operation::kBlankEpr2:
      return BlankCheck(p, engine::Device::kEpr2);
    case Operation::kBlankMach:
      return BlankCheck(p, engine::Device::kMach);
    case Operation::kProgramEpr2:
      return ProgramEpr2(p);
    case Operation::kProgramMach:
      return ProgramMach(p);
    case Operation::kEraseMach:
      return EraseMach(p);
    case Operation::kConvertJedec:
      return ConvertJedec(p);
    // Already handled before the switch; the case is here so that each operation has one.
    case Operation::kWholeConsole:
      return;
  }
}

}  // namespace zev::fuzz
