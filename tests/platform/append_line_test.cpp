/*
 * Checks that lines appended to one file by several threads are never mixed, and that a file that
 * cannot be opened raises a RuntimeFailure with the matching error number. Each test works in its
 * own temporary directory.
 */
#include "platform/append_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>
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

class AppendLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zev_log.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a mutable string, and dir_ can be
    // set only afterwards.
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

TEST_F(AppendLineTest, LinesOfWritersSideBySideStayWhole) {
  const fs::path log = dir_ / "run.log";
  constexpr int kWriters = 8;
  constexpr int kLines = 200;
  std::vector<std::jthread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      // Long enough that a write in pieces would show.
      const std::string line(2000, static_cast<char>('a' + w));
      for (int i = 0; i < kLines; ++i) AppendLine(log.string(), line);
    });
  }
  // Destroying a jthread joins it, so all writers have finished before the file is read.
  writers.clear();
  const std::string text = Contents(log);
  ASSERT_EQ(text.size(), static_cast<std::size_t>(kWriters * kLines * 2001));
  // The size asserted above is a multiple of 2001, so at + 2000 stays inside the text.
  for (std::size_t at = 0; at < text.size(); at += 2001) {
    EXPECT_EQ(text.find_first_not_of(text[at], at), at + 2000);
    EXPECT_EQ(text[at + 2000], '\n');
  }
}

TEST_F(AppendLineTest, AFileThatCannotBeOpenedIsAFileError) {
  EXPECT_THROW(AppendLine((dir_ / "none" / "run.log").string(), "x"), RuntimeFailure);
  try {
    AppendLine((dir_ / "none" / "run.log").string(), "x");
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.Number(), ErrorNumber::kFileNotFound);
  }
}

}  // namespace
}  // namespace zev
