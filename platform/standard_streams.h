// The standard streams of a command-line tool: whether standard error is a
// terminal, the whole of standard input, and raw bytes to standard output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zev {

bool StandardErrorIsTerminal();
// The input up to its end, or its first `limit` + 1 bytes where it goes on
// past `limit`, so that an endless stream cannot fill the memory. Raises
// RuntimeFailure (57) when the input cannot be read.
std::string ReadStandardInput(std::size_t limit);
// Raises RuntimeFailure with the error's number when the bytes cannot all be written.
void WriteStandardOutput(std::string_view bytes);

}  // namespace zev
