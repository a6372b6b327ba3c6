#include "bench/proc_stats.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zev::bench {

namespace {

// /proc reports times in USER_HZ, which Linux fixes at 100 for user space.
constexpr double kTicksPerSecond = 100.0;
// Fields of /proc/<pid>/stat after the command name in parentheses: the
// state is field 3, utime field 14, stime field 15.
constexpr std::size_t kUtimeAfterName = 14 - 3;
constexpr std::size_t kStimeAfterName = 15 - 3;
constexpr std::int64_t kBytesPerKib = 1024;

std::string ProcPath(int pid, std::string_view file) {
  return "/proc/" + std::to_string(pid) + "/" + std::string(file);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number behind "key" in a "key: value" file such as status or io.
std::int64_t Field(const std::string& path, std::string_view key) {
  std::istringstream lines(ReadAll(path));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
      return std::stoll(line.substr(key.size() + 1));
    }
  }
  throw std::runtime_error("no " + std::string(key) + " in " + path);
}

}  // namespace

double CpuSeconds(int pid) {
  const std::string path = ProcPath(pid, "stat");
  const std::string stat = ReadAll(path);
  // The command name may hold blanks and parentheses; the fields follow the last ')'.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) throw std::runtime_error("unexpected " + path);
  std::istringstream fields(stat.substr(close + 1));
  std::vector<std::string> words;
  for (std::string word; fields >> word;) words.push_back(word);
  if (words.size() <= kStimeAfterName) throw std::runtime_error("short " + path);
  const std::int64_t ticks =
      std::stoll(words[kUtimeAfterName]) + std::stoll(words[kStimeAfterName]);
  return static_cast<double>(ticks) / kTicksPerSecond;
}

std::int64_t PeakResidentBytes(int pid) {
  return Field(ProcPath(pid, "status"), "VmHWM") * kBytesPerKib;
}

IoBytes IoOf(int pid) {
  const std::string path = ProcPath(pid, "io");
  return {Field(path, "rchar"), Field(path, "wchar")};
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("model name")) {
      const std::size_t start = line.find_first_not_of(" \t", line.find(':') + 1);
      return start == std::string::npos ? std::string() : line.substr(start);
    }
  }
  return {};
}

int ChildOfThisThread(std::string_view name) {
  // Children hang on the thread that started them, so sessions running in
  // other threads never get in the way.
  std::istringstream children(ReadAll("/proc/thread-self/children"));
  std::vector<int> found;
  for (int pid = 0; children >> pid;) {
    std::ifstream comm(ProcPath(pid, "comm"));
    std::string command;
    if (std::getline(comm, command) && command == name) found.push_back(pid);
  }
  if (found.size() != 1) {
    throw std::runtime_error(std::to_string(found.size()) + " child processes named " +
                             std::string(name) + ", expected one");
  }
  return found.front();
}

}  // namespace zev::bench
