// Where things are on the 80 x 25 screen: rows and columns by what they hold.
#pragma once

namespace zev::layout {

constexpr int kTitleRow = 2;  // the banner and every operation's title line
constexpr int kVersionRow = 4;
constexpr int kVersionColumn = 72;
constexpr int kWorkAreaTop = 5;  // ClearWorkArea's rows
constexpr int kWorkAreaBottom = 21;
constexpr int kMessageRow = 12;  // BlinkMessage and the centred results
constexpr int kPromptRow = 22;   // PressAnyKey
constexpr int kPromptColumn = 3;
constexpr int kRuleRow = 23;
constexpr int kMakerRow = 25;
constexpr int kIdentityColumn = 3;  // the board's identity inside the maker's line

// The cable hint below the message row.
constexpr int kHintRow = 14;
constexpr int kHintColumn = 8;

// The start-up message of a refused port argument.
constexpr int kPortErrorRow = 14;

}  // namespace zev::layout
