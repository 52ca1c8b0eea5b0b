/*
 * Sorts a job's bytes by trying one form after another: a bundle, then a localization, then a bare
 * datecode, and plain data when none of them fits. ClassifyJob hands the first form that matches
 * to its own helper, whose verdict is final, so a job refused as one form is not tried as the
 * next. Accepted verdicts alone carry a datecode or languages. JobVerdict::Installs looks at just
 * those two fields, so a rejected or data job installs nothing.
 */
#include "tools/printer-sim/JobClassifier.h"

#include "tools/bundle-check/BundleContents.h"
#include "tools/bundle-check/BundleInspection.h"
#include "tools/bundle-check/FirmwareDatecode.h"
#include "tools/bundle-check/LocalizationFile.h"
#include "tools/printer-sim/KeyValueText.h"

namespace printer_sim {
namespace {

std::string LanguageList(const std::vector<std::string>& languages) {
  return JoinList(languages, ",");
}

JobVerdict Rejected(std::string why) {
  return {JobKind::kRejected, std::move(why), std::nullopt, {}};
}

// A datecode found in a firmware file programs the printer only when it is
// eight digits.
JobVerdict FromFirmware(const std::string& datecode) {
  if (!bundle_check::IsDatecode(datecode)) {
    return Rejected("datecode-not-a-number");
  }
  // The datecode goes in twice: as the detail for the log line and as the firmware to install.
  return {JobKind::kFirmware, datecode, datecode, {}};
}

JobVerdict ClassifyBundle(std::span<const std::uint8_t> job, const bundle_check::BundleInspection& inspection) {
  if (!inspection.HeaderIsRight()) {
    // A printer does not take a job with a wrong header for a bundle: it
    // prints it as data.
    return {JobKind::kData, "bundle-header:" + inspection.FaultList(), std::nullopt, {}};
  }
  // The header is right from here on, so any other fault rejects the job instead of letting it
  // pass as data.
  if (!inspection.IsValid()) {
    return Rejected(inspection.FaultList());
  }
  const bundle_check::BundleContents contents = bundle_check::InspectBundleContents(job, inspection);
  if (!contents.IsValid()) {
    return Rejected(contents.FaultList());
  }
  const std::vector<std::string>& languages = contents.localization.languages;
  // The datecode is dereferenced without a test of its own, so this line relies on the IsValid
  // check above.
  return {JobKind::kBundle, *contents.datecode + "+" + LanguageList(languages), contents.datecode, languages};
}

JobVerdict ClassifyLocalization(const bundle_check::LocalizationInspection& localization) {
  if (!localization.IsValid()) {
    return Rejected(localization.FaultList());
  }
  return {JobKind::kLocalization, LanguageList(localization.languages), std::nullopt, localization.languages};
}

}  // namespace

std::string_view JobKindName(JobKind kind) {
  switch (kind) {
    case JobKind::kBundle: return "bundle";
    case JobKind::kFirmware: return "firmware";
    case JobKind::kLocalization: return "localization";
    case JobKind::kRejected: return "rejected";
    case JobKind::kData: return "data";
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return "data";
}

JobVerdict ClassifyJob(std::span<const std::uint8_t> job, std::string_view serviceModeValue) {
  const auto inspection =
      bundle_check::InspectBundle(job, {.expectedServiceMode = std::string(serviceModeValue)});
  if (inspection.isBundle) {
    return ClassifyBundle(job, inspection);
  }
  if (const auto localization = bundle_check::InspectLocalization(job); localization.isLocalization) {
    return ClassifyLocalization(localization);
  }
  if (const auto datecode = bundle_check::FindDatecode(job)) {
    return FromFirmware(*datecode);
  }
  return {JobKind::kData, "-", std::nullopt, {}};
}

}  // namespace printer_sim
