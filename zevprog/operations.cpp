/*
 * Fills the console's Operations table with the eprom, images and mach functions, which reach the
 * main loop as RunConsole's argument.
 */
#include "zevprog/operations.h"

#include "eprom/blank_check.h"
#include "eprom/program_epr2.h"
#include "images/convert_jedec.h"
#include "images/read_device.h"
#include "mach/erase_mach.h"
#include "mach/program_mach.h"

namespace zev {

Operations MakeOperations() {
  Operations ops;
  ops.programEpr2 = ProgramEpr2;
  ops.blankCheck = BlankCheck;
  ops.convertJedec = ConvertJedec;
  ops.readDevice = ReadDevice;
  ops.programMach = ProgramMach;
  ops.eraseMach = EraseMach;
  return ops;
}

}  // namespace zev
