/*
 * Picks one time per benchmark name out of the reported runs, then passes all runs on to the
 * console reporter.
 */
#include "bench/ResultCollector.h"

void ResultCollector::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    const std::string& name = run.run_name.function_name;
    if (run.error_occurred) {
      errors_[name] = run.error_message;
      continue;
    }
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // A name not seen before reads as false here, so a plain run counts until a median has been
    // stored.
    const bool single = run.run_type == Run::RT_Iteration && !fromMedian_[name];
    if (!median && !single) continue;
    // Converts to seconds: 250 ms / 1000 = 0.25.
    seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    fromMedian_[name] = median;
  }
  ConsoleReporter::ReportRuns(runs);
}

std::optional<double> ResultCollector::Seconds(const std::string& name) const {
  const auto it = seconds_.find(name);
  if (it == seconds_.end()) return std::nullopt;
  return it->second;
}

std::string ResultCollector::Error(const std::string& name) const {
  const auto it = errors_.find(name);
  return it == errors_.end() ? std::string() : it->second;
}
