// Stations at once on one database, as on a line: four zevctl job runs of
// two boards each take their serial numbers from one SQLite file, or from a
// PostgreSQL server the test starts; no number is given twice or skipped.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "station/record_store.h"
#include "tests/e2e/zevctl_bench.h"
#include "tests/support/postgres_server.h"

namespace zev::e2e {
namespace {

// The digest of "abc" (FIPS 180-2, appendix B.1); the image is shorter than
// the EPROM, whose erased rest holds the number.
const std::string kJob =
    "job = \"controller-v3\"\n"
    "device = \"epr2\"\n"
    "image = \"fw.bin\"\n"
    "sha256 = \"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\"\n"
    "eprom = \"27C64\"\n"
    "steps = [\"blank\", \"program\", \"verify\"]\n"
    "[serial]\n"
    "address = 0x1FF0\n"
    "length = 4\n"
    "encoding = \"bcd\"\n"
    "first = 1000\n";

constexpr int kStations = 4;
constexpr int kRounds = 25;
constexpr int kBoardsEach = 2;
constexpr std::uint64_t kFirst = 1000;

class ZevctlStations : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      database_ = (bench_.work.Path() / "records.sqlite").string();
      return;
    }
    std::string why;
    test::PostgresServer* server = test::SharedPostgresServer(why);
    if (server != nullptr) {
      database_ = server->NewDatabase();
    } else if (test::SkipWithoutPostgres()) {
      GTEST_SKIP() << why;
    } else {
      FAIL() << why;
    }
  }

  Bench bench_;
  std::string database_;
};

TEST_P(ZevctlStations, TakeEveryNumberOnceWithTheFailedPartsKeepingTheirs) {
  bench_.work.Write("fw.bin", "abc");
  bench_.work.Write("job.toml", kJob);
  const std::vector<std::string> part = {"--epr2", "27C64:blank", "--change-parts"};
  // One board of the first station fails every part at its third block.
  std::vector<std::string> failing = part;
  failing.insert(failing.end(), {"--fail-program-block", "3"});
  std::vector<std::unique_ptr<CtlProcess>> stations;
  std::string failingPort;
  for (int s = 0; s < kStations; ++s) {
    std::vector<std::string> args = {"job", "run", "job.toml", "--db", database_};
    for (int b = 0; b < kBoardsEach; ++b) {
      const bool fails = s == 0 && b == 1;
      args.insert(args.end(), {"-p", bench_.Board(fails ? failing : part)});
      if (fails) failingPort = args.back();
    }
    // A go for each round, then the end of the input.
    stations.push_back(std::make_unique<CtlProcess>(bench_.work.Path(), args,
                                                    CtlSetup{.input = std::string(kRounds, '\n')}));
  }

  std::map<std::uint64_t, std::string> said;  // serial: "PORT RESULT"
  int lines = 0;
  for (auto& station : stations) {
    const CtlResult result = station->Finish();
    ASSERT_TRUE(Ended(result, 0));
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) {
      std::istringstream words(line);
      std::string port;
      std::uint64_t serial = 0;
      std::string outcome;
      ASSERT_TRUE(words >> port >> serial >> outcome) << line;
      EXPECT_TRUE(said.emplace(serial, port + " " + outcome).second) << "twice: " << line;
      ++lines;
    }
  }
  constexpr std::size_t kParts = kStations * kBoardsEach * kRounds;
  EXPECT_EQ(lines, static_cast<int>(kParts));
  ASSERT_EQ(said.size(), kParts);
  EXPECT_EQ(said.begin()->first, kFirst);
  EXPECT_EQ(said.rbegin()->first, kFirst + kParts - 1);
  int failed = 0;
  for (const auto& [serial, what] : said) {
    if (what.ends_with(" ok")) continue;
    ++failed;
    EXPECT_EQ(what, failingPort + " failed") << serial;
  }
  EXPECT_EQ(failed, kRounds);

  // The rows say the same, each ended.
  const auto rows = station::OpenRecordStore(database_, station::StoreAccess::kRead)->Parts({});
  ASSERT_EQ(rows.size(), kParts);
  for (const station::PartRow& row : rows) {
    ASSERT_TRUE(row.serial.has_value());
    const std::string& what = said[*row.serial];
    EXPECT_EQ(what, row.port + (row.end.result == "ok" ? " ok" : " failed")) << *row.serial;
    EXPECT_TRUE(row.ended.has_value()) << *row.serial;
  }
}

std::string NameOf(const ::testing::TestParamInfo<std::string>& database) { return database.param; }

INSTANTIATE_TEST_SUITE_P(Databases, ZevctlStations, ::testing::Values("sqlite", "postgres"),
                         NameOf);

}  // namespace
}  // namespace zev::e2e
