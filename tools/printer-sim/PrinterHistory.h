#pragma once
// What the printer was sent since it started: the raw jobs (their
// received.log lines) and the settings documents PUT to it, each word for
// word with the answer it got. Shown on the state page; the oldest records
// beyond the last kKept of each are forgotten (their numbers stay).
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace printer_sim {

class PrinterHistory {
 public:
  static constexpr std::size_t kKept = 100;

  void AddJob(std::string_view logLine);
  // outcome: "200 applied: ...", "400 refused: ...", "no answer: ...".
  void AddSettings(std::string_view document, std::string_view outcome);

  // "jobs = N", "last_job = ...", "job_K = ..." for each job kept, then
  // "puts = N", "put_K = OUTCOME" and "put_K_document = DOCUMENT" for each
  // document kept (line breaks in it escaped).
  std::string Report() const;

 private:
  struct SettingsPut {
    std::string document;
    std::string outcome;
  };

  template <typename Record>
  static void Keep(std::deque<Record>& records, Record record);

  std::deque<std::string> jobs_;
  std::size_t jobCount_ = 0;
  std::deque<SettingsPut> puts_;
  std::size_t putCount_ = 0;
};

}  // namespace printer_sim
