// Every text the console shows, in one place; blanks around a text are part
// of it and place it on the screen.
#pragma once

#include <string_view>

namespace zev::text {

// Start-up.
constexpr std::string_view kBoardTest = " ** TEST DE LA CARTE ** ";
// RunConsole shows this centred when the port argument is refused, then ends the run without
// opening a port. The degree sign is one cell on the screen but two bytes in UTF-8, so size()
// gives 20 for 19 cells; the accented letters and box characters below differ in the same way, and
// a width must not be taken from size() there.
constexpr std::string_view kBadPortArgument = "ERREUR DE N° de COM";

// The frame: the program's banner, its version, the maker's line on row 25
// (80 cells, the first 15 blank) and the rule above it.
constexpr std::string_view kProgramTitle = " PROGRAMMATEUR ZEV130 ";
constexpr std::string_view kProgramVersion = " V2.01 ";
// The four closing blanks matter as much as the leading ones: they bring the text to 80 cells, so
// the line's background reaches the edge of the row. After a change of wording, adjust them to
// keep that width.
constexpr std::string_view kMakerLine =
    "               ZEV Electronique - programmateur EPROM et MACH  (c) 1996-2026    ";
// One cell, to be repeated over the width wanted. It is three bytes in UTF-8, so it cannot be held
// in a char.
constexpr std::string_view kRule = "─";

// The menu box: its corners and lines, and the protection line in its pieces
// around the hot R.
constexpr std::string_view kMenuTopLeft = "┌";
constexpr std::string_view kMenuTopRight = "┐";
constexpr std::string_view kMenuBottomLeft = "└";
constexpr std::string_view kMenuBottomRight = "┘";
// Each menu line is 26 cells wide, both sides included, with the key in the fifth cell. Keep both
// when changing an entry, or the right side of the box breaks and the keys no longer stand in one
// column.
constexpr std::string_view kMenuReadEpr1 = "│  [1]  LECTURE EPR1     │";
constexpr std::string_view kMenuReadEpr2 = "│  [2]  LECTURE EPR2     │";
constexpr std::string_view kMenuReadMach = "│  [3]  LECTURE MACH130  │";
constexpr std::string_view kMenuGap = "│                        │";
constexpr std::string_view kMenuProgramEpr2 = "│  [4]  PROGRAMME EPR2   │";
constexpr std::string_view kMenuProgramMach = "│  [5]  PROGRAMME MACH   │";
constexpr std::string_view kMenuBlankEpr1 = "│  [6]  VIRGINITE EPR1   │";
constexpr std::string_view kMenuBlankEpr2 = "│  [7]  VIRGINITE EPR2   │";
constexpr std::string_view kMenuBlankMach = "│  [8]  VIRGINITE MACH   │";
constexpr std::string_view kMenuEraseMach = "│  [E]  EFFACE MACH      │";
constexpr std::string_view kMenuConvertJedec = "│  [C]  CONVERTI JED_BIN │";
constexpr std::string_view kMenuQuit = "│  [Q]  QUITTER          │";
// Printed in turn, lead, R and rest give "   [X]  PROTECTION MACH"; they are apart so that the R
// can have a colour of its own. Both leads are nine cells, so the rest of the line does not move
// when the mark changes.
constexpr std::string_view kProtectionSetLead = "   [X]  P";
constexpr std::string_view kProtectionClearLead = "   [ ]  P";
constexpr std::string_view kProtectionHot = "R";
constexpr std::string_view kProtectionRest = "OTECTION MACH";
// The mark alone, for the cell between the brackets. The clear mark is a blank and not an empty
// text, because it has to overwrite an X already on the screen.
constexpr std::string_view kProtectionSet = "X";
constexpr std::string_view kProtectionClear = " ";

// The error handler; each text is followed by the error number.
constexpr std::string_view kOutOfStringSpace = " ESPACE POUR CHAINES SATUREE   ERR:";
constexpr std::string_view kBadFileName = " NOM DE FICHIER INCORRECT  ERR:";
constexpr std::string_view kErrorType = " ERREUR TYPE: ";
constexpr std::string_view kFileNotFound = " FICHIER INTROUVABLE ...";

// Shared by the operations.
constexpr std::string_view kAwaitingReply = "ATTENTE REPONSE";
constexpr std::string_view kInterruption = "DEMANDE D'INTERRUPTION";
// The blanks at both ends take the background colour, so this text covers 24 cells where the one
// above covers 22.
constexpr std::string_view kInterruptionFramed = " DEMANDE D'INTERRUPTION ";
constexpr std::string_view kCableHint =
    "VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET";
constexpr std::string_view kPressAnyKey = "APPUYER sur une TOUCHE";

// The title screen.
// A 131 board shows itself as a 130 on the title line.
constexpr std::string_view kIdentityShownFor131 = "ZEV130 V2.00";
constexpr std::string_view kSwitchesWrong =
    " ** ERREUR DE POSITION DES MINI-INTERRUPTEURS DE LA CARTE ** ";

// MACH erase.
constexpr std::string_view kEraseTitle = " EFFACEMENT DU MACH130 ";
constexpr std::string_view kErased = "** Le MACH est EFFACE **";
constexpr std::string_view kNotErasable = " ** MACH NON EFFACABLE ** ";

// Blank check.
constexpr std::string_view kBlankTitleEpr1 = " TEST VIRGINITE EPROM1 ";
constexpr std::string_view kBlankTitleEpr2 = " TEST VIRGINITE EPROM2 ";
constexpr std::string_view kBlankTitleMach = " TEST VIRGINITE MACH130 ";
// The type's name follows, such as 27C64. FindEpromType gives nullptr for a character outside its
// table, and then there is no name to add.
constexpr std::string_view kEpromTypeLead = "EPROM type ";
constexpr std::string_view kEpromBlank = " ** EPROM VIERGE ** ";
constexpr std::string_view kEpromNotBlank = " ** EPROM DEJA PROGRAMME ** ";
// &H marks a hexadecimal number. CheckBlank hands over the address as the board's own characters,
// in the failure's address, so no conversion is needed before they are shown.
constexpr std::string_view kAddressLead = "ADRESSE:&H";
constexpr std::string_view kMachBlank = " ** MACH VIERGE **";
constexpr std::string_view kMachNotBlank = "** MACH DEJA PROGRAMME **";
constexpr std::string_view kWrongSwitchEprom = "** MAUVAISE POSITION INTERRUPTEUR EPROM **";
constexpr std::string_view kResetAndRestart = "faire un RESET et relancer le programme";

// Reading a device into a file.
constexpr std::string_view kReadTitleEpr1 = " LECTURE EPROM 1 (MASTER) ";
constexpr std::string_view kReadTitleEpr2 = " LECTURE EPROM 2 (COPY) ";
constexpr std::string_view kReadTitleMach = " LECTURE MACH130 ";
// This prompt and the next differ only in the extension and are both 39 cells, so whatever follows
// them starts in the same column.
constexpr std::string_view kAskBinName = " TITRE du FICHIER (.BIN) à sauvegarder:";
constexpr std::string_view kAskMacName = " TITRE du FICHIER (.MAC) à sauvegarder:";
constexpr std::string_view kNameLimit = " (8 lettres maxi) ";
constexpr std::string_view kSavingLead = " SAUVEGARDE DU FICHIER ";
constexpr std::string_view kReadType = "TYPE D'EPROM: ";
// The blanks before the slash leave room for a running count. The text stops at the slash because
// an EPROM's total depends on its type.
constexpr std::string_view kReadProgressEprom = "TRANSFERT      /";
// The total is fixed here: 61 rows of 72 cells make 4392. It is written out, so it does not follow
// a change of kMachRows or kMachRowCells.
constexpr std::string_view kReadProgressMach = "TRANSFERT        /4392 ";
constexpr std::string_view kChecksumLead = "CHEKSUM:&H";
constexpr std::string_view kReadSwitchWrong = " ** ERREUR POSITION INTERRUPTEUR ** ";
constexpr std::string_view kUnknownEpromType = " ** TYPE D'EPROM INCONNU ** ";
constexpr std::string_view kMachValueBad = " ** VALEUR MACH INCORRECTE ** ";
// A reading whose data is not what the board summed: both sums, then the
// question.
constexpr std::string_view kBoardChecksumLead = " CHEKSUM CARTE:&H";
constexpr std::string_view kDataChecksumLead = "  CHEKSUM DES DONNEES RECUES:&H";
// O and N stand for "oui" and "non". The code that reads the answer must take the same letters, so
// change them together.
constexpr std::string_view kKeepFileQuestion = " CONSERVER LE FICHIER ? (O/N) ";
constexpr std::string_view kAutonomousFile =
    " Création d'un fichier pour programmer le MACH en mode autonome";
// The file's name goes between this lead and the next text, whose first blank separates them. The
// split lets the name have its own colour.
constexpr std::string_view kAutonomousFileLead = "     Ce fichier ";
constexpr std::string_view kAutonomousFileWhere = " est à mettre dans l'eprom EPR1(MASTER)";
constexpr std::string_view kAutonomousFileBefore =
    " AVANT DE PROGRAMMER UN MACH 130 en MODE AUTONOME ";

// EPROM programming.
constexpr std::string_view kEpr2Title = " PROGRAMMATION EPROM 2 ";
constexpr std::string_view kReminder = "RAPPEL:";
constexpr std::string_view kReminderMacDirect =
    "Les <fichier.MAC> sont utilisés pour programmer les MACH130 directement.";
constexpr std::string_view kReminderMacAutonomous =
    " ou pour programmer un MACH130 en mode AUTONOME avec une EPROM.";
// At 78 cells this is close to the full row: it has to start in column 3 or before to stay within
// 80.
constexpr std::string_view kReminderMacInEpr1 =
    "Dans ce cas l'EPROM contenant le <fichier.MAC> est située dans le support EPR1";
constexpr std::string_view kReminderBin =
    "Les <fichier.BIN> sont utilisés pour programmer les EPROMS";
constexpr std::string_view kEpr2Type = "    TYPE EPROM: ";
constexpr std::string_view kEpr2Progress = "PROGRAMMATION ";
constexpr std::string_view kAlgorithm = "ALGO:";
constexpr std::string_view kEpr2NotBlank = " ** EPROM NON VIERGE ** ";
constexpr std::string_view kEpr2DialogueFault = "DEFAUT de DIALOGUE ";
constexpr std::string_view kEpr2Done = " ** PROGRAMMATION OK  ** ";
constexpr std::string_view kEpr2Failed = " ** DEFAUT PROGRAMMATION ** ";

// MACH programming.
constexpr std::string_view kMachTitle = " PROGRAMMATEUR DE MACH130 ";
constexpr std::string_view kReadingFile = "** LECTURE FICHIER **";
constexpr std::string_view kWrongFileVersion = " VERSION DE FICHIER NON CONFORME ";
constexpr std::string_view kEraseRetry = " ESSAIS EFFACEMENT ";
constexpr std::string_view kSwitchReminder = "POSITION INTERRUPTEUR";
constexpr std::string_view kProgrammingStarts = "** DEBUT PROGRAMMATION **";
constexpr std::string_view kTransferLead = " TRANSFERT  :";
// The 61 is kMachRows, one block to a row, and the 4392 below is kMachCells. Ten blocks, for
// example, are 720 values. Both are literals to keep in step with the geometry.
constexpr std::string_view kBlocksOf = "/61 ";
constexpr std::string_view kValuesOf = "/4392 ";
constexpr std::string_view kControl = " ** CONTROLE ** ";
constexpr std::string_view kMachDialogueFault = " DEFAUT DIALOGUE, faire un RESET et recommencer ";
constexpr std::string_view kMachDialogueProblem = "** PROBLEME DE DIALOGUE **";
constexpr std::string_view kMachProgFault = " * DEFAUT PROG * ";
constexpr std::string_view kMachChecksumFault = " ** DEFAUT CHEKSUM ** ";
constexpr std::string_view kMachDone = " ** PROGRAMMATION OK ** ";
constexpr std::string_view kMachChecksumLead = " CHEKSUM &H";

// The file picker.
constexpr std::string_view kReadingDirectory = " LECTURE REPERTOIRE DISQUE ";
// As wide as the text above with its outer blanks, so that it underlines the whole of it; change
// the two together.
constexpr std::string_view kReadingDirectoryRule = "___________________________";
// [Ech] is the Escape key as French keyboards label it.
constexpr std::string_view kCancelHint = "TOUCHE [Ech] pour ANNULER";
constexpr std::string_view kPickerTopLeft = "╔";
constexpr std::string_view kPickerTopRight = "╗";
constexpr std::string_view kPickerBottomLeft = "╚";
constexpr std::string_view kPickerBottomRight = "╝";
constexpr std::string_view kPickerRule = "═";
constexpr std::string_view kPickerSide = "║";

// The JEDEC conversion.
constexpr std::string_view kConversionTitle = " CONVERSION FICHIER JED -> BIN ";
constexpr std::string_view kConverting = " CONVERSION EN COURS ...";
// A converted 130 image is 16384 bytes, exactly the size of a 27C128 in kEpromTypes.
constexpr std::string_view kConversionForEprom =
    "Création d'un fichier à mettre dans l'eprom 27C128";
constexpr std::string_view kConversionForAutonomous =
    "  pour programmer le MACH130/131 en mode AUTONOME";
constexpr std::string_view kConversionFileLead = "  Nom du fichier créer ";
// In the order of the work the three stages are 15, 15 and 18 cells, so each covers the one before
// when written from the same column. A shorter text after a longer one would leave its end on the
// screen.
constexpr std::string_view kStageReading = " ** LECTURE ** ";
constexpr std::string_view kStageAnalysing = " ** ANALYSE ** ";
constexpr std::string_view kStageSaving = " ** SAUVEGARDE ** ";

// The JEDEC file's failed checks: a heading, a line a check, the question.
// A line is the check's name, then for a check with values
// " : dans le fichier " value ", " the word for the value worked out and the
// value; a value the file does not give, or cannot be worked out, has a word.
constexpr std::string_view kJedecWarning = " ** FICHIER JEDEC NON CONFORME ** ";
constexpr std::string_view kJedecQuestion = " CONTINUER QUAND MEME ? (O/N) ";
// This names a finding complete in itself, with no value to quote, as does the one on the fuse
// lines.
constexpr std::string_view kCheckFrame = "TRAME STX ... ETX INCOMPLETE";
constexpr std::string_view kCheckTransmissionSum = "SOMME DE TRANSMISSION";
constexpr std::string_view kCheckFuseSum = "SOMME DES FUSIBLES (C)";
constexpr std::string_view kCheckFuseCount = "NOMBRE DE FUSIBLES (QF)";
constexpr std::string_view kCheckDevice = "COMPOSANT";
constexpr std::string_view kCheckFuseLines = "LIGNES DE FUSIBLES (L) HORS DE LEUR PLACE";
// A line with values comes out as "SOMME DES FUSIBLES (C) : dans le fichier 12AB, calculée 12AC".
// The blanks around this text are the only ones between the check's name and the file's value.
constexpr std::string_view kInTheFile = " : dans le fichier ";
constexpr std::string_view kValueSeparator = ", ";
// The word agrees with the check's name: feminine for a "somme", while "attendu" below is
// masculine, as "nombre" and "composant" are.
constexpr std::string_view kComputed = "calculée";
constexpr std::string_view kExpected = "attendu";
constexpr std::string_view kOfTheBoard = "carte";
// For a value the file does not give, again by gender: "aucune" for a sum, "aucun" for a count or
// a device.
constexpr std::string_view kNoneFeminine = "aucune";
constexpr std::string_view kNoneMasculine = "aucun";
constexpr std::string_view kNotComputable = "impossible";

}  // namespace zev::text
