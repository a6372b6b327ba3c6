/*
 * Reads the whole EPROM through ReadEprom and only then compares it in memory, so a difference
 * never cuts the board's transfer short. An Ok result may therefore be an uncompared reading,
 * which its two checksums reveal.
 */
#include "engine/verify_eprom.h"

#include "engine/checksum.h"

namespace zev::engine {

namespace {

constexpr unsigned kErased = 0xFF;

}  // namespace

Result<EpromReading> VerifyEprom(Session& session, Socket socket, std::string_view image,
                                 FrontEnd& frontEnd) {
  Result<EpromReading> reading = ReadEprom(session, socket, frontEnd);
  if (!reading.Ok()) return reading;
  if (!SameReadingChecksum(reading.Value().checksum, reading.Value().dataChecksum)) return reading;
  const std::string& bytes = reading.Value().bytes;
  std::vector<Difference> differences;
  for (std::size_t address = 0; address < bytes.size(); ++address) {
    const unsigned read = static_cast<unsigned char>(bytes[address]);
    // With a 100-byte image, addresses 0 to 99 expect its bytes and address 100 onwards expects
    // 255.
    const unsigned expected =
        address < image.size() ? static_cast<unsigned char>(image[address]) : kErased;
    if (read != expected) differences.push_back({address, expected, read});
  }
  if (differences.empty()) return reading;
  return VerificationMismatch(Step::kData, std::move(differences));
}

}  // namespace zev::engine
