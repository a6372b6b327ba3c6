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
constexpr std::string_view kEpromTypeLead = "EPROM type ";
constexpr std::string_view kEpromBlank = " ** EPROM VIERGE ** ";
constexpr std::string_view kEpromNotBlank = " ** EPROM DEJA PROGRAMME ** ";
constexpr std::string_view kAddressLead = "ADRESSE:&H";
constexpr std::string_view kMachBlank = " ** MACH VIERGE **";
constexpr std::string_view kMachNotBlank = "** MACH DEJA PROGRAMME **";
constexpr std::string_view kWrongSwitchEprom = "** MAUVAISE POSITION INTERRUPTEUR EPROM **";
constexpr std::string_view kResetAndRestart = "faire un RESET et relancer le programme";

// Reading a device into a file.
constexpr std::string_view kReadTitleEpr1 = " LECTURE EPROM 1 (MASTER) ";
constexpr std::string_view kReadTitleEpr2 = " LECTURE EPROM 2 (COPY) ";
constexpr std::string_view kReadTitleMach = " LECTURE MACH130 ";
constexpr std::string_view kAskBinName = " TITRE du FICHIER (.BIN) à sauvegarder:";
constexpr std::string_view kAskMacName = " TITRE du FICHIER (.MAC) à sauvegarder:";
constexpr std::string_view kNameLimit = " (8 lettres maxi) ";
constexpr std::string_view kSavingLead = " SAUVEGARDE DU FICHIER ";
constexpr std::string_view kReadType = "TYPE D'EPROM: ";
constexpr std::string_view kReadProgressEprom = "TRANSFERT      /";
constexpr std::string_view kReadProgressMach = "TRANSFERT        /4392 ";
constexpr std::string_view kChecksumLead = "CHEKSUM:&H";
constexpr std::string_view kReadSwitchWrong = " ** ERREUR POSITION INTERRUPTEUR ** ";
constexpr std::string_view kUnknownEpromType = " ** TYPE D'EPROM INCONNU ** ";
constexpr std::string_view kMachValueBad = " ** VALEUR MACH INCORRECTE ** ";
constexpr std::string_view kAutonomousFile =
    " Création d'un fichier pour programmer le MACH en mode autonome";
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
constexpr std::string_view kBlocksOf = "/61 ";
constexpr std::string_view kValuesOf = "/4392 ";
constexpr std::string_view kControl = " ** CONTROLE ** ";
constexpr std::string_view kMachDialogueFault = " DEFAUT DIALOGUE, faire un RESET et recommencer ";
constexpr std::string_view kMachDialogueProblem = "** PROBLEME DE DIALOGUE **";
constexpr std::string_view kMachProgFault = " * DEFAUT PROG * ";
constexpr std::string_view kMachChecksumFault = " ** DEFAUT CHEKSUM ** ";
constexpr std::string_view kMachDone = " ** PROGRAMMATION OK ** ";
constexpr std::string_view kMachChecksumLead = " CHEKSUM &H";

}  // namespace zev::text
