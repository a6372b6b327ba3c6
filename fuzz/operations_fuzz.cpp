// The host side of every operation, and of the whole menu loop, against a
// board and an operator made of the fuzz input. A run may end the program,
// fail with a run-time error or stop where the input runs out; anything else
// escaping, a crash or a sanitizer report is a finding. Every image file the
// run leaves behind is a complete one.
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/random_board.h"
#include "platform/error_number.h"

namespace {

using zev::fuzz::Require;

bool EndsWith(const std::string& name, const char* extension) {
  const std::string ext(extension);
  return name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

// An image file is only ever committed whole: an EPROM's contents, a MACH
// reading, or a conversion. An EPROM reading keeps the board's blocks as they
// came, behind the two echoes and the type character.
void CheckWritten(const std::map<std::string, zev::test::MemoryFileStore::File>& before,
                  const zev::fuzz::RandomBoard& board, const zev::test::MemoryFileStore& files) {
  const zev::fuzz::Operation operation = board.Setup().operation;
  const bool eprom =
      operation == zev::fuzz::Operation::kReadEpr1 || operation == zev::fuzz::Operation::kReadEpr2;
  for (const auto& [name, file] : files.Files()) {
    const auto old = before.find(name);
    if (old != before.end() && old->second.data == file.data) continue;
    const std::size_t size = file.data.size();
    if (EndsWith(name, ".BIN")) {
      Require(size == 8192 || size == 16384 || size == 32768);
      if (eprom) Require(file.data == board.line().Taken().substr(3, size));
    } else {
      Require(EndsWith(name, ".MAC"));
      Require(size == 9008 || size == 8192 || size == 16384);
      Require(file.data.compare(0, 4, "ZEV1") == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zev::fuzz::FuzzInput input(data, size);
  zev::fuzz::RandomBoard board(input);
  const auto before = board.files().Files();
  try {
    board.Run();
  } catch (const zev::ProgramExit&) {
  } catch (const zev::RuntimeFailure&) {
  } catch (const zev::test::WaitNeverEnds&) {
  }
  CheckWritten(before, board, board.files());
  return 0;
}
