// Every byte the host sends to the board and every reply it knows, in one
// place; the simulated board speaks with the same names.
#pragma once

#include <array>
#include <string_view>

namespace zev::protocol {

// Commands, host to board. None is followed by a line end.
constexpr char kLinkCheck = '?';             // any one character back
constexpr char kIdentify = 'S';              // ack, 12-character identity, switch character
constexpr char kProgram = 'P';               // echoed; then the device to program
constexpr char kProgramEpr2 = '2';           // after P: echoed, then type, blank test, one more
constexpr char kProgramMach = 'M';           // after P: echoed (130), erase, go-ahead, MACH blocks
constexpr char kProgramMachProtected = 'R';  // after P on a 131 board: as M, protection set
constexpr char kBlankCheck = 'V';            // echoed; then the device to check
constexpr char kRead = 'L';                  // echoed; then the device to read
constexpr char kDeviceEpr1 = '1';            // after V or L
constexpr char kDeviceEpr2 = '2';            // after V or L
constexpr char kDeviceMach = 'M';            // after V or L
constexpr char kErase = 'E';                 // one character, then the erase result

// Host answers after a block checksum.
constexpr char kChecksumGood = 'O';
constexpr char kChecksumBad = 'N';

// Replies, board to host.
constexpr char kYes = 'O';          // blank, erased, finished
constexpr char kNo = 'N';           // not blank, erase attempt failed
constexpr char kWrongSwitch = '0';  // switches in a wrong position; also "programming failed"
constexpr char kNextBlock = '!';    // block programmed, send the next
constexpr char kAlgorithm2 = '2';   // programming algorithm in use, reported during a block
constexpr char kAlgorithm3 = '3';
// The EPROM type characters are in device/eprom_types.h, with the types.

constexpr std::string_view kIdentity130 = "ZEV130 V2.00";
constexpr std::string_view kIdentity131 = "ZEV131 V2.00";
constexpr std::size_t kIdentityLength = 12;
constexpr std::size_t kChecksumLength = 4;
constexpr std::size_t kAddressLength = 4;

// The exchanges, one row a command, as the host runs them.
struct Exchange {
  std::string_view sent;
  std::string_view firstAnswer;
  std::string_view follows;
};

constexpr std::array<Exchange, 16> kExchanges = {{
    {"?", "any one character", "the host discards what else is waiting"},
    {"S", "one character", "12-character identity, then the switch character"},
    {"P", "P", "2, M or R"},
    {"2 after P", "2", "type, blank test, one more character, then 64-byte blocks"},
    {"64-byte EPROM block", "4 checksum digits", "host sends O or N"},
    {"O after a checksum", "!, O, 2, 3 or 0", "next block or the end"},
    {"N after a checksum", "nothing", "the run stops"},
    {"V", "V", "1, 2 or M"},
    {"1, 2 or M after V", "the same character",
     "EPROM: 0 or type, O or N and an address; MACH: 0, O or N"},
    {"L", "L", "1, 2 or M"},
    {"1 or 2 after L", "one character", "type, 256-byte blocks, 4 checksum digits"},
    {"M after L", "M", "4392 values, 4 checksum digits"},
    {"M after P", "M", "N per failed erase, one more, go-ahead, 72-value blocks"},
    {"R after P", "one character", "as after M, protection set"},
    {"72-value MACH block", "4 checksum digits", "host sends O or N; after O: ! or O"},
    {"E", "one character", "O when erased, another character otherwise"},
}};

}  // namespace zev::protocol
