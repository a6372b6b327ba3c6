// The standard streams of a command-line tool: made safe to use at start,
// whether standard error is a terminal, the whole of standard input, and
// raw bytes to standard output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zev {

// At start, before any file is opened: each of descriptors 0 to 2 that is
// closed is opened on /dev/null, so that no file of the program takes its
// number (progress written into an image, data into the program's own
// pipe); and a reader that goes away makes a write fail rather than end the
// program.
void PrepareStandardStreams();
bool StandardErrorIsTerminal();
// The input up to its end, or its first `limit` + 1 bytes where it goes on
// past `limit`, so that an endless stream cannot fill the memory. Raises
// RuntimeFailure (57) when the input cannot be read.
std::string ReadStandardInput(std::size_t limit);
// Raises RuntimeFailure with the error's number and the system's reason when
// the bytes cannot all be written.
void WriteStandardOutput(std::string_view bytes);

}  // namespace zev
