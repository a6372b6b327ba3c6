/*
 * Builds a scratch directory that imitates sysfs, /dev and /proc, has ScanSerialPorts treat it as
 * the root of the machine, and compares the ports, drivers, holders and access rights it reports.
 * The fixture creates the tree before a test body runs and removes it afterwards, so a test may
 * alter entries, but must do so before it scans. A scan comes back as one value, and Find looks a
 * port up in it by its /dev name. The pointers and references the tests take point into that
 * value, so the scan has to stay alive while they are in use.
 */
#include "platform/serial_ports.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/unique_fd.h"
#include "tests/platform/as_non_root.h"

namespace zev {
namespace {

namespace fs = std::filesystem;

// The USB controller the adapters hang from, as the kernel lays it out.
constexpr const char* kHub = "sys/devices/pci0000:00/0000:00:14.0/usb1";
// Both adapters sit right below the hub, which has an idVendor of its own: a walk up from an
// interface must stop at the first one it meets.
constexpr const char* kFtdi = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
constexpr const char* kAcm = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-3";
constexpr const char* kFtdiById = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
constexpr const char* kAcmById = "usb-Arduino__www.arduino.cc__0043_8573531-if00";

// A machine's sysfs, /dev and /proc in a scratch directory: an FTDI adapter
// (ftdi_sio), an Arduino (cdc_acm) that ModemManager holds open, a PC's
// UART (behind the serial core's own devices), the 8250 driver's slots with
// and without a UART, a virtual terminal,
// and by-id links, one to a node sysfs does not know and one out of /dev.
class ScratchMachine : public testing::Test {
 protected:
  // When a fatal assertion fails here, gtest skips the test body but still runs TearDown, then
  // with an empty root.
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the pattern needs a writable buffer and the
    // final name is read back from it.
    std::string pattern = (fs::temp_directory_path() / "zev-ports.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    // mkdtemp makes the directory for its owner alone. Others need to read and enter it for the
    // scan that runs as a non-root user.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);

    Attribute(std::string(kHub) + "/idVendor", "1d6b");
    Attribute(std::string(kHub) + "/idProduct", "0002");

    const std::string ftdi = kFtdi;
    Attribute(ftdi + "/idVendor", "0403");
    Attribute(ftdi + "/idProduct", "6001");
    Attribute(ftdi + "/serial", "A50285BI");
    Attribute(ftdi + "/manufacturer", "FTDI");
    Attribute(ftdi + "/product", "FT232R USB UART");
    Attribute(ftdi + "/1-2:1.0/bInterfaceNumber", "00");
    // A relative link counts from the directory that holds it: six steps up from 1-2:1.0 is sys.
    // Nothing is created under sys/bus, so the link dangles and the driver's name can come only
    // from its text.
    Link(ftdi + "/1-2:1.0/driver", "../../../../../../bus/usb/drivers/ftdi_sio");
    Attribute(ftdi + "/1-2:1.0/ttyUSB0/latency_timer", "16");
    Link(ftdi + "/1-2:1.0/ttyUSB0/driver", "../../../../../../../bus/usb-serial/drivers/ftdi_sio");
    Attribute(ftdi + "/1-2:1.0/ttyUSB0/tty/ttyUSB0/dev", "188:0");
    // Leads back to the port's directory, the one with latency_timer and its own driver link.
    Link(ftdi + "/1-2:1.0/ttyUSB0/tty/ttyUSB0/device", "../../../ttyUSB0");
    Link("sys/class/tty/ttyUSB0",
         "../../devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/"
         "ttyUSB0/tty/ttyUSB0");

    const std::string acm = kAcm;
    Attribute(acm + "/idVendor", "2341");
    Attribute(acm + "/idProduct", "0043");
    Attribute(acm + "/serial", "8573531");
    // No product attribute and no latency_timer follow for this adapter: the expected description
    // is empty and the expected timer is absent.
    Attribute(acm + "/manufacturer", "Arduino (www.arduino.cc)");
    Link(acm + "/1-3:1.0/driver", "../../../../../../bus/usb/drivers/cdc_acm");
    Attribute(acm + "/1-3:1.0/tty/ttyACM0/dev", "166:0");
    Link(acm + "/1-3:1.0/tty/ttyACM0/device", "../../../1-3:1.0");
    Link("sys/class/tty/ttyACM0",
         "../../devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/tty/ttyACM0");

    // The serial core's port and controller between the tty and the UART, as
    // kernels since 6.5 have them.
    const std::string uart = "sys/devices/pnp0/00:04";
    // The driver expected for ttyS0 is this one, "serial", two levels above the device its tty
    // links to. The nearer "port" and "ctrl" belong to the serial-base subsystem and must not be
    // reported.
    Link(uart + "/driver", "../../../bus/pnp/drivers/serial");
    Link(uart + "/00:04:0/driver", "../../../../bus/serial-base/drivers/ctrl");
    Link(uart + "/00:04:0/subsystem", "../../../../bus/serial-base");
    Link(uart + "/00:04:0/00:04:0.0/driver", "../../../../../bus/serial-base/drivers/port");
    Link(uart + "/00:04:0/00:04:0.0/subsystem", "../../../../../bus/serial-base");
    Attribute(uart + "/00:04:0/00:04:0.0/tty/ttyS0/type", "4");
    Link(uart + "/00:04:0/00:04:0.0/tty/ttyS0/device", "../../../00:04:0.0");
    Link("sys/class/tty/ttyS0", "../../devices/pnp0/00:04/00:04:0/00:04:0.0/tty/ttyS0");
    Link("sys/devices/platform/serial8250/driver", "../../../bus/platform/drivers/serial8250");
    // Type 0 means the slot has no UART, so ttyS1 must stay off the list despite its node and its
    // device link. ttyS2 and ttyS10 together check that numbers sort by value, since plain text
    // order would put ttyS10 first.
    for (const auto& [name, type] : {std::pair("ttyS1", "0"), {"ttyS2", "4"}, {"ttyS10", "4"}}) {
      const std::string tty = std::string("sys/devices/platform/serial8250/tty/") + name;
      Attribute(tty + "/type", type);
      Link(tty + "/device", "../../../serial8250");
      Link(std::string("sys/class/tty/") + name,
           std::string("../../devices/platform/serial8250/tty/") + name);
    }
    // Unlike the serial ports, tty0 gets no device link, which is what sets a virtual terminal
    // apart.
    Attribute("sys/devices/virtual/tty/tty0/dev", "4:0");
    Link("sys/class/tty/tty0", "../../devices/virtual/tty/tty0");

    // ttyS10 has no node.
    for (const char* node : {"ttyUSB0", "ttyACM0", "ttyS0", "ttyS1", "ttyS2", "ttyUSB3", "tty0"}) {
      // The nodes are ordinary files, as making real device nodes takes privileges. Their
      // permissions and links are all the tests rely on.
      Attribute(std::string("dev/") + node, "");
    }
    Link(std::string("dev/serial/by-id/") + kFtdiById, "../../ttyUSB0");
    Link(std::string("dev/serial/by-id/") + kAcmById, "../../ttyACM0");
    // ttyUSB3 has a node but no entry in sys/class/tty, so this link is the only way to find it.
    Link("dev/serial/by-id/usb-Prolific_2303-if00-port0", "../../ttyUSB3");
    // Three steps up from by-id is the scratch root, so the target lies outside dev and must not
    // turn into a port.
    Link("dev/serial/by-id/usb-Escape-if00", "../../../etc/passwd");

    Attribute("proc/812/comm", "ModemManager");
    Link("proc/812/fd/0", "/dev/null");
    // Descriptor links hold absolute paths, so the target includes the scratch root. Two
    // descriptors on one node check that the process is still listed once.
    Link("proc/812/fd/7", (root / "dev/ttyACM0").string());
    Link("proc/812/fd/9", (root / "dev/ttyACM0").string());
    // An entry of proc whose name is not a process number, for the scan to pass over.
    Attribute("proc/cpuinfo", "");
  }
  // The error_code overload reports a failure without throwing. remove_all deletes symbolic links
  // without following them, which matters when a test has linked proc to the real /proc.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // The path must be relative: with a leading slash, root / path would drop root and name a file
  // of the real system. The text ends in a newline, as in sysfs, which the scan has to strip.
  void Attribute(const std::string& path, const std::string& text) const {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text << "\n";
  }
  // The target is stored as given and need not exist. Creating a link where something already
  // stands throws, so a test that replaces an entry removes it first.
  void Link(const std::string& path, const std::string& target) const {
    fs::create_directories((root / path).parent_path());
    fs::create_symlink(target, root / path);
  }

