// Where things are on the 80 x 25 screen: rows and columns by what they hold.
// The rows of a single operation's screens are named in its presenter.
#pragma once

namespace zev::layout {

constexpr int kFirstColumn = 1;

// The frame.
constexpr int kTitleRow = 2;  // the banner and every operation's title line
constexpr int kVersionRow = 4;
constexpr int kVersionColumn = 72;
constexpr int kWorkAreaTop = 5;  // ClearWorkArea's rows
constexpr int kWorkAreaBottom = 21;
constexpr int kMessageRow = 12;  // BlinkMessage and the centred results
constexpr int kPromptRow = 22;   // PressAnyKey
constexpr int kPromptColumn = 3;
constexpr int kPromptWidth = 76;
constexpr int kRuleRow = 23;
constexpr int kRuleLength = 76;  // between a blank at each end
constexpr int kMakerRow = 25;
constexpr int kIdentityColumn = 3;  // the board's identity inside the maker's line

// A title line: a blank, this many rules, the title, rules up to the end
// column, a blank.
constexpr int kTitleLeadRules = 12;
constexpr int kTitleRulesEnd = 77;

// The menu box, its hot letters inside, and the protection line below it.
constexpr int kMenuTop = 5;
constexpr int kMenuColumn = 28;
constexpr int kMenuInside = 24;
constexpr int kProtectionRow = 21;
constexpr int kProtectionMarkColumn = 32;

// The cable hint below the message row.
constexpr int kHintRow = 14;
constexpr int kHintColumn = 8;

// Start-up: the banner while the port opens, the message of a refused port
// argument.
constexpr int kStartBannerColumn = 29;
constexpr int kPortErrorRow = 14;

// The error handler's " FICHIER INTROUVABLE ..." on the message row.
constexpr int kNotFoundColumn = 28;

// The file name typed over a row of dots.
constexpr int kNameRow = 12;
constexpr int kNameColumn = 36;

// The file picker: its heading while the directory is read, the box of ten
// entries, and the chosen entry's size and date below.
constexpr int kListingHeadingRow = 6;
constexpr int kListingRuleRow = 7;
constexpr int kListingCursorColumn = 40;  // the hidden cursor while the listing is read
constexpr int kCancelHintRow = 6;
constexpr int kCancelHintColumn = 25;
constexpr int kPickerTop = 8;
constexpr int kPickerLeft = 28;
constexpr int kPickerFirstRow = 9;
constexpr int kPickerLastRow = 18;
constexpr int kPickerBottom = 19;
constexpr int kPickerInside = 18;
constexpr int kPickerEntryColumn = 30;
constexpr int kPickerInformationRow = 21;
// The information line is centred as if it were this much wider.
constexpr int kPickerInformationMargin = 4;

}  // namespace zev::layout
