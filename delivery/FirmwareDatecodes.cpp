// Firmware datecodes: eight decimal digits, compared as numbers.
#include <cerrno>
#include <fstream>

#include "app/CDownloaderApp.h"
#include "platform/text/LocaleText.h"
#include "platform/text/TextConversion.h"

namespace {

constexpr std::size_t kDatecodeLength = 8;
constexpr std::string_view kDatecodeToken = "DATECODE=";
constexpr int kLinesRead = 50;
// Firmware files are mostly binary: a "line" may be the whole file. Longer
// lines than this are passed over rather than held in memory.
constexpr std::size_t kLongestLine = 1u << 20;

bool IsDatecode(const std::string& text) {
  if (text.size() != kDatecodeLength) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Reads one line (without its LF or CR LF). A line longer than the limit is
// returned empty, as if it held nothing. False at the end of the file.
bool ReadBoundedLine(std::istream& in, std::string& line) {
  line.clear();
  bool tooLong = false;
  bool any = false;
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    any = true;
    if (c == '\n') break;
    if (line.size() < kLongestLine) {
      line += static_cast<char>(c);
    } else {
      tooLong = true;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (tooLong) line.clear();
  return any;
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
  std::string line;
  for (int attempt = 0; attempt < kLinesRead; ++attempt) {
    if (!ReadBoundedLine(file, line)) continue;  // at the end: the attempt still counts
    if (line.find(kDatecodeToken) == std::string::npos) continue;
    // The line is text in the user's character set; its length and its last
    // eight are counted in characters, as the datecode itself is.
    const std::u16string text = platform::Utf8ToUtf16(platform::LocaleBytesToUtf8(line));
    if (text.size() > kDatecodeToken.size() + kDatecodeLength) {
      datecode = platform::Utf16ToUtf8(std::u16string_view(text).substr(text.size() - kDatecodeLength));
      return true;
    }
  }
  return false;
}
