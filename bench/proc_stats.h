// What the kernel knows of a running process, read from /proc: its CPU time,
// its peak resident size, the bytes through its read and write calls; the
// children the calling thread has started; the processor. Linux only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zev::bench {

// The CPU time of the process, in seconds: the scheduler's exact sums over
// its live threads where the kernel shows them (zevprog and zevboard run one
// thread each), else user plus system time of every thread, in ticks of 10 ms.
double CpuSeconds(int pid);
// Whether CpuSeconds is exact on this kernel.
bool ExactCpuTimes();

// The peak resident set size (VmHWM), in bytes.
std::int64_t PeakResidentBytes(int pid);

struct IoBytes {
  std::int64_t read = 0;     // returned by read() and its kind, from any descriptor
  std::int64_t written = 0;  // passed to write() and its kind
};
IoBytes IoOf(int pid);

// The processor's model name, as /proc/cpuinfo gives it ("" when it does not).
std::string CpuModel();

// The one child of the calling thread whose command name is `name`; throws
// std::runtime_error when there is none or more than one.
int ChildOfThisThread(std::string_view name);

}  // namespace zev::bench
