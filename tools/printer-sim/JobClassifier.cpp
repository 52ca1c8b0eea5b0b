#include "tools/printer-sim/JobClassifier.h"

#include "tools/bundle-check/BundleInspection.h"
#include "tools/bundle-check/FirmwareDatecode.h"

namespace printer_sim {
namespace {

// A datecode found in a bundle or firmware file programs the printer only
// when it is eight digits.
JobVerdict FromDatecode(JobKind kind, const std::optional<std::string>& datecode) {
  if (!datecode) {
    return {JobKind::kRejected, "no-datecode", std::nullopt};
  }
  if (!bundle_check::IsDatecode(*datecode)) {
    return {JobKind::kRejected, "datecode-not-a-number", std::nullopt};
  }
  return {kind, *datecode, *datecode};
}

JobVerdict ClassifyBundle(std::span<const std::uint8_t> job, const bundle_check::BundleInspection& inspection) {
  if (!inspection.HeaderIsRight()) {
    // A printer does not take a job with a wrong header for a bundle: it
    // prints it as data.
    return {JobKind::kData, "bundle-header:" + inspection.FaultList(), std::nullopt};
  }
  if (!inspection.IsValid()) {
    return {JobKind::kRejected, inspection.FaultList(), std::nullopt};
  }
  // The firmware's place inside the data is not recorded: search all of it.
  return FromDatecode(JobKind::kBundle,
                      bundle_check::FindDatecode(job.subspan(inspection.dataOffset, inspection.dataSize), 0));
}

}  // namespace

std::string_view JobKindName(JobKind kind) {
  switch (kind) {
    case JobKind::kBundle: return "bundle";
    case JobKind::kFirmware: return "firmware";
    case JobKind::kRejected: return "rejected";
    case JobKind::kData: return "data";
  }
  return "data";
}

JobVerdict ClassifyJob(std::span<const std::uint8_t> job, std::string_view serviceModeValue) {
  const auto inspection =
      bundle_check::InspectBundle(job, {.expectedServiceMode = std::string(serviceModeValue)});
  if (inspection.isBundle) {
    return ClassifyBundle(job, inspection);
  }
  if (const auto datecode = bundle_check::FindDatecode(job)) {
    return FromDatecode(JobKind::kFirmware, datecode);
  }
  return {JobKind::kData, "-", std::nullopt};
}

}  // namespace printer_sim
