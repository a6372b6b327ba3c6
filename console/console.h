// The shared screen and sound operations every dialogue is built from: a
// centred line, the blinking message row, the key prompt, the work-area
// clearing and the three tunes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/program.h"
#include "platform/time.h"

namespace zev {

// Column at which a text of `length` cells starts when centred; halves go to
// the even neighbour.
int CentredColumn(std::size_t length);

void ShowCentred(Program& p, int row, std::string_view text);
// The message row blanked, then the text centred on it in these colours.
void ReplaceMessage(Program& p, ColourPair colours, std::string_view text);
void BlinkMessage(Program& p, std::string_view text);
// Waits for a key on the prompt row; F or f ends the program.
void PressAnyKey(Program& p);
// Waits for a key and returns it with a to z upper-cased.
std::string ReadKeyUpper(Program& p);
// A key if one is waiting, without waiting.
std::optional<std::string> PollKey(Program& p);
void ClearWorkArea(Program& p);
// Keeps the screen as it stands for `duration`: the terminal shows it while
// the program waits. Keys pressed meanwhile stay queued.
void HoldScreen(Program& p, Micros duration);

// How operations end: a fault blinking on the message row with the error
// beep, or a success in green with the tune; then the key prompt.
void ReportFault(Program& p, std::string_view message);
void ReportSuccess(Program& p, std::string_view message);

void ErrorBeep(Program& p);
void SuccessTune(Program& p);
void NotFoundBeep(Program& p);

// A title line: a blank, 12 rules, the title, rules up to column 77, a blank.
std::string TitleLine(std::string_view title);
// An operation's title line on row 2 in white on blue, with a line end.
void ShowTitleLine(Program& p, std::string_view title);

}  // namespace zev
