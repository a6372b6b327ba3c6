// Every text the console shows, in one place; blanks around a text are part
// of it and place it on the screen.
#pragma once

#include <string_view>

namespace zev::text {

// Shared by the operations.
constexpr std::string_view kAwaitingReply = "ATTENTE REPONSE";
constexpr std::string_view kInterruption = "DEMANDE D'INTERRUPTION";
constexpr std::string_view kInterruptionFramed = " DEMANDE D'INTERRUPTION ";
constexpr std::string_view kCableHint =
    "VERIFIER LES CABLES L'ALIMENTATION le PORT série ou FAIRE UN RESET";
constexpr std::string_view kPressAnyKey = "APPUYER sur une TOUCHE";

// MACH erase.
constexpr std::string_view kEraseTitle = " EFFACEMENT DU MACH130 ";
constexpr std::string_view kErased = "** Le MACH est EFFACE **";
constexpr std::string_view kNotErasable = " ** MACH NON EFFACABLE ** ";

}  // namespace zev::text
