#pragma once
// Tells what a received job is, as the printer sees it: a bundle of a
// localization and a firmware file, a firmware file, a localization file,
// a rejected one of these, or anything else (a print file), which the
// printer just takes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace printer_sim {

enum class JobKind { kBundle, kFirmware, kLocalization, kRejected, kData };

std::string_view JobKindName(JobKind kind);

struct JobVerdict {
  JobKind kind = JobKind::kData;
  // The datecode for firmware, the languages for a localization, both
  // ("20260101+fr,de") for a bundle, why for a rejected job, "-" or a note
  // for data.
  std::string detail;
  // What the printer installs from this job: new firmware, new languages.
  std::optional<std::string> datecode;
  std::vector<std::string> languages;

  bool Installs() const { return datecode.has_value() || !languages.empty(); }
};

JobVerdict ClassifyJob(std::span<const std::uint8_t> job, std::string_view serviceModeValue);

}  // namespace printer_sim
