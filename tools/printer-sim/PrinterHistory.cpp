/*
 * Keeps bounded queues of recent jobs and settings documents beside running totals, and Report
 * derives the number of each kept record from the two.
 */
#include "tools/printer-sim/PrinterHistory.h"

#include <fmt/format.h>

#include "tools/printer-sim/KeyValueText.h"

namespace printer_sim {

template <typename Record>
void PrinterHistory::Keep(std::deque<Record>& records, Record record) {
  records.push_back(std::move(record));
  // One record is added per call, so dropping one from the front is enough to stay within kKept.
  if (records.size() > kKept) {
    records.pop_front();
  }
}

void PrinterHistory::AddJob(std::string_view logLine) {
  ++jobCount_;
  Keep(jobs_, std::string(logLine));
}

void PrinterHistory::AddSettings(std::string_view document, std::string_view outcome) {
  ++putCount_;
  Keep(puts_, SettingsPut{std::string(document), std::string(outcome)});
}

std::string PrinterHistory::Report() const {
  std::string text = fmt::format("jobs = {}\nlast_job = {}\n", jobCount_, jobs_.empty() ? "" : jobs_.back());
  // The number before the oldest kept job: after 103 jobs with 100 kept it starts at 3, and the
  // first line printed is job_4.
  std::size_t number = jobCount_ - jobs_.size();
  for (const std::string& job : jobs_) {
    text += fmt::format("job_{} = {}\n", ++number, job);
  }
  text += fmt::format("puts = {}\n", putCount_);
  number = putCount_ - puts_.size();
  for (const SettingsPut& put : puts_) {
    ++number;
    text += fmt::format("put_{} = {}\nput_{}_document = {}\n", number, put.outcome, number,
                        EscapeLineBreaks(put.document));
  }
  return text;
}

}  // namespace printer_sim
