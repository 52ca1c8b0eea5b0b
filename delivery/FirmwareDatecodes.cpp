// Firmware datecodes: eight decimal digits, compared as numbers.
#include <istream>

#include "app/CDownloaderApp.h"
#include "delivery/DatecodeLineReader.h"
#include "platform/system/FilePath.h"
#include "platform/system/InputFile.h"
#include "platform/text/TextConversion.h"

namespace {

constexpr std::size_t kDatecodeLength = 8;
// FindFirmwareDatecode counts attempts, not lines found, so this also ends the search in a file
// with fewer lines.
constexpr int kLinesRead = 50;

// Guards the std::stoul calls in GetFWDateCodes: with eight plain digits they cannot throw, and
// the largest value, 99999999, fits in 32 bits. A sign or a blank, which std::stoul would accept,
// is refused here.
bool IsDatecode(const std::string& text) {
  if (text.size() != kDatecodeLength) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// True means only that both datecodes are valid numbers, whichever is newer; the caller compares
// the values. On false neither output has been written.
bool CDownloaderApp::GetFWDateCodes(std::string deviceDatecode, std::string fileDatecode,
                                    std::string firmwareFileName, uint32_t& deviceValue, uint32_t& fileValue) {
  // A datecode passed in wins, and the file is then not opened. The parameter is a copy, so one
  // read from the file stays local.
  if (fileDatecode.empty() && !ReadDateCodeFromRFUFile(firmwareFileName, fileDatecode)) {
    log_->Write("Downloader- GetFWDateCodes - FW file [%s] does not exist.", firmwareFileName);
    return false;
  }
  // This counts UTF-16 units, IsDatecode counts bytes: eight accented letters pass here and are
  // refused below as not a number.
  if (platform::Utf16Length(deviceDatecode) != kDatecodeLength ||
      platform::Utf16Length(fileDatecode) != kDatecodeLength) {
    log_->Write("Downloader- GetFWDateCodes - Either Product datecode or the new datecode is not 8 chars long. No "
                "update.");
    return false;
  }
  if (!IsDatecode(deviceDatecode) || !IsDatecode(fileDatecode)) {
    log_->Write("Downloader- GetFWDateCodes - Either Product datecode or the new datecode is not a number. No "
                "update.");
    return false;
  }
  // Parsed as decimal even with leading zeros: "00001234" gives 1234.
  deviceValue = static_cast<uint32_t>(std::stoul(deviceDatecode));
  fileValue = static_cast<uint32_t>(std::stoul(fileDatecode));
  log_->Write("Downloader- GetFWDateCodes - Device FW datecode %d. File FW datecode %d.", deviceValue, fileValue);
  if (deviceValue == fileValue) {
    log_->Write("Downloader- GetFWDateCodes - Device FW datecode and File FW datecode equal.");
  } else if (deviceValue > fileValue) {
    log_->Write("Downloader- GetFWDateCodes - Device FW datecode newer than File FW datecode.");
  } else {
    log_->Write("Downloader- GetFWDateCodes - Device FW datecode older than File FW datecode.");
  }
  return true;
}

bool CDownloaderApp::ReadDateCodeFromRFUFile(std::string firmwareFileName, std::string& datecode) {
  const std::string fullPath = GetFullFilePath(firmwareFileName);
  // Opened without waiting: a FIFO or a device at the name is refused at once.
  platform::InputFile file(platform::FilePath(fullPath));
  if (fullPath.empty() || !file.IsRegular()) {
    log_->Write("Downloader- ReadDateCodeFromRFUFile - Can't open file %s, error = %u\n", fullPath,
                static_cast<unsigned>(file.ErrorCode()));
    if (!fullPath.empty() && file.Kind() != platform::InputFileKind::Missing) {
      log_->Write("Downloader- ReadDateCodeFromRFUFile - [%s] %s", fullPath, platform::DescribeInputFile(file));
    }
    return false;
  }
  platform::InputFileBuffer buffer(file);
  std::istream in(&buffer);
  const std::optional<std::string> found = FindFirmwareDatecode(in, kLinesRead);
  if (!found) return false;
  datecode = *found;
  return true;
}
