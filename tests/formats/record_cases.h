// The shape of the readers' test tables: a file's text and the EPROM it
// should give, or the line and fault it should be refused with.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "formats/read_result.h"

namespace zev::test {

struct ReadCase {
  const char* name;
  std::string text;
  std::size_t epromSize;
  // Bytes the file gives, by address; every other byte reads 0xFF.
  std::vector<std::pair<std::size_t, std::string>> given = {};
  std::optional<FormatError> error = std::nullopt;
  std::string header = {};
  // An S-record file with neither an end record nor a count at its end.
  bool endMissing = false;
};

inline std::string ExpectedBytes(const ReadCase& c) {
  std::string bytes(c.epromSize, '\xFF');
  for (const auto& [address, data] : c.given) bytes.replace(address, data.size(), data);
  return bytes;
}

inline void ExpectRead(const ReadCase& c, const ReadResult& result) {
  if (c.error) {
    const auto* error = std::get_if<FormatError>(&result);
    ASSERT_NE(error, nullptr) << "the file was accepted";
    EXPECT_EQ(error->line, c.error->line) << Describe(*error);
    EXPECT_EQ(error->fault, c.error->fault) << Describe(*error);
    return;
  }
  const auto* image = std::get_if<EpromImage>(&result);
  ASSERT_NE(image, nullptr) << Describe(std::get<FormatError>(result));
  EXPECT_EQ(image->bytes, ExpectedBytes(c));
  EXPECT_EQ(image->header, c.header);
  EXPECT_EQ(image->endMissing, c.endMissing);
}

}  // namespace zev::test
