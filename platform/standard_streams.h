// The standard streams of a command-line tool: whether standard error is a
// terminal, the whole of standard input, and raw bytes to standard output.
#pragma once

#include <string>
#include <string_view>

namespace zev {

bool StandardErrorIsTerminal();
// Raises RuntimeFailure (57) when the input cannot be read.
std::string ReadStandardInput();
// Raises RuntimeFailure with the error's number when the bytes cannot all be written.
void WriteStandardOutput(std::string_view bytes);

}  // namespace zev
