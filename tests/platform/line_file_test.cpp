/*
 * Exercises LineFile against real files and a FIFO in a scratch directory made for each test and
 * removed with its contents afterwards. One test has threads append to a shared log through their
 * own LineFile objects, then reads the whole file back to look for torn lines. The others check
 * what RuntimeFailure carries when an opening fails.
 */
#include "platform/line_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/error_number.h"

namespace zev {
namespace {

namespace fs = std::filesystem;

class LineFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zev_log.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Contents(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path dir_;
};

TEST_F(LineFileTest, LinesOfWritersSideBySideStayWhole) {
  const fs::path log = dir_ / "run.log";
  constexpr int kWriters = 8;
  constexpr int kLines = 200;
  std::vector<std::jthread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      // Long enough that a write in pieces would show.
      const std::string line(2000, static_cast<char>('a' + w));
      LineFile writer(log.string(), LineFile::Opening::kAppend);
      for (int i = 0; i < kLines; ++i) writer.Write(line);
    });
  }
  // Destroying the jthreads joins them, so every write is done before the file is read.
  writers.clear();
  const std::string text = Contents(log);
  ASSERT_EQ(text.size(), static_cast<std::size_t>(kWriters * kLines * 2001));
  for (std::size_t at = 0; at < text.size(); at += 2001) {
    // A whole line is 2000 equal letters and a newline: the first differing byte after 0 must be
    // at 2000, and the next line starts at 2001.
    EXPECT_EQ(text.find_first_not_of(text[at], at), at + 2000);
    EXPECT_EQ(text[at + 2000], '\n');
  }
}

TEST_F(LineFileTest, AFileThatCannotBeOpenedIsAFileError) {
  EXPECT_THROW(LineFile((dir_ / "none" / "run.log").string(), LineFile::Opening::kAppend),
               RuntimeFailure);
  try {
    LineFile((dir_ / "none" / "run.log").string(), LineFile::Opening::kAppend);
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.Number(), ErrorNumber::kFileNotFound);
    EXPECT_EQ(failure.Reason(), "No such file or directory");
  }
}

// A FIFO that nobody reads fails at the opening instead of holding it for
// ever; one with a reader takes the lines.
TEST_F(LineFileTest, AFifoWithoutAReaderFailsAtOnce) {
  const fs::path fifo = dir_ / "log.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    LineFile log(fifo.string(), LineFile::Opening::kAppend);
    ADD_FAILURE() << "opened";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.Reason(), "no program reads it");
  }
  // O_NONBLOCK lets the read end open with no writer yet; it must be open before the LineFile
  // below.
  UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_TRUE(reader.Valid());
  LineFile log(fifo.string(), LineFile::Opening::kAppend);
  log.Write("one");
  char text[16] = {};
  EXPECT_EQ(::read(reader.Get(), text, sizeof text), 4);
  EXPECT_STREQ(text, "one\n");
}

}  // namespace
}  // namespace zev