  // Gives a pointer into scan.ports, valid as long as the scan, or null when no port has that
  // name.
  static const SerialPortInfo* Find(const SerialPortScan& scan, const std::string& device) {
    for (const SerialPortInfo& port : scan.ports) {
      if (port.device == device) return &port;
    }
    return nullptr;
  }

  fs::path root;
};

TEST_F(ScratchMachine, ListsEveryPortWithADeviceBehindItInNameOrder) {
  const SerialPortScan scan = ScanSerialPorts(root);
  std::vector<std::string> devices;
  for (const SerialPortInfo& port : scan.ports) devices.push_back(port.device);
  // Not the virtual terminal, nor the 8250 slot without a UART; ttyUSB3 from its by-id link.
  EXPECT_EQ(devices, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS2",
                                               "/dev/ttyS10", "/dev/ttyUSB0", "/dev/ttyUSB3"}));
}

TEST_F(ScratchMachine, GivesEachPortItsDriverAdapterTimerAndStableNames) {
  // The trailing slash is deliberate: the root may be given with or without one.
  const SerialPortScan scan = ScanSerialPorts(root.string() + "/");
  struct Case {
    const char* device;
    const char* driver;
    std::optional<std::string> usb;  // vendor:product serial / maker / description
    std::optional<int> latency;
    std::vector<std::string> byId;
  };
  const std::string byId = "/dev/serial/by-id/";
  const Case kCases[] = {
      {"/dev/ttyUSB0",
       "ftdi_sio",
       "0403:6001 A50285BI / FTDI / FT232R USB UART",
       16,
       {byId + kFtdiById}},
      {"/dev/ttyACM0",
       "cdc_acm",
       "2341:0043 8573531 / Arduino (www.arduino.cc) / ",
       std::nullopt,
       {byId + kAcmById}},
      {"/dev/ttyS0", "serial", std::nullopt, std::nullopt, {}},
      {"/dev/ttyS2", "serial8250", std::nullopt, std::nullopt, {}},
      {"/dev/ttyUSB3", "", std::nullopt, std::nullopt, {byId + "usb-Prolific_2303-if00-port0"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.device);
    const SerialPortInfo* port = Find(scan, c.device);
    ASSERT_NE(port, nullptr);
    // The device is the name as the machine sees it, while the node is the path under the scratch
    // root that can really be opened.
    EXPECT_EQ(port->node, root / "dev" / fs::path(c.device).filename());
    EXPECT_EQ(port->driver, c.driver);
    // Joining the USB fields lets one comparison cover them and show them on failure. A port
    // without USB data stays nullopt, which differs from a string of empty fields.
    std::optional<std::string> usb;
    if (port->usb) {
      usb = port->usb->vendor + ":" + port->usb->product + " " + port->usb->serial + " / " +
            port->usb->maker + " / " + port->usb->description;
    }
    EXPECT_EQ(usb, c.usb);
    EXPECT_EQ(port->latencyTimerMs, c.latency);
    EXPECT_EQ(port->byId, c.byId);
  }
}

TEST_F(ScratchMachine, FindsTheProcessesHoldingAPortOnceEach) {
  const SerialPortScan scan = ScanSerialPorts(root);
  const SerialPortInfo* acm = Find(scan, "/dev/ttyACM0");
  ASSERT_NE(acm, nullptr);
  ASSERT_EQ(acm->holders.size(), 1U);
  EXPECT_EQ(acm->holders[0].pid, 812);
  EXPECT_EQ(acm->holders[0].name, "ModemManager");
  EXPECT_TRUE(Find(scan, "/dev/ttyUSB0")->holders.empty());
}

// Through the kernel's own /proc: this process holding a node is seen.
TEST_F(ScratchMachine, FindsAHolderThroughTheRealProc) {
  // The made-up proc has to go first, since a link cannot be created over an existing directory.
  fs::remove_all(root / "proc");
  fs::create_directory_symlink("/proc", root / "proc");
  // Has to be open while the scan runs, because the kernel drops the descriptor's link once it is
  // closed.
  const UniqueFd held(::open((root / "dev/ttyUSB0").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(held.Valid());
  const SerialPortScan scan = ScanSerialPorts(root);
  const std::vector<PortHolder>& holders = Find(scan, "/dev/ttyUSB0")->holders;
  ASSERT_EQ(holders.size(), 1U);
  EXPECT_EQ(holders[0].pid, ::getpid());
  EXPECT_TRUE(Find(scan, "/dev/ttyUSB3")->holders.empty());
}

TEST_F(ScratchMachine, SaysWhetherANodeExistsAndMayBeOpened) {
  const SerialPortScan scan = ScanSerialPorts(root);
  // The port is still listed, because sysfs knows it, but reported as having no node.
  EXPECT_FALSE(Find(scan, "/dev/ttyS10")->access.exists);
  const NodeAccess& own = Find(scan, "/dev/ttyUSB0")->access;
  EXPECT_TRUE(own.exists);
  EXPECT_TRUE(own.mayOpen);  // this user made it
  EXPECT_TRUE(own.inGroupNow);
}

// As a user who is neither owner nor in the group: the group that would
// open the node, and that the user lacks it now and at the next login; the
// processes whose descriptors that user may not look at.
TEST_F(ScratchMachine, TellsAnotherUserWhyNotAndWhatItCannotSee) {
  // The nodes belong to whoever runs the test. Only root can make them and then scan as somebody
  // else.
  if (::geteuid() != 0) GTEST_SKIP() << "needs a node of another user";
  fs::permissions(root / "dev/ttyUSB0", fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::group_write);
  fs::permissions(root / "dev/ttyACM0", fs::perms::owner_read | fs::perms::owner_write);
  Attribute("proc/901/comm", "brltty");
  fs::create_directories(root / "proc/901/fd");
  // Root passes permission checks anyway, so the closed directory hides descriptors only from the
  // non-root scan. The comm file stays outside it, so the process can still be named.
  fs::permissions(root / "proc/901/fd", fs::perms::none);
  const std::optional<int> status = test::ExitStatusAsNonRoot([&] {
    const SerialPortScan scan = ScanSerialPorts(root);
    const NodeAccess& group = Find(scan, "/dev/ttyUSB0")->access;
    const NodeAccess& owner = Find(scan, "/dev/ttyACM0")->access;
    const bool unseen =
        scan.unseen.size() == 1 && scan.unseen[0].pid == 901 && scan.unseen[0].name == "brltty";
    // The answers travel back as an exit status, so each check becomes one bit and all six make
    // 63. A status of 31 would mean that only the check on unseen processes, bit 32, failed.
    return (group.exists && !group.mayOpen ? 1 : 0) | (group.groupMayOpen ? 2 : 0) |
           (!group.inGroupNow && !group.inGroupAtLogin ? 4 : 0) | (group.group == "root" ? 8 : 0) |
           (!owner.mayOpen && !owner.groupMayOpen ? 16 : 0) | (unseen ? 32 : 0);
  });
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 63);
}

// A root that does not exist gives an empty result, not an exception.
TEST(SerialPorts, NoTreeNoPorts) {
  const SerialPortScan scan = ScanSerialPorts("/nonexistent/zev-ports");
  EXPECT_TRUE(scan.ports.empty());
  EXPECT_TRUE(scan.unseen.empty());
}

}  // namespace
}  // namespace zev
