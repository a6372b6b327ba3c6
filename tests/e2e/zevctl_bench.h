// Boards for zevctl's end-to-end tests: each zevboard in a directory of its
// own, zevctl run in another, and the check of how a run ended.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/session.h"
#include "tests/e2e/zevctl_process.h"

namespace zev::e2e {

// Boards in directories of their own, and zevctl run in another.
class Bench {
 public:
  explicit Bench(int model = 130) : model_(model) {}

  // A board of the bench's model with these options; its link.
  std::string Board(const std::vector<std::string>& options = {}) {
    dirs_.push_back(std::make_unique<TempDir>());
    std::vector<std::string> all = {"--model", std::to_string(model_)};
    all.insert(all.end(), options.begin(), options.end());
    boards_.push_back(std::make_unique<BoardProcess>(dirs_.back()->Path(), all));
    return boards_.back()->Link();
  }
  CtlResult Run(const std::vector<std::string>& args, const CtlSetup& setup = {}) {
    return RunZevctl(work.Path(), args, setup);
  }

  TempDir work;

 private:
  int model_;
  std::vector<std::unique_ptr<TempDir>> dirs_;
  std::vector<std::unique_ptr<BoardProcess>> boards_;
};

inline testing::AssertionResult Ended(const CtlResult& result, int code) {
  if (result.status == ExitStatus{code, 0}) return testing::AssertionSuccess();
  return testing::AssertionFailure() << Describe(result.status) << ", expected exit code " << code
                                     << "\nstdout: " << result.out << "\nstderr: " << result.err;
}

}  // namespace zev::e2e
