#pragma once
// Reads a localization file (a language pack for the printer's panel) the
// way the printer checks it before it installs it. Layout:
//
//   "CVLOC" NUL                 signature, 6 bytes
//   format version              1 byte, always 1
//   language codes              ASCII, comma-separated, ended by NUL (at most 64 characters)
//   file length                 unsigned 32-bit, least significant byte first: the whole
//                               file, header included
//   the pack's data
//
// The length lets the printer find the end of the localization in a bundle,
// where the firmware file follows it directly.
//
// The inspection never throws and accepts any bytes: bytes that do not
// begin with the signature come back with isLocalization false.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bundle_check {

inline constexpr std::string_view kLocalizationSignature{"CVLOC\0", 6};
inline constexpr std::uint8_t kLocalizationVersion = 1;
inline constexpr std::size_t kMaxLanguageListLength = 64;
// A language code is 1 to 8 letters, digits, '-' or '_' ("en", "zs", "pt-BR").
inline constexpr std::size_t kMaxLanguageCodeLength = 8;

enum class LocalizationFault {
  kVersionUnknown,      // the version byte is not 1
  kLanguagesMalformed,  // no NUL within 64 characters, an empty list, or a code that is not one
  kTruncated,           // the bytes end inside the header
  kLengthMismatch,      // the file length differs from the file's size (or passes the bundle's data)
};

std::string_view FaultName(LocalizationFault fault);

struct LocalizationInspection {
  bool isLocalization = false;
  std::vector<std::string> languages;
  std::uint32_t declaredLength = 0;
  std::size_t headerSize = 0;  // signature to file length, inclusive
  std::vector<LocalizationFault> faults;

  bool IsValid() const { return isLocalization && faults.empty(); }
  // The fault tokens joined by commas, "" when there is none.
  std::string FaultList() const;
};

// How the bytes are placed: a file of its own, whose size must be its
// declared length, or the start of a bundle's data, which must hold the
// declared length and may go on with the firmware.
enum class LocalizationPlacement { kWholeFile, kStartOfData };

LocalizationInspection InspectLocalization(std::span<const std::uint8_t> bytes,
                                           LocalizationPlacement placement = LocalizationPlacement::kWholeFile);

// True when the bytes contain a localization signature with its version
// byte anywhere from offset on.
bool ContainsLocalizationSignature(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace bundle_check
