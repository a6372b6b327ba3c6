// A child process of a test: a function run in a fork, or a program. It is
// waited for within a patience and killed when the owner goes away first,
// so no child outlives its test.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zev::test {

class TestProcess {
 public:
  // The child runs `body` and ends with its value, without the parent's
  // exit handlers (the test framework's, a server's owner).
  static TestProcess Fork(const std::function<int()>& body);
  // `words[0]` found on the PATH, in `folder`, its output and errors to
  // `output` (appended); its input is /dev/null.
  static TestProcess Spawn(const std::vector<std::string>& words, const std::string& folder,
                           const std::string& output);

  TestProcess(TestProcess&& other) noexcept;
  TestProcess& operator=(TestProcess&&) = delete;
  TestProcess(const TestProcess&) = delete;
  TestProcess& operator=(const TestProcess&) = delete;
  ~TestProcess();

  // Its exit status; -1 when a signal ended it or when it did not end in
  // time (it is then killed).
  int Wait(std::chrono::milliseconds patience);

 private:
  explicit TestProcess(int pid);
  int pid_ = -1;
  int pidFd_ = -1;
};

}  // namespace zev::test
