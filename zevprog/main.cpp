// zevprog: the operator console of the programmer board on a real terminal
// and serial port.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "console/main_loop.h"
#include "platform/error_number.h"
#include "platform/posix_platform.h"
#include "zevprog/operations.h"

namespace {

// The compiler joins the adjacent literals, so ZEV_VERSION must be defined as a string literal.
constexpr const char* kVersion = "zevprog " ZEV_VERSION "\n";

constexpr const char* kHelp =
    "Usage: zevprog [PORT]\n"
    "Operator console of the ZEV130 / ZEV131 EPROM and MACH programmer board.\n"
    "\n"
    "PORT  the serial port number, 1 to 4 (default 2). Port n is the device named\n"
    "      by the environment variable ZEV_COM<n> when it is set (for example\n"
    "      ZEV_COM2=/dev/ttyUSB0), otherwise /dev/ttyS<n-1>.\n"
    "\n"
    "ZEV_COM<n> may also name a board on another machine:\n"
    "  rfc2217:HOST:PORT  a serial port served over telnet with the COM-PORT-OPTION\n"
    "                     (RFC 2217: ser2net's telnet(rfc2217) accepter); the line\n"
    "                     is set from here, its CTS and DSR are checked\n"
    "  tcp:HOST:PORT      raw bytes over TCP; the line's settings are the server's,\n"
    "                     and there are no modem lines to check\n"
    "An IPv6 HOST is written in brackets: ZEV_COM2=rfc2217:[::1]:3001 zevprog 2\n"
    "\n"
    "The board is driven at 9600 baud, 8 data bits, no parity, 2 stop bits.\n"
    "The terminal must be at least 80 x 25.\n"
    "\n"
    "Keys: the menu's digits and letters choose an operation, Q quits;\n"
    "F at an \"APPUYER sur une TOUCHE\" prompt ends the program; any key\n"
    "abandons a wait for the board's answer; Ctrl-C ends the program at once.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// The platform is declared outside the try block so that it still exists in the handler, which
// needs it to restore the terminal.
int RunOnTerminal(std::string_view argument) {
  zev::PosixPlatform platform;
  try {
    zev::Program program(platform.Io());
    const int status = zev::RunConsole(program, argument, zev::MakeOperations());
    // Runs before the return so that the shell has its screen back once the console is done.
    platform.Restore();
    return status;
  } catch (const zev::RuntimeFailure& failure) {
    // A failure the error handler could not take: report it on the shell's screen.
    platform.Restore();
    std::fprintf(stderr, "zevprog: %s\n", failure.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string argument;
  // Joins the arguments with single spaces into the one text the console takes: "zevprog 2 3"
  // gives "2 3". The options below therefore match only when given alone.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) argument += ' ';
    argument += argv[i];
  }
  // Both options are answered before a PosixPlatform exists, so their text goes to plain standard
  // output and can be piped.
  if (argument == "--help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argument == "--version") {
    std::fputs(kVersion, stdout);
    return 0;
  }
  // Takes what RunOnTerminal does not handle itself: a standard exception other than
  // RuntimeFailure, or one thrown while the platform is being built, which happens before its try
  // block.
  try {
    return RunOnTerminal(argument);
  } catch (const std::exception& error) {
    // The platform's destructor has restored the terminal by now.
    std::fprintf(stderr, "zevprog: %s\n", error.what());
    return 1;
  }
}
