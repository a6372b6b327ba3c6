/*
 * Draws the lines and prompts and plays the tunes that the dialogues share, on the one screen
 * reached through Program. The current colours are state that calls leave behind: BlinkMessage
 * ends in plain ones, ShowCentred with an empty text in bright ones, PressAnyKey in
 * p.messageColours. A caller that wants others sets them afterwards. The two Report functions
 * chain message, sound and key prompt in that order.
 */
#include "console/console.h"

#include "console/layout.h"
#include "console/messages.h"
#include "console/palette.h"
#include "formats/text.h"
#include "platform/error_number.h"

namespace zev {

namespace {

using layout::kFirstColumn;

void BlankRow(TextScreen& s, int row) {
  s.Locate(row, kFirstColumn);
  s.PrintLine(std::string(TextScreen::kCols, ' '));
}

}  // namespace

int CentredColumn(std::size_t length) {
  // (80 - L) / 2 with halves to the even neighbour.
  const int twice = TextScreen::kCols - static_cast<int>(length);
  if (twice % 2 == 0) return twice / 2 < 1 ? 1 : twice / 2;
  // An odd difference falls between two columns: 11 cells give 34.5, where low is 34, even, and
  // stays; 13 cells give 33.5, where low is 33, odd, and moves up to 34. Text too wide for the row
  // starts in column 1.
  const int low = (twice - 1) / 2;
  const int column = (low % 2 == 0) ? low : low + 1;
  return column < 1 ? 1 : column;
}

void ShowCentred(Program& p, int row, std::string_view text) {
  TextScreen& s = p.screen();
  if (text.empty()) {
    s.SetColours(colours::kBright);
    BlankRow(s, row);
    return;
  }
  s.Locate(row, CentredColumn(TextLength(text)));
  s.PrintLine(text);
}

void ReplaceMessage(Program& p, ColourPair colours, std::string_view text) {
  ShowCentred(p, layout::kMessageRow, "");
  // Set only now, because the blanking above leaves the bright colours behind.
  p.screen().SetColours(colours);
  ShowCentred(p, layout::kMessageRow, text);
}

void BlinkMessage(Program& p, std::string_view text) {
  TextScreen& s = p.screen();
  s.SetColours(colours::kBright);
  BlankRow(s, layout::kMessageRow);
  if (text.empty()) {
    BlankRow(s, layout::kMessageRow);
  } else {
    s.SetColours(colours::kBlinking);
    s.Locate(layout::kMessageRow, CentredColumn(TextLength(text)));
    s.PrintLine(text);
  }
  s.SetColours(colours::kPlain);
}

std::optional<std::string> PollKey(Program& p) { return p.io.keyboard.ReadKey(); }

std::string ReadKeyUpper(Program& p) {
  for (;;) {
    if (auto key = p.io.keyboard.ReadKey()) return UpperAscii(*key);
    p.io.waiter.Wait({.key = true}, std::nullopt);
  }
}

void PressAnyKey(Program& p) {
  TextScreen& s = p.screen();
  const std::string blank(layout::kPromptWidth, ' ');
  s.SetColours(colours::kPrompt);
  s.Locate(layout::kPromptRow, layout::kPromptColumn);
  s.PrintLine(blank);
  ShowCentred(p, layout::kPromptRow, text::kPressAnyKey);
  // The exception leaves at once, so the prompt is not blanked and the caller's remaining steps do
  // not run.
  if (ReadKeyUpper(p) == "F") throw ProgramExit(0);
  s.Locate(layout::kPromptRow, layout::kPromptColumn);
  s.PrintLine(blank);
  s.SetColours(p.messageColours);
}

void ClearWorkArea(Program& p) {
  TextScreen& s = p.screen();
  s.SetColours(colours::kNotice);
  const std::string blank(TextScreen::kCols, ' ');
  for (int row = layout::kWorkAreaTop; row <= layout::kWorkAreaBottom; ++row) {
    s.Locate(row, kFirstColumn);
    s.Print(blank);
  }
}

void HoldScreen(Program& p, Micros duration) {
  // Fixing the end once keeps early wake-ups from lengthening the hold.
  const Micros until = p.io.clock.Now() + duration;
  while (p.io.clock.Now() < until) p.io.waiter.Wait({}, until);
}

void ReportFault(Program& p, std::string_view message) {
  BlinkMessage(p, message);
  ErrorBeep(p);
  PressAnyKey(p);
}

void ReportSuccess(Program& p, std::string_view message) {
  p.screen().SetColours(colours::kSuccess);
  ShowCentred(p, layout::kMessageRow, message);
  SuccessTune(p);
  PressAnyKey(p);
}

void ErrorBeep(Program& p) { p.io.tones.Play(kErrorTune); }

void SuccessTune(Program& p) { p.io.tones.Play(kSuccessTune); }

void NotFoundBeep(Program& p) {
  p.io.tones.Play({{2500, 2}, {20000, 5}, {2500, 2}, {20000, 5}, {2500, 2}, {20000, 5}});
}

std::string TitleLine(std::string_view title) {
  std::string line = " ";
  for (int i = 0; i < layout::kTitleLeadRules; ++i) line += text::kRule;
  line += title;
  // Cells already filled: a title of 20 gives 33, so 44 rules follow up to 77 and the last blank
  // makes 78. A title of 64 cells or more gets no rules behind it.
  const std::size_t used = 1 + layout::kTitleLeadRules + TextLength(title);
  for (std::size_t i = used; i < layout::kTitleRulesEnd; ++i) line += text::kRule;
  line += " ";
  return line;
}

void ShowTitleLine(Program& p, std::string_view title) {
  TextScreen& s = p.screen();
  s.SetColours(colours::kBanner);
  s.Locate(layout::kTitleRow, kFirstColumn);
  s.PrintLine(TitleLine(title));
}

}  // namespace zev
