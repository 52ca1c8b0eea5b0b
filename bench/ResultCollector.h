#pragma once
// Shows the results on the console as usual and keeps, for the summary, the
// median time of every benchmark by its name (the time of its only run when
// it ran once) and the error of any that failed.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class ResultCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  std::optional<double> Seconds(const std::string& name) const;
  // The error of the benchmark, empty when it ran.
  std::string Error(const std::string& name) const;

 private:
  std::map<std::string, double> seconds_;
  std::map<std::string, bool> fromMedian_;
  std::map<std::string, std::string> errors_;
};
