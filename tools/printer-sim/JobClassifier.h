#pragma once
// Tells what a received job is, as the printer sees it: a firmware bundle,
// a firmware file, a rejected bundle or firmware, or anything else (a
// print file or a localization file), which the printer just takes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace printer_sim {

enum class JobKind { kBundle, kFirmware, kRejected, kData };

std::string_view JobKindName(JobKind kind);

struct JobVerdict {
  JobKind kind = JobKind::kData;
  // The datecode for a bundle or firmware, why for a rejected job, "-" or a
  // note for data.
  std::string detail;
  // Set when the printer programs itself with this job.
  std::optional<std::string> datecode;
};

JobVerdict ClassifyJob(std::span<const std::uint8_t> job, std::string_view serviceModeValue);

}  // namespace printer_sim
