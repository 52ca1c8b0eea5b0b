#pragma once
// The table at the end of a run: each measurement against its yardstick,
// the ratio, the goal and whether the goal is met.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bench/PeakMemory.h"
#include "bench/ResultCollector.h"

struct PeakMeasurement {
  std::string what;
  PeakReport report;
  uint64_t payloadBytes = 0;  // the bytes of the job (the bundle)
  bool hasGoal = true;        // false: shown for information
};

struct SummaryInputs {
  uint64_t packagingBundleBytes = 0;
  uint64_t deliveryBundleBytes = 0;
  std::string deliveryUnavailable;  // why delivery was not measured, if it was not
  std::vector<PeakMeasurement> peaks;
};

void PrintSummary(std::ostream& out, const ResultCollector& results, const SummaryInputs& inputs);
