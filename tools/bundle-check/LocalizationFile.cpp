/*
 * Decodes a language pack's header field by field, each offset resting on the field before it, and
 * collects faults in the result. A fault that leaves the next field's place or meaning unknown
 * ends the reading at once. A malformed but NUL-terminated language list does not, so one result
 * can hold that fault and a later one. The signature search at the end is separate and checks none
 * of the fields after the version byte.
 */
#include "tools/bundle-check/LocalizationFile.h"

#include <algorithm>

#include "tools/bundle-check/FaultList.h"
#include "tools/bundle-check/LittleEndian.h"

namespace bundle_check {
namespace {

constexpr std::size_t kVersionOffset = kLocalizationSignature.size();
constexpr std::size_t kLanguagesOffset = kVersionOffset + 1;
constexpr std::size_t kLengthSize = 4;

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool IsLanguageCode(std::string_view code) {
  return !code.empty() && code.size() <= kMaxLanguageCodeLength &&
         std::all_of(code.begin(), code.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
         });
}

// "fr,de,it" -> the codes; false when the list is empty or holds
// something that is not a language code.
bool SplitLanguages(std::string_view list, std::vector<std::string>& languages) {
  // Codes are appended as they are found, so on failure the vector may already hold the items
  // before the bad one; the caller clears it.
  for (;;) {
    const std::size_t comma = list.find(',');
    const std::string_view code = list.substr(0, comma);
    if (!IsLanguageCode(code)) {
      return false;  // also an empty list, an empty item or a trailing comma
    }
    languages.emplace_back(code);
    if (comma == std::string_view::npos) {
      return true;
    }
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

std::string_view FaultName(LocalizationFault fault) {
  switch (fault) {
    case LocalizationFault::kVersionUnknown: return "localization-version";
    case LocalizationFault::kLanguagesMalformed: return "localization-languages";
    case LocalizationFault::kTruncated: return "localization-truncated";
    case LocalizationFault::kLengthMismatch: return "localization-length";
  }
  return "unknown";
}

std::string LocalizationInspection::FaultList() const {
  return JoinFaultNames(faults);
}

LocalizationInspection InspectLocalization(std::span<const std::uint8_t> bytes, LocalizationPlacement placement) {
  LocalizationInspection result;
  const std::string_view text = AsText(bytes);
  if (!text.starts_with(kLocalizationSignature)) {
    return result;
  }
  result.isLocalization = true;
  // Past this check there are at least 7 bytes, which the version read needs and which keeps the
  // substr at offset 7 from throwing.
  if (bytes.size() <= kVersionOffset) {
    result.faults.push_back(LocalizationFault::kTruncated);
    return result;
  }
  if (bytes[kVersionOffset] != kLocalizationVersion) {
    // Another version may lay out what follows differently.
    result.faults.push_back(LocalizationFault::kVersionUnknown);
    return result;
  }
  // Takes 65 characters, the longest list plus its NUL. If no NUL is among them, 64 or fewer means
  // the bytes ran out, while a full 65 means the list is too long.
  const std::string_view rest = text.substr(kLanguagesOffset, kMaxLanguageListLength + 1);
  const std::size_t end = rest.find('\0');
  if (end == std::string_view::npos) {
    result.faults.push_back(rest.size() <= kMaxLanguageListLength ? LocalizationFault::kTruncated
                                                                   : LocalizationFault::kLanguagesMalformed);
    return result;
  }
  if (!SplitLanguages(rest.substr(0, end), result.languages)) {
    result.languages.clear();
    result.faults.push_back(LocalizationFault::kLanguagesMalformed);
  }
  // For the list "en" the NUL is at 2, so the length is at 7 + 2 + 1 = 10 and the header is 14
  // bytes long.
  const std::size_t lengthOffset = kLanguagesOffset + end + 1;
  // ReadWord does not check its range, so this must come before it.
  if (bytes.size() < lengthOffset + kLengthSize) {
    result.faults.push_back(LocalizationFault::kTruncated);
    return result;
  }
  result.headerSize = lengthOffset + kLengthSize;
  result.declaredLength = ReadWord(bytes, lengthOffset);
  const bool lengthFits = placement == LocalizationPlacement::kWholeFile
                              ? result.declaredLength == bytes.size()
                              : result.declaredLength >= result.headerSize && result.declaredLength <= bytes.size();
  if (!lengthFits) {
    result.faults.push_back(LocalizationFault::kLengthMismatch);
  }
  return result;
}

bool ContainsLocalizationSignature(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset >= bytes.size()) {
    return false;
  }
  // The version byte makes this a 7-byte pattern, so a signature followed by another version is
  // not found.
  std::string signature(kLocalizationSignature);
  signature += static_cast<char>(kLocalizationVersion);
  return AsText(bytes).find(signature, offset) != std::string_view::npos;
}

}  // namespace bundle_check
