// A file in memory, handed out in reads of the size asked for: what the
// formats' readers and the scenarios' file store read from.
#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include "platform/file_store.h"

namespace zev::test {

class StringFile : public InputFile {
 public:
  explicit StringFile(std::string data) : data_(std::move(data)) {}
  std::string Read(std::size_t n) override {
    std::string out = data_.substr(std::min(at_, data_.size()), n);
    at_ += out.size();
    return out;
  }

 private:
  std::string data_;
  std::size_t at_ = 0;
};

}  // namespace zev::test
