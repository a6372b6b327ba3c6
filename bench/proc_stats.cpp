#include "bench/proc_stats.h"

#include <filesystem>
#include <fstream>
#include <optional>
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

// The text behind "key" and its colon in a "key: value" file such as
// status, io or sched (where blanks stand before the colon).
std::optional<std::string> Value(const std::string& path, std::string_view key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(key)) continue;
    const std::size_t colon = line.find_first_not_of(" \t", key.size());
    if (colon != std::string::npos && line[colon] == ':') return line.substr(colon + 1);
  }
  return std::nullopt;
}

std::int64_t Field(const std::string& path, std::string_view key) {
  const std::optional<std::string> value = Value(path, key);
  if (!value) throw std::runtime_error("no " + std::string(key) + " in " + path);
  return std::stoll(*value);
}

// The scheduler's running sum of a thread, in milliseconds.
std::optional<double> SchedulerMillis(const std::string& schedPath) {
  const std::optional<std::string> value = Value(schedPath, "se.sum_exec_runtime");
  if (!value) return std::nullopt;
  return std::stod(*value);
}

// The scheduler's exact sums over the threads alive now, where the kernel
// shows them (it needs CONFIG_SCHED_DEBUG).
std::optional<double> ExactCpuSeconds(int pid) {
  double millis = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(ProcPath(pid, "task"), error)) {
    const std::optional<double> thread = SchedulerMillis((task.path() / "sched").string());
    if (!thread) return std::nullopt;
    millis += *thread;
  }
  if (error) return std::nullopt;
  return millis / 1000;
}

// utime + stime, counted in ticks.
double TickCpuSeconds(int pid) {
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

}  // namespace

bool ExactCpuTimes() { return SchedulerMillis("/proc/thread-self/sched").has_value(); }

double CpuSeconds(int pid) {
  if (const std::optional<double> exact = ExactCpuSeconds(pid)) return *exact;
  return TickCpuSeconds(pid);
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
