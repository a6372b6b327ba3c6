/*
 * Checks a job file and the image it names, and sums the job up as text. CheckJobFile reads the
 * job, has ReadJobText parse it, then reads the image and passes it to CheckImage, which compares
 * the hash and decodes the image for its device. It stops before the image if the job has faults,
 * because the image checks rely on fields that only a faultless job is sure to have. CheckJobImage
 * runs the same image checks on bytes already in memory.
 */
#include "station/job_check.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

#include "device/hex_text.h"
#include "formats/intel_hex.h"
#include "formats/jedec.h"
#include "formats/jedec_checks.h"
#include "formats/mac_loader.h"
#include "formats/record_text.h"
#include "formats/s_record.h"
#include "formats/sha256.h"
#include "platform/ascii_case.h"

namespace zev::station {

namespace {

constexpr unsigned char kErased = 0xFF;

// At most `largest` + 1 bytes, so that a larger file is seen as such; when
// it cannot be opened or read, the fault with the system's reason.
std::optional<std::string> ReadBounded(const std::filesystem::path& file, std::size_t largest,
                                       const std::string& shown, std::vector<JobFault>& faults) {
  const auto unreadable = [&] {
    faults.push_back({0, shown + "cannot be read: " + std::strerror(errno)});
    return std::nullopt;
  };
  // Cleared so that an error left by an earlier call is not given as the reason.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) return unreadable();
  std::string bytes(largest + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return unreadable();
  // A file shorter than the buffer ends the read with eof and fail set but not bad, so it is no
  // error; the string is cut to what arrived.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// A MACH image as zevctl takes it: a .MAC file whose header is that of the
// job's model (of either without one), else a JEDEC file put to zevctl's
// checks, the device compared with the job's model when it names one.
void CheckMachImage(const Job& job, std::string_view image, std::vector<JobFault>& faults) {
  constexpr std::string_view kMacExtension = ".MAC";
  const std::string_view name = job.image;
  // The length is compared first because the subtraction would wrap round for a name shorter than
  // the extension.
  if (name.size() >= kMacExtension.size() &&
      SameIgnoringCase(name.substr(name.size() - kMacExtension.size()), kMacExtension)) {
    // One table serves both attempts. Its contents are not used; only whether LoadMac succeeds
    // counts.
    auto table = std::make_unique<MachImageTable>();
    for (const BoardModel model : {BoardModel::k130, BoardModel::k131}) {
      if (job.model && *job.model != model) continue;
      // A fresh input for each model, so the second attempt reads from the start again.
      BytesInputFile file(image);
      if (LoadMac(file, model, *table)) return;
    }
    faults.push_back({0, "image " + job.image + ": not a .MAC image for " +
                             (job.model ? "a " + std::string(MacSignature(*job.model)) + "board"
                                        : std::string("either board"))});
    return;
  }
  BytesInputFile file(image);
  for (const JedecCheck& check : CheckJedec(ReadJedecText(file), job.model)) {
    if (!check.passed) faults.push_back({0, "image " + job.image + ": " + JedecCheckLine(check)});
  }
}

// The EPROM's bytes, as zevctl reads an image by its content: Intel HEX or
// S-record text from the job's base, else raw bytes erased beyond the file.
std::optional<std::string> DecodedEprom(const Job& job, std::string_view image,
                                        std::vector<JobFault>& faults) {
  // Needs job.eprom set, as it is in an epr2 job without faults.
  const std::size_t size = job.eprom->size;
  const std::string shown = "image " + job.image + ": ";
  const std::optional<RecordKind> kind = RecordKindOf(image);
  if (!kind) {
    if (image.size() > size) {
      faults.push_back({0, shown + std::to_string(image.size()) + " bytes, more than the " +
                               std::string(job.eprom->name) + " holds"});
      return std::nullopt;
    }
    std::string bytes(image);
    // A 5000-byte file for an 8192-byte part gets 3192 erased bytes behind it.
    bytes.resize(size, static_cast<char>(kErased));
    return bytes;
  }
  const ReadResult read = *kind == RecordKind::kIntelHex ? ReadIntelHex(image, size, job.base)
                                                         : ReadSRecord(image, size, job.base);
  if (const auto* error = std::get_if<FormatError>(&read)) {
    faults.push_back({0, shown + Describe(*error)});
    return std::nullopt;
  }
  return std::get<EpromImage>(read).bytes;
}

// The field's place and the range of numbers are judged separately, so a job can be told of both.
void CheckSerial(const Job& job, const SerialPlan& serial, std::string_view eprom,
                 std::vector<JobFault>& faults) {
  const std::uint64_t size = eprom.size();
  // Subtracting avoids the overflow that address + length could have, and the first test keeps the
  // subtraction from wrapping. With size 8192, address 8188 and length 4 just fit; address 8190
  // leaves 2 bytes and is refused.
  if (serial.address >= size || serial.length > size - serial.address) {
    faults.push_back({0, "[serial]: the field is outside the " + std::string(job.eprom->name)});
  } else {
    for (std::size_t at = serial.address; at < serial.address + serial.length; ++at) {
      // The cast matters where char is signed: an erased byte would otherwise compare as -1, not
      // 255. The first byte with data is enough for the fault.
      if (static_cast<unsigned char>(eprom[at]) != kErased) {
        faults.push_back(
            {0, "[serial]: the image holds data at " + HexText(at, 4) + ", inside the field"});
        break;
      }
    }
  }
  const std::uint64_t largest = LargestSerial(serial.encoding, serial.length);
  // Without a count only the first number can be checked, as if for one part.
  const std::uint64_t parts = job.count.value_or(1);
  const auto tooLong = [&](const std::string& which) {
    faults.push_back({0, "[serial]: " + which + " does not fit " + std::to_string(serial.length) +
                             " bytes of " + std::string(SerialEncodingName(serial.encoding)) +
                             " (at most " + std::to_string(largest) + ")"});
  };
  if (serial.first > largest) return tooLong("the first number " + std::to_string(serial.first));
  // Dividing avoids overflow in first + step * (parts - 1); the test above keeps largest - first
  // from wrapping, and step is at least 1. With largest 255, first 250 and step 2, 5 / 2 gives 2
  // further numbers: 3 parts end at 254 and pass, 4 would need 256 and fail.
  if ((parts - 1) > (largest - serial.first) / serial.step) {
    return tooLong("the last number, of part " + std::to_string(parts) + ",");
  }
}

// The image's faults; `eprom`, when given, takes the EPROM's bytes as
// decoded (nothing for the MACH's, or where the image does not decode).
std::vector<JobFault> CheckImage(const Job& job, std::string_view image, std::string* eprom) {
  std::vector<JobFault> faults;
  if (image.size() > kLargestImageFile) {
    faults.push_back({0, "image " + job.image + ": larger than an image file can be"});
    return faults;
  }
  // A wrong hash does not end the check, so faults in the content are told as well.
  if (Sha256Hex(image) != job.sha256) {
    faults.push_back(
        {0, "image " + job.image + ": its sha256 is " + Sha256Hex(image) + ", not the job's"});
  }
  if (job.device == JobDevice::kMach) {
    CheckMachImage(job, image, faults);
    return faults;
  }
  std::optional<std::string> decoded = DecodedEprom(job, image, faults);
  if (decoded && job.serial) CheckSerial(job, *job.serial, *decoded, faults);
  // Moved out only after CheckSerial, which looks at the same bytes. They are handed over even
  // when the hash or serial has a fault.
  if (decoded && eprom != nullptr) *eprom = std::move(*decoded);
  return faults;
}

}  // namespace

// The job must itself be free of faults, since an epr2 job's eprom is used without a null check.
std::vector<JobFault> CheckJobImage(const Job& job, std::string_view image) {
  return CheckImage(job, image, nullptr);
}

// Fills the result stage by stage; after an early return the later fields keep their initial
// values.
CheckedJob CheckJobFile(const std::filesystem::path& jobFile) {
  CheckedJob checked;
  // An oversized job file arrives one byte over the limit, and ReadJobText then reports it.
  const std::optional<std::string> text = ReadBounded(jobFile, kLargestJobFile, "", checked.faults);
  if (!text) return checked;
  checked.jobSha256 = Sha256Hex(*text);
  JobReading reading = ReadJobText(*text);
  checked.job = std::move(reading.job);
  checked.faults = std::move(reading.faults);
  if (!checked.faults.empty()) return checked;
  // The image is looked for beside the job file; an absolute path in the job replaces that
  // directory.
  const std::filesystem::path imageFile = jobFile.parent_path() / checked.job.image;
  std::optional<std::string> image = ReadBounded(
      imageFile, kLargestImageFile, "image " + checked.job.image + ": ", checked.faults);
  if (!image) return checked;
  checked.imageSha256 = Sha256Hex(*image);
  // Replacing the list loses nothing, as it is empty whenever this point is reached.
  checked.faults = CheckImage(checked.job, *image, &checked.eprom);
  // Moved last, because the hash and the checks above still read it.
  checked.image = std::move(*image);
  return checked;
}

// Optional parts appear only when the job has them. The digest is cut to 12 digits for reading.
std::string JobSummary(const CheckedJob& checked) {
  const Job& job = checked.job;
  std::string steps;
  for (const JobStep step : job.steps)
    steps += (steps.empty() ? "" : ", ") + std::string(StepName(step));
  std::string text = "job " + job.name + "\n";
  text += std::string("device ") + (job.device == JobDevice::kEpr2 ? "epr2" : "mach");
  if (job.eprom != nullptr) text += ", " + std::string(job.eprom->name);
  if (job.model) text += ", model " + std::string(*job.model == BoardModel::k130 ? "130" : "131");
  if (job.protect) text += ", protected";
  text += "\nimage " + job.image + ", sha256 " + checked.imageSha256.substr(0, 12) + "\n";
  text += "steps " + steps + "\n";
  if (job.count) text += "count " + std::to_string(*job.count) + "\n";
  if (job.serial) {
    const SerialPlan& serial = *job.serial;
    text += "serial " + std::to_string(serial.first);
    // With first 100, step 5 and count 10 this gives "100 to 145". The sum cannot overflow for a
    // job that passed CheckSerial.
    if (job.count) text += " to " + std::to_string(serial.first + serial.step * (*job.count - 1));
    text += ", " + std::to_string(serial.length) + " bytes " +
            std::string(SerialEncodingName(serial.encoding)) + " at " + HexText(serial.address, 4) +
            "\n";
  }
  return text;
}

}  // namespace zev::station
