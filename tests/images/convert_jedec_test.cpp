#include "images/convert_jedec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/jedec_fixtures.h"
#include "tests/support/scenario.h"

namespace zev {
namespace {

using test::Cells;
using test::ColoursAre;
using test::Scenario;

std::string Rules(int count) {
  std::string rules;
  for (int i = 0; i < count; ++i) rules += "─";
  return rules;
}

// One fuse line with a "1" as its first state: cell 0 = 1. It is no whole
// JEDEC file, so the operator goes on past the warning with O.
constexpr const char* kOneFuse = "L00000 1000*\r\n";
constexpr const char* kChooseAndGoOn = "\rO";

class ConvertJedecTest : public ::testing::Test {
 protected:
  explicit ConvertJedecTest(int model = 130) : s_(Config(model)) {}

  static sim::BoardConfig Config(int model) {
    sim::BoardConfig config;
    config.model = model;
    return config;
  }
  // The picker's first entry is taken with Enter.
  void ConvertFirstEntry() {
    s_.Start();
    s_.keys().Type(kChooseAndGoOn);
    ConvertJedec(s_.program());
  }
  int BodyByte(const std::string& file, std::size_t offset) {
    return static_cast<unsigned char>(file.at(8 + offset));
  }

  Scenario s_;
};

class ConvertJedec131Test : public ConvertJedecTest {
 protected:
  ConvertJedec131Test() : ConvertJedecTest(131) {}
};

TEST_F(ConvertJedecTest, WritesTheChosenFileAsItsMacImage) {
  s_.files().Put("TEST.JED", kOneFuse);
  ConvertFirstEntry();

  ASSERT_TRUE(s_.files().Has("TEST.MAC"));
  const std::string& image = s_.files().Get("TEST.MAC");
  ASSERT_EQ(image.size(), 16384U);
  EXPECT_EQ(image.substr(0, 8), "ZEV130 N");
  EXPECT_EQ(BodyByte(image, 0), 0xE1);
  EXPECT_EQ(BodyByte(image, 143), 0x01);
  EXPECT_EQ(s_.files().Get("TEST.JED"), kOneFuse);
  EXPECT_FALSE(test::Played(s_.Tones(), test::SuccessTuneTones()));
}

TEST_F(ConvertJedecTest, ShowsTheBannerAndTheConversionTexts) {
  s_.files().Put("TEST.JED", kOneFuse);
  ConvertFirstEntry();

  // The picker waited under the banner, then the warning; no key is read
  // after the conversion.
  ASSERT_EQ(s_.ScreensAtKeys().size(), 2U);
  const TextScreen& atPicker = s_.ScreensAtKeys()[0];
  const std::string banner = " " + Rules(12) + " CONVERSION FICHIER JED -> BIN " + Rules(33) + " ";
  EXPECT_EQ(Cells(atPicker, 2, 1, 78), banner);
  EXPECT_TRUE(ColoursAre(atPicker, 2, 1, 78, 15, 1));

  const TextScreen& screen = s_.screen();
  EXPECT_EQ(Cells(screen, 2, 1, 78), banner);
  EXPECT_EQ(s_.Row(12), std::string(30, ' ') + " ** SAUVEGARDE ** " + std::string(32, ' '));
  EXPECT_TRUE(ColoursAre(screen, 12, 31, 48, 15, 0));
  EXPECT_EQ(Cells(screen, 15, 12, 61), "Création d'un fichier à mettre dans l'eprom 27C128");
  EXPECT_TRUE(ColoursAre(screen, 15, 12, 61, 10, 0));
  EXPECT_EQ(Cells(screen, 16, 12, 60), "  pour programmer le MACH130/131 en mode AUTONOME");
  EXPECT_TRUE(ColoursAre(screen, 16, 12, 60, 10, 0));
  EXPECT_EQ(Cells(screen, 18, 20, 50), "  Nom du fichier créer TEST.MAC");
  EXPECT_TRUE(ColoursAre(screen, 18, 20, 42, 10, 0));
  EXPECT_TRUE(ColoursAre(screen, 18, 43, 50, 13, 0));
  EXPECT_EQ(s_.program().messageColours, (ColourPair{7, 1}));
  EXPECT_EQ(s_.keys().KeysLeft(), 0U);
}

TEST_F(ConvertJedecTest, EscInThePickerWritesNothing) {
  s_.files().Put("TEST.JED", kOneFuse);
  s_.Start();
  s_.keys().Type("\x1b");
  ConvertJedec(s_.program());

  EXPECT_EQ(s_.files().Files().size(), 1U);
  EXPECT_EQ(s_.Row(12).find("CONVERSION EN COURS"), std::string::npos);
}

// The scenario's waiter, noting at each wait the time and the message row:
// what the terminal shows, since it is drawn only while the program waits.
// The operator presses a key once the message row first reads `pressAt`.
class WatchingWaiter : public Waiter {
 public:
  WatchingWaiter(Scenario& s, std::string pressAt) : s_(s), pressAt_(std::move(pressAt)) {}
  void Wait(WakeOn wake, std::optional<Micros> deadline) override {
    waits.push_back({s_.clock().Now(), s_.Row(12)});
    if (!pressAt_.empty() && s_.Row(12) == pressAt_) {
      s_.keys().PressAt(s_.clock().Now(), "x");
      pressAt_.clear();
    }
    s_.program().io.waiter.Wait(wake, deadline);
  }
  struct Seen {
    Micros at;
    std::string messageRow;
  };
  std::vector<Seen> waits;

