// A job checked against its files before any board is touched: the job
// file's fields, the image it names (it decodes, its sha256 is the job's) and
// the serial number's place in that image.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "station/job.h"

namespace zev::station {

// As zevctl bounds an image file.
constexpr std::size_t kLargestImageFile = std::size_t{16} << 20;

struct CheckedJob {
  Job job;
  std::string jobSha256;    // of the job file as it was read
  std::string imageSha256;  // of the image file as it is now
  std::string image;        // the image file's bytes, as checked
  std::string eprom;        // epr2: the EPROM's bytes the image gives, from address 0
  std::vector<JobFault> faults;
};

// The faults of an image file's bytes `image` for `job`, whose fields have
// been read without fault.
std::vector<JobFault> CheckJobImage(const Job& job, std::string_view image);

// Reads the job file and the image it names and checks both, once: what a
// station programs is the bytes checked here. Never throws
// for a file that is missing, unreadable or too large: that is a fault too.
CheckedJob CheckJobFile(const std::filesystem::path& jobFile);

// The lines `zevctl job check` prints for a job without fault.
std::string JobSummary(const CheckedJob& checked);

}  // namespace zev::station
