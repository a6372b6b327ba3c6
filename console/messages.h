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

// Blank check.
constexpr std::string_view kBlankTitleEpr1 = " TEST VIRGINITE EPROM1 ";
constexpr std::string_view kBlankTitleEpr2 = " TEST VIRGINITE EPROM2 ";
constexpr std::string_view kBlankTitleMach = " TEST VIRGINITE MACH130 ";
constexpr std::string_view kEpromTypeLead = "EPROM type ";
constexpr std::string_view kEpromBlank = " ** EPROM VIERGE ** ";
constexpr std::string_view kEpromNotBlank = " ** EPROM DEJA PROGRAMME ** ";
constexpr std::string_view kAddressLead = "ADRESSE:&H";
constexpr std::string_view kMachBlank = " ** MACH VIERGE **";
constexpr std::string_view kMachNotBlank = "** MACH DEJA PROGRAMME **";
constexpr std::string_view kWrongSwitchEprom = "** MAUVAISE POSITION INTERRUPTEUR EPROM **";
constexpr std::string_view kResetAndRestart = "faire un RESET et relancer le programme";

}  // namespace zev::text
