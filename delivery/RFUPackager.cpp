#include "delivery/RFUPackager.h"

#include <algorithm>
#include <limits>
#include <new>

#include "app/CDownloaderApp.h"
#include "delivery/ServiceModeSetting.h"
#include "delivery/StableFileRead.h"
#include "platform/system/FilePath.h"

namespace {

constexpr char kEsc = '\x1B';
constexpr uint32_t kFlashWord = 0x00008000;

// Writes the lowest byte first whatever the byte order of the host: 0x00008000 goes out as 00 80
// 00 00.
void AppendWord(ByteStream& stream, uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) stream.push_back(static_cast<uint8_t>(word >> shift));
}

}  // namespace

RFUPackager::RFUPackager(CDebug* log, std::string serviceModeValue)
    : log_(log), serviceModeValue_(AcceptedServiceModeValue(std::move(serviceModeValue), log)) {}

// The value is checked a second time by the other constructor, which changes nothing: an accepted
// value and the built-in one both pass.
RFUPackager::RFUPackager(CDownloaderApp* app)
    : RFUPackager(app->Log(), ReadServiceModeValue(*app->Platform().registry, app->Log())) {}

// With a nine-letter value the lines take 46, 39 and 10 bytes, 95 in all, so in a stream that
// began empty the three words start at offset 95 and the file data at 107.
std::string RFUPackager::HeaderLines() const {
  return std::string(1, kEsc) + "%-12345X@PJL DEFAULT SERVICEMODE = " + serviceModeValue_ + "\n" +
         "@PJL DEFAULT FLASHSYS =ONBOARDFLASHSYS\n" + std::string(1, kEsc) + "%-12345X\n";
}

namespace {

// The log's words for a file that was read but must not be sent.
const char* StableReadProblem(StableRead result) {
  switch (result) {
    case StableRead::Whole: return "";
    case StableRead::ReadFailed: return "could not be read";
    case StableRead::Shrank: return "shrank while it was read";
    case StableRead::Grew: return "grew while it was read";
    case StableRead::Changed: return "changed while it was read";
    case StableRead::Refused: break;  // only for pieces passed on
  }
  return "could not be read";
}

}  // namespace

platform::InputFile RFUPackager::OpenFile(const std::string& fileName, const char* unableLine) {
  platform::InputFile file(platform::FilePath(fileName));
  if (!file.IsRegular()) {
    log_->Write(unableLine, fileName);
    if (file.Kind() != platform::InputFileKind::Missing) {
      log_->Write("RFUPackager - File [%s] %s", fileName, platform::DescribeInputFile(file));
    }
  }
  return file;
}

uint32_t RFUPackager::fileSize(const std::string& fileName) {
  const platform::InputFile file = OpenFile(fileName, "RFUPackager -fileSize Unable to open file [%s]");
  if (!file.IsRegular()) return kNoSize;
  if (file.Size() >= kNoSize) {
    log_->Write("RFUPackager -fileSize File [%s] is too large for a bundle (%lu bytes)", fileName,
                static_cast<unsigned long>(file.Size()));
    return kNoSize;
  }
  return static_cast<uint32_t>(file.Size());
}

bool RFUPackager::AppendFile(platform::InputFile& file, const std::string& fileName, uint64_t size,
                             ByteStream& stream, uint32_t& sum) {
  StableRead result = StableRead::ReadFailed;
  try {
    result = AppendStableFile(file, size, stream, sum);
  } catch (const std::bad_alloc&) {
    log_->Write("RFUPackager -addFile Unable to allocate %lu bytes", static_cast<unsigned long>(size));
    return false;
  }
  if (result != StableRead::Whole) {
    // Never a part of the file, nor zeros in place of its missing bytes.
    log_->Write("RFUPackager -addFile File %s %s, not packed", fileName, std::string(StableReadProblem(result)));
    return false;
  }
  return true;
}

bool RFUPackager::addFile(ByteStream& stream, const std::string& fileName) {
  platform::InputFile file = OpenFile(fileName, "RFUPackager -addFile Unable to open file %s");
  if (!file.IsRegular()) return false;
  uint32_t unused = 0;
  return AppendFile(file, fileName, file.Size(), stream, unused);
}

bool RFUPackager::addFile(const std::string& fileName, uint32_t size, ByteStream& stream, uint32_t& checksum) {
  platform::InputFile file = OpenFile(fileName, "RFUPackager -addFile Unable to open file %s");
  if (!file.IsRegular()) return false;
  if (file.Size() != size) {
    log_->Write("RFUPackager -addFile File %s has %lu bytes, not the %lu measured, not packed", fileName,
                static_cast<unsigned long>(file.Size()), static_cast<unsigned long>(size));
    return false;
  }
  uint32_t sum = 0;
  if (!AppendFile(file, fileName, size, stream, sum)) return false;
  log_->Write("RFUPackager -addFile Checksum of file %s 0x%lx", fileName, static_cast<unsigned long>(sum));
  checksum = sum;
  return true;
}

bool RFUPackager::package(ByteStream& stream, const std::string& localizationFileName,
                          const std::string& firmwareFileName) {
  const std::string header = HeaderLines();
  stream.insert(stream.end(), header.begin(), header.end());
  const uint32_t localizationSize = fileSize(localizationFileName);
  const uint32_t firmwareSize = fileSize(firmwareFileName);
  if (localizationSize == kNoSize || firmwareSize == kNoSize) return false;
  log_->Write("RFUPackager -package File sizes (bytes): Localization %lu, Firmware %lu",
              static_cast<unsigned long>(localizationSize), static_cast<unsigned long>(firmwareSize));
  // A bundle without firmware would program nothing: the printer is told
  // to update and takes no data. (An empty localization is no harm.)
  if (firmwareSize == 0) {
    log_->Write("RFUPackager -package Firmware file [%s] is empty, no bundle", firmwareFileName);
    emptyFirmware_ = true;
    return false;
  }
  const uint64_t dataSize = uint64_t{localizationSize} + firmwareSize;
  const uint64_t padded = (dataSize + 3) / 4 * 4;
  // The bundle goes to the printer as one job whose length is a 32-bit
  // count, and the largest count means failure.
  const uint64_t bundleSize = stream.size() + 12 + padded + 4;
  if (bundleSize >= std::numeric_limits<uint32_t>::max()) {
    log_->Write("RFUPackager -package The two files together are too large for a bundle");
    return false;
  }
  const uint32_t padding = static_cast<uint32_t>(padded - dataSize);
  log_->Write("RFUPackager -package Total file size padded %lu bytes or %lu words", static_cast<unsigned long>(padded),
              static_cast<unsigned long>(padded / 4));
  try {
    stream.reserve(bundleSize);
  } catch (const std::bad_alloc&) {
    // Without room for the whole bundle at once the stream grows file by
    // file, and addFile reports the file it cannot take.
  }
  AppendWord(stream, static_cast<uint32_t>(padded / 4));
  AppendWord(stream, kFlashWord);
  AppendWord(stream, 0);
  uint32_t localizationSum = 0;
  uint32_t firmwareSum = 0;
  if (!addFile(localizationFileName, localizationSize, stream, localizationSum)) return false;
  if (!addFile(firmwareFileName, firmwareSize, stream, firmwareSum)) return false;
  stream.insert(stream.end(), padding, 0);
  const uint32_t total = localizationSum + firmwareSum;
  log_->Write("RFUPackager -package Total checksum 0x%lx", static_cast<unsigned long>(total));
  AppendWord(stream, total);
  return true;
}
