// The job file a line engineer writes (TOML): what the station programs and
// how. Read whole, so that every fault is told at once, one line each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/board_model.h"
#include "device/eprom_types.h"
#include "station/serial_number.h"

namespace zev::station {

// A job file is a few lines; anything larger is no job.
constexpr std::size_t kLargestJobFile = 64 * 1024;

enum class JobDevice { kEpr2, kMach };
enum class JobStep { kBlank, kProgram, kVerify };

struct SerialPlan {
  std::uint64_t address = 0;  // the EPROM address of the number's first byte
  std::size_t length = 0;     // bytes
  SerialEncoding encoding = SerialEncoding::kBigEndian;
  std::uint64_t first = 0;
  std::uint64_t step = 1;
};

struct Job {
  std::string name;
  JobDevice device = JobDevice::kEpr2;
  std::string image;  // as the job names it, relative to the job file
  std::string sha256;
  const EpromType* eprom = nullptr;  // epr2's
  std::optional<BoardModel> model;
  std::vector<JobStep> steps;  // in their fixed order
  std::optional<std::uint64_t> count;
  std::uint64_t base = 0;
  bool protect = false;
  std::optional<std::uint64_t> maxFailuresInARow;
  std::optional<SerialPlan> serial;
};

struct JobFault {
  int line = 0;  // 0 where the file gives no place
  std::string text;
  friend bool operator==(const JobFault&, const JobFault&) = default;
};

struct JobReading {
  Job job;  // what could be read; used only when there is no fault
  std::vector<JobFault> faults;
};

// The job in `text`; `faults` empty when it is one.
JobReading ReadJobText(std::string_view text);

// "JOB:LINE: text", or "JOB: text" where no line is known.
std::string Describe(const JobFault& fault, std::string_view jobFile);

std::string_view StepName(JobStep step);

}  // namespace zev::station
