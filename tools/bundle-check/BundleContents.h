#pragma once
// What a well-formed bundle carries, as the printer takes it apart before
// it installs it: the localization file first, then the firmware file, then
// the padding. The localization's own length tells where the firmware
// begins; the firmware carries its datecode as a firmware file on its own
// does.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bundle-check/BundleInspection.h"
#include "tools/bundle-check/LocalizationFile.h"

namespace bundle_check {

enum class ContentFault {
  kNoLocalization,             // the data does not begin with a localization file
  kLocalizationAfterFirmware,  // ... but one comes later: the files are in the wrong order
  kLocalizationFaulty,         // the localization's header is wrong (its own faults tell how)
  kNoFirmware,                 // nothing follows the localization but padding
  kNoDatecode,                 // the firmware has no datecode line
  kDatecodeNotANumber,         // the datecode line does not end in eight digits
};

std::string_view FaultName(ContentFault fault);

struct BundleContents {
  LocalizationInspection localization;
  // From the start of the bundle; the firmware's size runs to the checksum
  // and so includes the padding.
  std::size_t localizationOffset = 0;
  std::size_t firmwareOffset = 0;
  std::size_t firmwareSize = 0;
  std::optional<std::string> datecode;  // set when valid
  std::vector<ContentFault> faults;

  bool IsValid() const { return faults.empty(); }
  // The content faults, then the localization's own, joined by commas.
  std::string FaultList() const;
};

// bundle: the whole bundle; inspection: what InspectBundle found in it,
// which must be valid (the data's place is taken from it).
BundleContents InspectBundleContents(std::span<const std::uint8_t> bundle, const BundleInspection& inspection);

}  // namespace bundle_check
