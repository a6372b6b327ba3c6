// The console's colours, named by what they are for. Pairs are (foreground,
// background) as the text screen takes them; 16 and above blink.
#pragma once

#include "platform/text_screen.h"

namespace zev::colours {

// The frame of every screen.
constexpr ColourPair kBanner{15, 1};       // title lines and the rule: white on blue
constexpr ColourPair kVersion{14, 2};      // the program version
constexpr ColourPair kMakerLine{8, 7};     // row 25
constexpr ColourPair kIdentity{11, 7};     // the board's identity inside row 25
constexpr ColourPair kStartBanner{30, 9};  // " ** TEST DE LA CARTE ** " while the port opens

// The menu.
constexpr ColourPair kMenuBox{11, 1};
constexpr ColourPair kHotLetter{14, 1};
constexpr ColourPair kProtectionLine{11, 0};
constexpr ColourPair kProtectionMark{14, 0};

// What PressAnyKey leaves in force: on the title screen, under the menu, and
// through the conversion.
constexpr ColourPair kTitleMessages{11, 1};
constexpr ColourPair kMenuMessages{14, 0};
constexpr ColourPair kConversionMessages{7, 1};

// Messages and what operations draw.
constexpr ColourPair kPlain{7, 0};         // light grey on black: what a blinking message leaves
constexpr ColourPair kBright{15, 0};       // white on black: texts, and every blanked row
constexpr ColourPair kBlinking{30, 0};     // blinking yellow: the message row's faults and waits
constexpr ColourPair kPrompt{12, 0};       // light red: the key prompt, "RAPPEL:", a question
constexpr ColourPair kNotice{14, 0};       // yellow on black: the work area and its notices
constexpr ColourPair kSuccess{10, 0};      // light green: successes, types, file texts
constexpr ColourPair kFileName{13, 0};     // a file name inside a text
constexpr ColourPair kSaving{13, 1};       // the reading's " SAUVEGARDE DU FICHIER " line
constexpr ColourPair kNameCleared{11, 0};  // the reading's name rows once a name is typed
constexpr ColourPair kDialogTitle{11, 1};  // the reading's question, the MACH transfer line
constexpr ColourPair kMachDone{14, 1};     // " ** PROGRAMMATION OK ** " of the MACH
constexpr ColourPair kHidden{0, 0};        // the cursor's colours while a listing is read

// The heading over a JEDEC file's failed checks.
constexpr ColourPair kWarningHeading{14, 4};

// The error handler's screens.
constexpr ColourPair kErrorScreen{7, 1};
constexpr ColourPair kRefresh{15, 11};  // the screen RefreshConsole starts from

// The file picker.
constexpr ColourPair kPickerBox{7, 1};
constexpr ColourPair kPickerHighlight{1, 7};

}  // namespace zev::colours
