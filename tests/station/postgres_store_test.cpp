// The PostgreSQL side of the records that needs no server: the URL as
// messages show it, and a server that cannot be reached.
#include "station/postgres_store.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "tests/support/loopback.h"

namespace zev::station {
namespace {

TEST(PostgresUrl, APasswordNeverShows) {
  struct Case {
    const char* url;
    const char* shown;
  };
  const Case kCases[] = {
      {"postgresql://station@db.line2/records", "postgresql://station@db.line2/records"},
      {"postgresql://station:s3cret@db.line2:5432/records",
       "postgresql://station:***@db.line2:5432/records"},
      {"postgres://:pw@db/records", "postgres://:***@db/records"},
      // Raw '@' and '/' in a password: hidden whole.
      {"postgresql://station:p@ss@db/records", "postgresql://station:***@db/records"},
      {"postgresql://station:p/ss@db/records", "postgresql://station:***@db/records"},
      {"postgresql://station:p%40ss@db/records", "postgresql://station:***@db/records"},
      {"postgresql://db/records?user=station&password=s3cret&sslmode=require",
       "postgresql://db/records?user=station&password=***&sslmode=require"},
      {"postgresql://station:one@db/records?password=two",
       "postgresql://station:***@db/records?password=***"},
      {"postgresql://db/records?sslpassword=key", "postgresql://db/records?sslpassword=***"},
      {"postgresql:///records?host=/run/postgresql", "postgresql:///records?host=/run/postgresql"},
      {"postgresql://db:5432/records", "postgresql://db:5432/records"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(MaskedUrl(c.url), c.shown);
  }
}

std::string FailureOf(const std::string& url) {
  try {
    OpenRecordStore(url);
  } catch (const StoreFailure& failure) {
    return failure.what();
  }
  return "(opened)";
}

TEST(PostgresUrl, LibpqsWordsOnAMalformedUrlAreMaskedToo) {
  // libpq quotes the token it cannot decode; here it is the password.
  const std::string told = FailureOf("postgresql://station:se%zzcret@127.0.0.1/records");
  EXPECT_EQ(told.find("cret"), std::string::npos) << told;
  EXPECT_NE(told.find("postgresql://station:***@127.0.0.1/records: "), std::string::npos) << told;
}

// A loopback port that takes connections into its queue and never answers.
class SilentServer {
 public:
  int Port() const { return socket_.port; }

 private:
  test::LoopbackSocket socket_ = test::BindLoopback(8);
};

TEST(PostgresStore, AServerThatNeverAnswersFailsInBoundedTimeWithThePasswordMasked) {
  const SilentServer server;
  const std::string where = "127.0.0.1:" + std::to_string(server.Port()) + "/records";
  const auto start = std::chrono::steady_clock::now();
  const std::string told = FailureOf("postgresql://station:s3cret@" + where);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::seconds(2 * kPostgresConnectSeconds + 2));
  EXPECT_EQ(told.find("s3cret"), std::string::npos) << told;
  EXPECT_EQ(told.rfind("postgresql://station:***@" + where + ": ", 0), 0U) << told;
  EXPECT_NE(told.find("timeout"), std::string::npos) << told;
}

TEST(PostgresStore, BothSchemesReachAServerAndNoFileIsMade) {
  const SilentServer server;
  for (const std::string scheme : {"postgresql", "postgres"}) {
    SCOPED_TRACE(scheme);
    const std::string url = scheme + "://station@127.0.0.1:" + std::to_string(server.Port()) +
                            "/records?connect_timeout=1";
    EXPECT_EQ(FailureOf(url).rfind(url + ": ", 0), 0U);
    EXPECT_FALSE(std::filesystem::exists(scheme + ":"));
  }
}

}  // namespace
}  // namespace zev::station
