/*
 * Takes the data of an inspected bundle apart into localization and firmware and records what is
 * wrong with them. The checks build on each other: the localization must be valid before its
 * length can place the firmware, and the firmware must hold something before its datecode is
 * sought. The first failed check therefore ends the work, and a result holds at most one content
 * fault, to which FaultList adds the localization's own.
 */
#include "tools/bundle-check/BundleContents.h"

#include <algorithm>

#include "tools/bundle-check/FaultList.h"
#include "tools/bundle-check/FirmwareDatecode.h"

namespace bundle_check {

std::string_view FaultName(ContentFault fault) {
  switch (fault) {
    case ContentFault::kNoLocalization: return "no-localization";
    case ContentFault::kLocalizationAfterFirmware: return "localization-after-firmware";
    case ContentFault::kLocalizationFaulty: return "localization";
    case ContentFault::kNoFirmware: return "no-firmware";
    case ContentFault::kNoDatecode: return "no-datecode";
    case ContentFault::kDatecodeNotANumber: return "datecode-not-a-number";
  }
  return "unknown";
}

std::string BundleContents::FaultList() const {
  std::string list = JoinFaultNames(faults);
  const std::string own = localization.FaultList();
  if (!own.empty()) {
    list += (list.empty() ? "" : ",") + own;
  }
  return list;
}

BundleContents InspectBundleContents(std::span<const std::uint8_t> bundle, const BundleInspection& inspection) {
  BundleContents contents;
  const std::span<const std::uint8_t> data = bundle.subspan(inspection.dataOffset, inspection.dataSize);
  contents.localizationOffset = inspection.dataOffset;
  contents.localization = InspectLocalization(data, LocalizationPlacement::kStartOfData);
  if (!contents.localization.isLocalization) {
    // Without a localization at the start, a search through the data tells a wrong order from a
    // missing file.
    contents.faults.push_back(ContainsLocalizationSignature(data, 0) ? ContentFault::kLocalizationAfterFirmware
                                                                      : ContentFault::kNoLocalization);
    return contents;
  }
  if (!contents.localization.IsValid()) {
    contents.faults.push_back(ContentFault::kLocalizationFaulty);
    return contents;
  }
  // declaredLength is used only after IsValid, because subspan does not check its bounds.
  const std::span<const std::uint8_t> firmware = data.subspan(contents.localization.declaredLength);
  contents.firmwareOffset = inspection.dataOffset + contents.localization.declaredLength;
  contents.firmwareSize = firmware.size();
  // all_of is true for an empty range, so data that ends with the localization also counts as
  // having no firmware.
  if (std::all_of(firmware.begin(), firmware.end(), [](std::uint8_t b) { return b == 0; })) {
    contents.faults.push_back(ContentFault::kNoFirmware);
    return contents;
  }
  const auto datecode = FindDatecode(firmware);
  if (!datecode) {
    contents.faults.push_back(ContentFault::kNoDatecode);
  } else if (!IsDatecode(*datecode)) {
    contents.faults.push_back(ContentFault::kDatecodeNotANumber);
  } else {
    contents.datecode = datecode;
  }
  return contents;
}

}  // namespace bundle_check