 private:
  Scenario& s_;
  std::string pressAt_;
};

// Without a wait of its own the conversion's screens would never reach the
// terminal: the saved name and " ** SAUVEGARDE ** " stay for a second before
// the caller's title replaces them, and a key pressed meanwhile waits for
// the menu.
TEST(ConvertJedec, TheSavedScreenStaysASecondAndKeysWait) {
  const std::string saved = std::string(30, ' ') + " ** SAUVEGARDE ** " + std::string(32, ' ');
  for (const int model : {130, 131}) {
    SCOPED_TRACE(model);
    sim::BoardConfig config;
    config.model = model;
    Scenario s(config);
    s.files().Put("TEST.JED", kOneFuse);
    s.keys().Type(kChooseAndGoOn);
    WatchingWaiter waiter(s, saved);
    const Platform& io = s.program().io;
    Platform watched{io.screen, io.keyboard, io.tones, io.clock, waiter, io.files, io.serialOpener};
    Program p(watched);
    if (model == 131) p.boardModel = BoardModel::k131;
    ConvertJedec(p);
    const Micros end = s.clock().Now();

    // The waits from the first that shows the saved screen to the return.
    std::size_t first = waiter.waits.size();
    while (first > 0 && waiter.waits[first - 1].messageRow == saved) --first;
    if (first == waiter.waits.size()) {
      ADD_FAILURE() << "no wait with the saved screen";
    } else {
      EXPECT_GE(end - waiter.waits[first].at, kMicrosPerSecond);
    }
    EXPECT_EQ(s.Row(12), saved);
    EXPECT_EQ(Cells(s.screen(), 18, 20, 50), "  Nom du fichier créer TEST.MAC");
    EXPECT_EQ(s.keys().KeysLeft(), 1U) << "the key was taken";
    EXPECT_TRUE(s.files().Has("TEST.MAC"));
  }
}

TEST(ConvertJedec, AFailedWriteLeavesTheOlderImage) {
  struct Case {
    const char* name;
    std::optional<ErrorNumber> failCreate;
    std::optional<std::size_t> diskFullAfter;
    ErrorNumber expected;
  };
  const Case kCases[] = {
      {"read-only directory", ErrorNumber::kPermissionDenied, std::nullopt,
       ErrorNumber::kPermissionDenied},
      {"disk full", std::nullopt, 1000, ErrorNumber::kDiskFull},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    s.files().Put("TEST.JED", kOneFuse);
    s.files().Put("TEST.MAC", "older image");
    s.files().failCreate = c.failCreate;
    s.files().diskFullAfter = c.diskFullAfter;
    s.Start();
    s.keys().Type(kChooseAndGoOn);
    try {
      ConvertJedec(s.program());
      ADD_FAILURE() << "the failure did not reach the error handler";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(failure.Number(), c.expected);
    }
    EXPECT_EQ(s.files().Get("TEST.MAC"), "older image");
  }
}

TEST_F(ConvertJedec131Test, WritesThe131LayoutWithTheProtectionAndPlaysTheTune) {
  s_.files().Put("CNT.JED", kOneFuse);
  s_.program().machProtection = MachProtection::kSet;
  ConvertFirstEntry();

  ASSERT_TRUE(s_.files().Has("CNT.MAC"));
  const std::string& image = s_.files().Get("CNT.MAC");
  ASSERT_EQ(image.size(), 8192U);
  EXPECT_EQ(image.substr(0, 8), "ZEV131 O");
  EXPECT_EQ(BodyByte(image, 0), 0x10);
  EXPECT_EQ(BodyByte(image, 71), 0x01);
  EXPECT_EQ(BodyByte(image, 4392), 0xFF);
  EXPECT_TRUE(test::Played(s_.Tones(), test::SuccessTuneTones()));
  // The picker's key and the warning's: none after the conversion.
  EXPECT_EQ(s_.ScreensAtKeys().size(), 2U);
}

// A file that fails its checks waits for the operator's answer; other keys
// do not answer. Only O writes the image; N and Esc leave the directory as
// it was, the older image included.
TEST(ConvertJedec, OnlyOGoesOnPastTheWarning) {
  struct Case {
    const char* answer;
    bool written;
  };
  const Case kCases[] = {{"O", true}, {"o", true}, {"N", false}, {"\x1b", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.answer);
    Scenario s;
    s.files().Put("TEST.JED", kOneFuse);
    s.files().Put("TEST.MAC", "older image");
    s.Start();
    s.keys().Type("\rxq ");
    s.keys().Press(ExtendedKey(scan::kF1));
    s.keys().Type(c.answer);
    ConvertJedec(s.program());
    EXPECT_EQ(s.keys().KeysLeft(), 0U);
    const TextScreen* warning = s.ScreenWith(22, " CONTINUER QUAND MEME ? (O/N) ");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(Cells(*warning, 6, 23, 56), " ** FICHIER JEDEC NON CONFORME ** ");
    EXPECT_TRUE(test::Played(s.Tones(), test::ErrorBeepTones()));
    EXPECT_EQ(s.files().Get("TEST.MAC") != "older image", c.written);
    EXPECT_EQ(s.files().Files().size(), 2U);
  }
}

// Each line with what fitters also write: a tab after the fuse number and
// the "*" alone on the next line; the transmission sum then "not given".
std::string Relaid(const std::string& jedec) {
  std::string out;
  for (std::size_t at = 0; at < jedec.size();) {
    std::size_t end = jedec.find("\r\n", at);
    end = end == std::string::npos ? jedec.size() : end + 2;
    std::string line = jedec.substr(at, end - at);
    if (line.starts_with('L') && line.ends_with("*\r\n")) {
      line = line.substr(0, 6) + "\t" + line.substr(7, line.size() - 10) + "\r\n*\r\n";
    }
    out += line;
    at = end;
  }
  return out.replace(out.find('\x03') + 1, 4, "0000");
}

// A sound file in another layout converts without the warning, to the
// image of the file as the compiler wrote it.
TEST(ConvertJedec, AnotherLegalLayoutConvertsWithoutTheWarning) {
  const std::optional<std::filesystem::path> fixtures = test::JedecFixtureFolder();
  ZEV_SKIP_WITHOUT_FIXTURES(fixtures, "shared/fixtures/jedec");
  const std::string jedec = test::Slurp(*fixtures / "M130.JED");
  std::optional<std::string> images[2];
  for (const bool relaid : {false, true}) {
    SCOPED_TRACE(relaid ? "relaid" : "as written");
    Scenario s;
    s.files().Put("M130.JED", relaid ? Relaid(jedec) : jedec);
    s.Start();
    s.keys().Type("\r");
    ConvertJedec(s.program());
    EXPECT_EQ(s.ScreenWith(22, " CONTINUER QUAND MEME ? (O/N) "), nullptr);
    ASSERT_TRUE(s.files().Has("M130.MAC"));
    images[relaid ? 1 : 0] = s.files().Get("M130.MAC");
  }
  EXPECT_TRUE(images[0] == images[1]);
}

// The device the file names is shown whole, its package included.
TEST(ConvertJedec, TheWarningShowsTheDeviceWhole) {
  const std::optional<std::filesystem::path> fixtures = test::JedecFixtureFolder();
  ZEV_SKIP_WITHOUT_FIXTURES(fixtures, "shared/fixtures/jedec");
  std::string jedec = test::Slurp(*fixtures / "U1.JED");
  jedec.replace(jedec.find("\x02MACH111"), 8, "\x02MACH111 PLCC44");
  Scenario s;
  s.files().Put("U1.JED", jedec);
  s.Start();
  s.keys().Type("\rN");
  ConvertJedec(s.program());
  const TextScreen* warning = s.ScreenWith(22, " CONTINUER QUAND MEME ? (O/N) ");
  ASSERT_NE(warning, nullptr);
  // The transmission sum the edit changed, the fuse count, then the device.
  EXPECT_EQ(Cells(*warning, 13, 5, 61),
            "COMPOSANT : dans le fichier MACH111 PLCC44, carte MACH130");
  EXPECT_FALSE(s.files().Has("U1.MAC"));
}

}  // namespace
}  // namespace zev
