/*
 * Checks a bundle's layout from front to back: signature, three text header lines, three binary
 * words, data and a checksum at the very end. InspectBundle passes one result through ReadHeader
 * and CheckBody, which add faults and mostly carry on, so a single run can report several. Only an
 * end of file inside the header or before the checksum stops the checks early. The offset that
 * ReadHeader leaves behind the third line is where CheckBody finds the words.
 */
#include "tools/bundle-check/BundleInspection.h"

#include <algorithm>
#include <numeric>

#include "tools/bundle-check/FaultList.h"
#include "tools/bundle-check/LittleEndian.h"

namespace bundle_check {
namespace {

// A header line is never longer than this; a longer run without LF is not
// a header line.
constexpr std::size_t kMaxHeaderLineLength = 256;

// The view shares the memory of bytes and must not outlive it.
std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Cuts the next LF-ended line at offset. Returns false when the file ends
// (or the line grows too long) before the LF; the line then holds what
// was there.
bool NextLine(std::string_view text, std::size_t& offset, std::string& line) {
  const std::size_t end = text.find('\n', offset);
  // Exactly 256 characters before the LF still pass; 257 do not. On failure offset stays where it
  // was.
  if (end == std::string_view::npos || end - offset > kMaxHeaderLineLength) {
    line = std::string(text.substr(offset, std::min(text.size() - offset, kMaxHeaderLineLength)));
    return false;
  }
  line = std::string(text.substr(offset, end - offset));
  offset = end + 1;
  return true;
}

bool IsServiceModeValue(std::string_view value) {
  return value.size() == kServiceModeValueLength &&
         std::all_of(value.begin(), value.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

void CheckServiceModeLine(BundleInspection& result, const InspectionOptions& options) {
  const std::string& line = result.headerLines[0];
  if (line.starts_with(kServiceModePrefix)) {
    result.serviceModeValue = line.substr(kServiceModePrefix.size());
  }
  // A line without the prefix leaves the value empty, so it can earn both this fault and the
  // mismatch below.
  if (!line.starts_with(kServiceModePrefix) || !IsServiceModeValue(result.serviceModeValue)) {
    result.faults.push_back(BundleFault::kServiceModeLineMalformed);
  }
  if (options.expectedServiceMode && result.serviceModeValue != *options.expectedServiceMode) {
    result.faults.push_back(BundleFault::kServiceModeMismatch);
  }
}

// Reads the three header lines; returns false when the file ends inside them.
bool ReadHeader(std::string_view text, std::size_t& offset, BundleInspection& result,
                const InspectionOptions& options) {
  bool complete = true;
  for (std::string& line : result.headerLines) {
    if (!NextLine(text, offset, line)) {
      complete = false;
      break;
    }
  }
  // Runs even when the header is cut short, so that a partial first line is still judged. The
  // other two lines are compared only when all three were read.
  CheckServiceModeLine(result, options);
  if (!complete) {
    result.faults.push_back(BundleFault::kTruncated);
    return false;
  }
  if (result.headerLines[1] != kFlashSysLine) {
    result.faults.push_back(BundleFault::kFlashSysLineWrong);
  }
  if (result.headerLines[2] != kExitLine) {
    result.faults.push_back(BundleFault::kExitLineWrong);
  }
  return true;
}

void CheckBody(std::span<const std::uint8_t> bytes, std::size_t wordsOffset, BundleInspection& result) {
  // Set before the size check on purpose: HeaderIsRight takes a dataOffset of 0 to mean that the
  // file ended inside the header lines.
  result.dataOffset = wordsOffset + kWordsSize;
  if (bytes.size() < result.dataOffset + kChecksumSize) {
    result.faults.push_back(BundleFault::kTruncated);
    return;
  }
  result.dataWordCount = ReadWord(bytes, wordsOffset);
  result.flashWord = ReadWord(bytes, wordsOffset + 4);
  result.reservedWord = ReadWord(bytes, wordsOffset + 8);
  if (result.flashWord != kFlashWord) {
    result.faults.push_back(BundleFault::kFlashWordWrong);
  }
  if (result.reservedWord != 0) {
    result.faults.push_back(BundleFault::kReservedWordNotZero);
  }

  const std::span<const std::uint8_t> data =
      bytes.subspan(result.dataOffset, bytes.size() - result.dataOffset - kChecksumSize);
  result.dataSize = data.size();
  const auto lastNonZero = std::find_if(data.rbegin(), data.rend(), [](std::uint8_t b) { return b != 0; });
  // Counts the zero bytes at the end, at most 3, the most that filling up to a 4-byte word can
  // take. Data ending in 41 00 00 gives 2; five zeros give 3.
  result.paddingCount = std::min<std::size_t>(static_cast<std::size_t>(lastNonZero - data.rbegin()), 3);
  // The word count is compared only for whole words: 10 bytes give the padding fault alone, 12
  // bytes with a count of 2 the word-count fault.
  if (data.size() % 4 != 0) {
    result.faults.push_back(BundleFault::kDataNotWordAligned);
  } else if (data.size() / 4 != result.dataWordCount) {
    result.faults.push_back(BundleFault::kWordCountMismatch);
  }

  // Unsigned arithmetic wraps modulo 2^32, as the checksum does.
  result.computedChecksum = std::accumulate(data.begin(), data.end(), std::uint32_t{0},
                                            [](std::uint32_t sum, std::uint8_t b) { return sum + b; });
  result.storedChecksum = ReadWord(bytes, bytes.size() - kChecksumSize);
  if (result.storedChecksum != result.computedChecksum) {
    result.faults.push_back(BundleFault::kChecksumMismatch);
  }
}

}  // namespace

std::string_view FaultName(BundleFault fault) {
  switch (fault) {
    case BundleFault::kServiceModeLineMalformed: return "service-mode-line";
    case BundleFault::kServiceModeMismatch: return "service-mode-value";
    case BundleFault::kFlashSysLineWrong: return "flashsys-line";
    case BundleFault::kExitLineWrong: return "exit-line";
    case BundleFault::kTruncated: return "truncated";
    case BundleFault::kFlashWordWrong: return "flash-word";
    case BundleFault::kReservedWordNotZero: return "reserved-word";
    case BundleFault::kDataNotWordAligned: return "padding";
    case BundleFault::kWordCountMismatch: return "word-count";
    case BundleFault::kChecksumMismatch: return "checksum";
  }
  return "unknown";
}

// A service mode other than the expected one is not a header fault, since the line itself can be
// well formed.
bool IsHeaderFault(BundleFault fault) {
  return fault == BundleFault::kServiceModeLineMalformed || fault == BundleFault::kFlashSysLineWrong ||
         fault == BundleFault::kExitLineWrong;
}

bool BundleInspection::Has(BundleFault fault) const {
  return std::find(faults.begin(), faults.end(), fault) != faults.end();
}

// Truncation counts against the header only if CheckBody was never reached; a file cut off later
// can still have a right header.
bool BundleInspection::HeaderIsRight() const {
  return isBundle && std::none_of(faults.begin(), faults.end(), IsHeaderFault) &&
         !(Has(BundleFault::kTruncated) && dataOffset == 0);
}

// faults is also empty for a file without the signature, so isBundle has to be tested too.
bool BundleInspection::IsValid() const {
  return isBundle && faults.empty();
}

std::string BundleInspection::FaultList() const {
  return JoinFaultNames(faults);
}

BundleInspection InspectBundle(std::span<const std::uint8_t> bytes, const InspectionOptions& options) {
  BundleInspection result;
  result.totalSize = bytes.size();
  const std::string_view text = AsText(bytes);
  // Without the signature nothing further is read, and only totalSize is filled in.
  if (!text.starts_with(kBundleSignature)) {
    return result;
  }
  result.isBundle = true;
  std::size_t offset = 0;
  if (ReadHeader(text, offset, result, options)) {
    CheckBody(bytes, offset, result);
  }
  return result;
}

}  // namespace bundle_check
