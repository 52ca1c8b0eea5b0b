#pragma once
// Reads a firmware bundle the way the printer checks it before it programs
// itself, and reports everything it found.
//
// A bundle is laid out as follows (all numbers unsigned 32-bit, least
// significant byte first):
//
//   ESC "%-12345X@PJL DEFAULT SERVICEMODE = " VALUE LF   (VALUE: 9 upper-case letters)
//   "@PJL DEFAULT FLASHSYS =ONBOARDFLASHSYS" LF
//   ESC "%-12345X" LF
//   word count W, the constant 0x00008000, the constant 0
//   data: localization file, firmware file, then 0 to 3 zero bytes of padding
//   checksum: the sum of the data bytes, modulo 2^32
//
// With the usual nine-letter value the header is 95 bytes, the data starts
// at offset 107 and a bundle is 111 + 4 * W bytes long.
//
// The inspection never throws and accepts any bytes: a file that does not
// begin like a bundle comes back with isBundle false and nothing else filled.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bundle_check {

// The start of the first header line; a file that begins with it is taken
// for a bundle (and then checked), anything else is not a bundle.
inline constexpr std::string_view kBundleSignature = "\x1b%-12345X@PJL DEFAULT SERVICEMODE";
inline constexpr std::string_view kServiceModePrefix = "\x1b%-12345X@PJL DEFAULT SERVICEMODE = ";
inline constexpr std::string_view kFlashSysLine = "@PJL DEFAULT FLASHSYS =ONBOARDFLASHSYS";
inline constexpr std::string_view kExitLine = "\x1b%-12345X";
inline constexpr std::size_t kServiceModeValueLength = 9;
inline constexpr std::uint32_t kFlashWord = 0x00008000;
// Three words after the header, one checksum word after the data.
inline constexpr std::size_t kWordsSize = 12;
inline constexpr std::size_t kChecksumSize = 4;

enum class BundleFault {
  kServiceModeLineMalformed,  // first line is not the prefix followed by 9 upper-case letters
  kServiceModeMismatch,       // the value differs from the expected one (only when one is given)
  kFlashSysLineWrong,         // second line differs from kFlashSysLine
  kExitLineWrong,             // third line differs from kExitLine
  kTruncated,                 // the file ends inside the header, the words or the checksum
  kFlashWordWrong,            // second word is not 0x00008000
  kReservedWordNotZero,       // third word is not 0
  kDataNotWordAligned,        // the data is not padded to whole words
  kWordCountMismatch,         // the data is word-aligned but holds another number of words
  kChecksumMismatch,          // the stored checksum differs from the sum of the data bytes
};

// A short token for logs and tool output, e.g. "word-count" or "checksum".
std::string_view FaultName(BundleFault fault);

// True for the faults in the form of the three header lines. A well-formed
// service-mode value that differs from the expected one is not one of them.
bool IsHeaderFault(BundleFault fault);

struct InspectionOptions {
  // When set, a service-mode value that differs from it is a fault.
  std::optional<std::string> expectedServiceMode;
};

struct BundleInspection {
  // The file begins with kBundleSignature. All other fields are filled
  // only for a bundle.
  bool isBundle = false;
  // The three header lines as found, without their LF (ESC kept). Lines
  // the file ends before are empty.
  std::array<std::string, 3> headerLines;
  // The text after "SERVICEMODE = " on the first line (may be malformed).
  std::string serviceModeValue;
  std::uint32_t dataWordCount = 0;
  std::uint32_t flashWord = 0;
  std::uint32_t reservedWord = 0;
  // Offset of the first data byte (107 for a well-formed header).
  std::size_t dataOffset = 0;
  // Bytes between the three words and the checksum (the last four bytes).
  std::size_t dataSize = 0;
  // The zero bytes closing the data, at most 3. The bundle does not record
  // where the firmware ends, so a firmware file that itself ends in zero
  // bytes counts here too: this is the padding as far as the bundle tells.
  std::size_t paddingCount = 0;
  std::uint32_t storedChecksum = 0;
  std::uint32_t computedChecksum = 0;
  std::size_t totalSize = 0;
  std::vector<BundleFault> faults;

  bool Has(BundleFault fault) const;
  // A bundle whose three header lines are well formed; the service-mode
  // value may still differ from the expected one, and the words, data and
  // checksum may still be wrong.
  bool HeaderIsRight() const;
  // A bundle with no fault at all.
  bool IsValid() const;
  // The fault tokens joined by commas, "" when there is none.
  std::string FaultList() const;
};

BundleInspection InspectBundle(std::span<const std::uint8_t> bytes,
                               const InspectionOptions& options = {});

}  // namespace bundle_check
