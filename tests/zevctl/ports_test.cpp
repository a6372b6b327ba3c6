/*
 * Checks how serial ports are described to the user as text and as JSON, how ports given on the
 * command line are merged with those the machine has, and how the ports command is parsed. Port
 * descriptions are filled in by hand, several of them from one USB adapter that a test copies and
 * alters, so no real device is needed. The merging test alone touches the file system and the
 * environment, and it clears both before its checks. Expected texts are compared whole, so a
 * change of wording or punctuation must be made here too.
 */
#include "zevctl/ports.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "zevctl/command_line.h"

namespace zev::ctl {
namespace {

namespace fs = std::filesystem;

// The starting point for other tests: a port with all its adapter data, permission to open it and
// no holders. It is returned by value, so a test may overwrite fields without affecting another.
SerialPortInfo Ftdi() {
  SerialPortInfo port{.device = "/dev/ttyUSB0",
                      .node = "/dev/ttyUSB0",
                      .byId = {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"}};
  port.driver = "ftdi_sio";
  port.usb = UsbAdapter{"0403", "6001", "A50285BI", "FTDI", "FT232R USB UART"};
  port.latencyTimerMs = 16;
  port.access = {.exists = true, .mayOpen = true, .group = "dialout", .groupMayOpen = true};
  return port;
}

TEST(PortAccess, SaysWhyAPortMayNotBeOpened) {
  struct Case {
    const char* name;
    NodeAccess access;
    std::vector<PortHolder> holders;
    std::string text;
  };
  // The three refusals differ by one flag each. This one leaves inGroupAtLogin unset, so the
  // advice is to join the group; with it set, the membership exists and only a new login is
  // missing.
  const NodeAccess group{.exists = true, .group = "dialout", .groupMayOpen = true};
  NodeAccess nextLogin = group;
  nextLogin.inGroupAtLogin = true;
  // The group's name stays set while its permission is taken away. The text must then not advise
  // joining dialout, since membership would not open the port.
  NodeAccess ownerOnly = group;
  ownerOnly.groupMayOpen = false;
  const NodeAccess open{.exists = true, .mayOpen = true, .group = "dialout"};
  const std::vector<PortHolder> takers = {{812, "ModemManager"}, {903, "brltty"}};
  // For a port that may be opened, holders replace the text with "busy". For one that may not, the
  // permission comes first and the holders follow after a semicolon, as the last case shows.
  // Holders are listed in the order of the vector, each as name and pid.
  const Case kCases[] = {
      {"no node", {}, {}, "no device node /dev/ttyUSB0"},
      {"open", open, {}, "may be opened"},
      {"held", open, takers, "busy: held by ModemManager (pid 812), brltty (pid 903)"},
      {"group",
       group,
       {},
       "may not be opened: it needs the group dialout (sudo adduser $USER dialout, then log in "
       "again)"},
      {"next login",
       nextLogin,
       {},
       "may not be opened before the next login: the group dialout is the user's, not yet this "
       "session's"},
      {"owner only",
       ownerOnly,
       {},
       "may not be opened: no read and write permission for this user"},
      {"group and held",
       group,
       {takers[0]},
       "may not be opened: it needs the group dialout (sudo adduser $USER dialout, then log in "
       "again); held by ModemManager (pid 812)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh port for each case; the access is replaced whole, so none of the adapter's own flags
    // leak in. Its device path is what the "no node" text names.
    SerialPortInfo port = Ftdi();
    port.access = c.access;
    port.holders = c.holders;
    EXPECT_EQ(AccessText(port), c.text);
  }
}

TEST(PortListing, HumanLinesOfAMachinePortAndAGivenOne) {
  // With both a machine port and a given name, the machine's device heads the entry and the given
  // name gets a line of its own, spelled as typed.
  PortEntry ftdi{.machine = Ftdi(), .given = {"2"}};
  ftdi.probe = Probe{.found = Probe::Found::kBoard,
                     .identity = "ZEV131 V2.00",
                     .model = BoardModel::k131,
                     .switchesRight = true};
  EXPECT_EQ(EntryText(ftdi),
            "/dev/ttyUSB0: ftdi_sio, USB 0403:6001 FTDI FT232R USB UART, serial A50285BI, "
            "latency timer 16 ms; may be opened\n"
            "  by-id /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
            "  given as -p 2\n"
            "  board ZEV131 V2.00: model 131, switches right\n");

  // Without a driver the text says so, while a missing adapter, latency timer, link, given name or
  // probe leaves nothing behind, not even an empty line.
  SerialPortInfo uart{.device = "/dev/ttyS0", .node = "/dev/ttyS0", .byId = {}};
  uart.access.exists = true;
  uart.access.mayOpen = true;
  EXPECT_EQ(EntryText({.machine = uart}), "/dev/ttyS0: no driver; may be opened\n");

  // No machine port here, so the given name heads the entry and "given with -p" takes the place of
  // driver and access.
  const PortEntry network{.given = {"tcp:bench4:3001"},
                          .probe = Probe{.found = Probe::Found::kNoBoard,
                                         .detail = "time-out: no reply while awaiting data"}};
  EXPECT_EQ(EntryText(network),
            "tcp:bench4:3001: given with -p\n"
            "  no board: time-out: no reply while awaiting data\n");
  // The identity holds a control byte between "ZEV130" and "V2.00" (6 + 1 + 5 = 12 bytes); it must
  // come out as a question mark, not reach the terminal. Model and switches are left unset, and
  // the board line still has to give both.
  const PortEntry wrong{.given = {"/tmp/board"},
                        .probe = Probe{.found = Probe::Found::kBoard,
                                       .identity = std::string("ZEV130\x01V2.00", 12)}};
  EXPECT_EQ(EntryText(wrong),
            "/tmp/board: given with -p\n"
            "  board ZEV130?V2.00: model 130, switches in a wrong position\n");
}

TEST(PortListing, OneJsonObjectAPort) {
  SerialPortInfo port = Ftdi();
  port.holders = {{812, "ModemManager"}};
  PortEntry entry{.machine = port};
  entry.probe = Probe{.found = Probe::Found::kPortError, .detail = "device busy"};
  // Parsed before it is checked, so the order of keys and the spacing are free to change. The
  // object is const, and its operator[] needs the key to exist: a field without a value must be
  // written as null, not left out.
  const auto object = nlohmann::json::parse(EntryJson(entry));
  EXPECT_EQ(object["device"], "/dev/ttyUSB0");
  // No given name makes an empty array, so a reader can loop over it without a test for null.
  EXPECT_EQ(object["given"], nlohmann::json::array());
  EXPECT_EQ(object["by_id"][0], "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  EXPECT_EQ(object["driver"], "ftdi_sio");
  EXPECT_EQ(object["usb"]["vendor"], "0403");
  EXPECT_EQ(object["usb"]["product"], "6001");
  EXPECT_EQ(object["usb"]["serial"], "A50285BI");
  EXPECT_EQ(object["latency_timer_ms"], 16);
  EXPECT_EQ(object["group"], "dialout");
  // This field is the permission alone: it stays true although ModemManager holds the port, which
  // shows in "holders" and "access".
  EXPECT_EQ(object["may_open"], true);
  EXPECT_EQ(object["holders"][0]["pid"], 812);
  EXPECT_EQ(object["holders"][0]["name"], "ModemManager");
  EXPECT_EQ(object["access"], "busy: held by ModemManager (pid 812)");
  EXPECT_EQ(object["probe"]["found"], "port_error");
  EXPECT_EQ(object["probe"]["model"], nullptr);
  EXPECT_EQ(object["probe"]["detail"], "device busy");

  const auto given = nlohmann::json::parse(EntryJson({.given = {"tcp:bench4:3001"}}));
  EXPECT_EQ(given["device"], "tcp:bench4:3001");
  EXPECT_EQ(given["driver"], nullptr);
  // Null, not false: nothing was found out about permissions for a port that is not among the
  // machine's.
  EXPECT_EQ(given["may_open"], nullptr);
  EXPECT_EQ(given["probe"], nullptr);
}

// The ports -p gives join the machine's port they name, by path, by link or
// by the console's number; the others are ports of their own, once each.
TEST(PortListing, GivenPortsJoinTheMachinesOnes) {
  // mkdtemp replaces the six X's in the string's own buffer, so the string cannot be const, and
  // the directory's name is valid only after the call.
  std::string pattern = (fs::temp_directory_path() / "zev-given.XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  for (const char* name : {"ttyUSB0", "ttyACM0", "pts7"}) std::ofstream(dir / name).put('\n');
  // The target is relative, so it is resolved from the link's own directory and leads to the
  // ttyUSB0 created there.
  fs::create_symlink("ttyUSB0", dir / "by-id-link");
  ::setenv("ZEV_COM4", (dir / "ttyACM0").c_str(), 1);

  SerialPortScan scan;
  for (const char* name : {"ttyACM0", "ttyUSB0"}) {
    // Device and node differ on purpose: the node lies in the temporary directory, so a given path
    // can match only through it, not through the /dev name.
    scan.ports.push_back({.device = std::string("/dev/") + name, .node = dir / name, .byId = {}});
  }
  const std::string link = (dir / "by-id-link").string();
  const std::string pts = (dir / "pts7").string();
  // Six names make five entries: the link joins ttyUSB0, "4" joins ttyACM0 through ZEV_COM4, and
  // the repeated network port counts once. The machine's ports come first in the order of the
  // scan, then the others in the order given.
  const std::vector<PortEntry> entries =
      ListPorts(scan, {link, "tcp:bench4:3001", "4", pts, "tcp:bench4:3001", "tcp:bad"});
  ::unsetenv("ZEV_COM4");
  // Cleaned up before the first check on the entries, since a failing ASSERT returns at once and
  // would leave the files behind.
  fs::remove_all(dir);

  ASSERT_EQ(entries.size(), 5U);
  EXPECT_EQ(entries[0].machine->device, "/dev/ttyACM0");
  EXPECT_EQ(entries[0].given, std::vector<std::string>{"4"});
  EXPECT_EQ(entries[1].machine->device, "/dev/ttyUSB0");
  EXPECT_EQ(entries[1].given, std::vector<std::string>{link});
  // The path to open is the node, neither the link the user typed nor the /dev name.
  EXPECT_EQ(entries[1].Opened(), (dir / "ttyUSB0").string());
  EXPECT_FALSE(entries[2].machine);
  // One entry, but both mentions are kept.
  EXPECT_EQ(entries[2].given, (std::vector<std::string>{"tcp:bench4:3001", "tcp:bench4:3001"}));
  EXPECT_EQ(entries[3].given, std::vector<std::string>{pts});
  // A network name without a port number gets an entry as well instead of ending the listing.
  EXPECT_EQ(entries[4].given, std::vector<std::string>{"tcp:bad"});
}

TEST(PortListing, NamesThePortTakersItCannotSeeInto) {
  SerialPortScan scan;
  EXPECT_EQ(UnseenNote(scan), "");
  // Process 1 is unseen too, but the note leaves it out and names only ModemManager.
  scan.unseen = {{1, "systemd"}, {812, "ModemManager"}};
  EXPECT_EQ(UnseenNote(scan),
            "zevctl: ModemManager (pid 812) runs, and this user cannot see which ports it holds\n");
  // A second name turns the sentence plural: "run", "they hold".
  scan.unseen.push_back({903, "brltty"});
  EXPECT_EQ(UnseenNote(scan),
            "zevctl: ModemManager (pid 812), brltty (pid 903) run, and this user cannot see which "
            "ports they hold\n");
}

TEST(PortsCommandLine, ProbesWithAShortTimeOutUnlessToldOtherwise) {
  const CommandLine line =
      ParseCommandLine({"ports", "--probe", "-p", "tcp:bench4:3001", "--json", "-p", "1"});
  // The command has its own member and leaves the request empty. ASSERT, because the lines below
  // dereference the optional.
  ASSERT_TRUE(line.ports.has_value()) << line.err;
  EXPECT_FALSE(line.request.has_value());
  EXPECT_EQ(line.ports->ports, (std::vector<std::string>{"tcp:bench4:3001", "1"}));
  EXPECT_TRUE(line.ports->probe && line.ports->json);
  EXPECT_EQ(line.ports->timeout, kProbeTimeout);

  // An option before the command counts as well, and -t is in seconds: 3 becomes 3,000,000
  // microseconds in place of the probe's default.
  const CommandLine timed = ParseCommandLine({"-t", "3", "ports"});
  ASSERT_TRUE(timed.ports.has_value()) << timed.err;
  EXPECT_TRUE(timed.ports->ports.empty());  // no default port: the machine's are listed
  EXPECT_FALSE(timed.ports->probe);
  EXPECT_EQ(timed.ports->timeout, 3 * kMicrosPerSecond);

  const CommandLine logged = ParseCommandLine({"--log", "run.log", "ports"});
  EXPECT_FALSE(logged.ports.has_value());
  EXPECT_EQ(logged.status, 2);
  EXPECT_EQ(logged.err, "zevctl: ports keeps no log\n");
}

}  // namespace
}  // namespace zev::ctl
