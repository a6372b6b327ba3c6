// zevctl ports over a scratch machine (ZEV_PORTS_ROOT) with one adapter whose
// node is no terminal, and --probe on boards of both models, one with its
// switches wrong, and a line nobody answers: human lines, JSON, a signal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/zevctl_bench.h"
#include "tests/support/text_lines.h"

namespace zev::e2e {
namespace {

// An FTDI adapter's sysfs entry and a node that is a plain file.
class ScratchMachine {
 public:
  // Builds the links a real sysfs has: the class entry leads to the tty directory, its device link
  // to the port, and the port lies below the USB device holding the two ids. The targets are
  // relative, so they resolve inside the scratch directory and not in the machine's own /sys.
  ScratchMachine() {
    const fs::path usb = dir.Path() / "sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";
    const fs::path port = usb / "1-1:1.0/ttyUSB0";
    fs::create_directories(port / "tty/ttyUSB0");
    std::ofstream(usb / "idVendor") << "0403\n";
    std::ofstream(usb / "idProduct") << "6015\n";
    // Seven steps up from the port directory reach the scratch sys. The driver directory is never
    // created, so this link dangles; the name ftdi_sio that the tests expect is just the last part
    // of its target.
    fs::create_symlink("../../../../../../../bus/usb-serial/drivers/ftdi_sio", port / "driver");
    // Three steps up from tty/ttyUSB0 reach 1-1:1.0, so this leads back to the port directory
    // itself.
    fs::create_symlink("../../../ttyUSB0", port / "tty/ttyUSB0/device");
    fs::create_directories(dir.Path() / "sys/class/tty");
    fs::create_symlink("../../devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0",
                       dir.Path() / "sys/class/tty/ttyUSB0");
    fs::create_directories(dir.Path() / "dev");
    // A regular file can be opened but is no terminal. That gives a port listed as "may be opened"
    // which still fails when probed.
    std::ofstream(dir.Path() / "dev/ttyUSB0") << "\n";
  }
  CtlSetup Setup() const { return {.environment = {{"ZEV_PORTS_ROOT", dir.Path().string()}}}; }
  std::string Node() const { return (dir.Path() / "dev/ttyUSB0").string(); }

  TempDir dir;
};

using test::Lines;

// GoogleTest builds a new fixture for each test, so the silent line starts with nothing received
// and its content can be compared exactly.
class Ports : public testing::Test {
 protected:
  Bench bench130{130};
  Bench bench131{131};
  ScratchMachine machine;
  SilentLine silent;
};

// The adapter found in the scratch tree comes first, then the -p ports in the order given. Ports
// that fail or stay silent are findings, not errors: the exit code is still 0 and standard error
// stays empty.
TEST_F(Ports, ProbesEveryPortAndSaysWhoAnswers) {
  const std::string b130 = bench130.Board();
  const std::string b131 = bench131.Board();
  const std::string wrong = bench130.Board({"--switch-wrong"});
  const CtlResult result =
      bench130.Run({"ports", "--probe", "-p", b130, "-p", b131, "-p", wrong, "-p", silent.Path()},
                   machine.Setup());
  ASSERT_TRUE(Ended(result, 0));
  const std::string node = machine.Node();
  EXPECT_EQ(result.out,
            "/dev/ttyUSB0: ftdi_sio, USB 0403:6015; may be opened\n"
            "  cannot be used: cannot open: not a serial port\n" +
                b130 +
                ": given with -p\n"
                "  board ZEV130 V2.00: model 130, switches right\n" +
                b131 +
                ": given with -p\n"
                "  board ZEV131 V2.00: model 131, switches right\n" +
                wrong +
                ": given with -p\n"
                "  board ZEV130 V2.00: model 130, switches in a wrong position\n" +
                silent.Path() +
                ": given with -p\n"
                "  no board: no reply to S within 1 s: is the board powered and its cable "
                "connected?\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(Ports, OneJsonObjectAPort) {
  const std::string b131 = bench131.Board();
  const CtlResult result = bench131.Run(
      {"--json", "ports", "--probe", "-p", b131, "-p", silent.Path()}, machine.Setup());
  ASSERT_TRUE(Ended(result, 0));
  std::vector<nlohmann::json> objects;
  // Parsing throws on a line that is not JSON, so a stray human line in the output fails the test.
  for (const std::string& line : Lines(result.out)) objects.push_back(nlohmann::json::parse(line));
  // An assertion that stops the test, because the checks below index all three objects.
  ASSERT_EQ(objects.size(), 3U) << result.out;

  EXPECT_EQ(objects[0]["device"], "/dev/ttyUSB0");
  EXPECT_EQ(objects[0]["driver"], "ftdi_sio");
  EXPECT_EQ(objects[0]["usb"]["vendor"], "0403");
  EXPECT_EQ(objects[0]["usb"]["product"], "6015");
  EXPECT_EQ(objects[0]["may_open"], true);
  EXPECT_EQ(objects[0]["probe"]["found"], "port_error");

  EXPECT_EQ(objects[1]["device"], b131);
  EXPECT_EQ(objects[1]["given"], nlohmann::json::array({b131}));
  EXPECT_EQ(objects[1]["probe"]["found"], "board");
  EXPECT_EQ(objects[1]["probe"]["identity"], "ZEV131 V2.00");
  EXPECT_EQ(objects[1]["probe"]["model"], 131);
  EXPECT_EQ(objects[1]["probe"]["switches_right"], true);

  EXPECT_EQ(objects[2]["device"], silent.Path());
  EXPECT_EQ(objects[2]["probe"]["found"], "no_board");
  EXPECT_EQ(objects[2]["probe"]["identity"], nullptr);
}

// The silent line records what it is sent, so an empty record shows that no S went out. The
// adapter's plain file gets no complaint here, since that comes only from probing.
TEST_F(Ports, WithoutProbeNoPortIsOpened) {
  const CtlResult result = bench130.Run({"ports", "-p", silent.Path()}, machine.Setup());
  ASSERT_TRUE(Ended(result, 0));
  EXPECT_EQ(result.out, "/dev/ttyUSB0: ftdi_sio, USB 0403:6015; may be opened\n" + silent.Path() +
                            ": given with -p\n");
  EXPECT_EQ(silent.Received(), "");
}

// A long time-out does not keep a signal waiting: the listing comes, the
// port not probed says so.
TEST_F(Ports, ASignalEndsTheProbes) {
  CtlProcess zevctl(bench130.work.Path(), {"ports", "--probe", "-t", "60", "-p", silent.Path()},
                    machine.Setup());
  // Waits up to 200 times 50 ms, 10 s, for the S to arrive. The signal then lands while zevctl is
  // waiting for the reply, not before the probe has begun.
  for (int i = 0; i < 200 && silent.Received().empty(); ++i) {
    std::this_thread::sleep_for(Millis(50));
  }
  ASSERT_EQ(silent.Received(), "S");
  zevctl.Signal(SIGINT);
  const CtlResult result = zevctl.Finish(kPatience);
  // 130 is 128 plus SIGINT's number, 2. The listing must still come out whole.
  ASSERT_TRUE(Ended(result, 130));
  EXPECT_NE(result.out.find(silent.Path() + ": given with -p\n"
                                            "  probe stopped by a signal\n"),
            std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace zev::e2e
