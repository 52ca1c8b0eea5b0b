// Firmware datecodes: eight decimal digits, compared as numbers.
#include <cerrno>
#include <fstream>

#include "app/CDownloaderApp.h"
#include "delivery/DatecodeLineReader.h"
#include "platform/text/LocaleText.h"
#include "platform/text/TextConversion.h"

namespace {

constexpr std::size_t kDatecodeLength = 8;
constexpr std::string_view kDatecodeToken = "DATECODE=";
constexpr int kLinesRead = 50;

bool IsDatecode(const std::string& text) {
  if (text.size() != kDatecodeLength) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The line is text in the user's character set; its length and its last
// eight are counted in characters, as the datecode itself is.
std::u16string Characters(const std::string& bytes) {
  return platform::Utf8ToUtf16(platform::LocaleBytesToUtf8(bytes));
}

}  // namespace

bool CDownloaderApp::GetFWDateCodes(std::string deviceDatecode, std::string fileDatecode,
                                    std::string firmwareFileName, uint32_t& deviceValue, uint32_t& fileValue) {
  if (fileDatecode.empty() && !ReadDateCodeFromRFUFile(firmwareFileName, fileDatecode)) {
    log_->Write("Downloader- GetFWDateCodes - FW file [%s] does not exist.", firmwareFileName);
    return false;
  }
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
  std::ifstream file(fullPath, std::ios::binary);
  if (fullPath.empty() || !file) {
    log_->Write("Downloader- ReadDateCodeFromRFUFile - Can't open file %s, error = %u\n", fullPath,
                static_cast<unsigned>(errno));
    return false;
  }
  DatecodeLineReader lines(file, kDatecodeToken);
  for (int attempt = 0; attempt < kLinesRead; ++attempt) {
    if (!lines.Next()) continue;  // at the end: the attempt still counts
    if (!lines.HasToken()) continue;
    // A line longer than its kept start is longer than the token and eight
    // characters in any character set; its last eight are in its end.
    const std::u16string text = Characters(lines.IsWhole() ? lines.Start() : lines.End());
    const bool taken = lines.IsWhole() ? text.size() > kDatecodeToken.size() + kDatecodeLength
                                       : text.size() >= kDatecodeLength;
    if (taken) {
      datecode = platform::Utf16ToUtf8(std::u16string_view(text).substr(text.size() - kDatecodeLength));
      return true;
    }
  }
  return false;
}
