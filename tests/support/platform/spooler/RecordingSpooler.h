#pragma once
// A spooler double for tests: a fixed list of printers, every call recorded in
// order, the bytes of each finished job kept, and failures on request. It
// keeps the promises of the Spooler interface: a job whose writing failed
// ends with EndDoc returning false and is not kept; a job that got no byte
// ends with EndDoc returning true and is not kept either.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/spooler/Spooler.h"

namespace platform {

class RecordingSpooler final : public Spooler {
 public:
  enum class Step {
    EnumeratePrinters,
    OpenPrinter,
    StartDoc,
    StartPage,
    Write,
    EndPage,
    EndDoc,
    ClosePrinter,
    QueryStatus,
    CancelHandedOverJob
  };

  struct Call {
    Step step;
    SpoolHandle printer = 0;  // the handle given, or returned by OpenPrinter
    std::string text;         // the printer name (OpenPrinter) or document name (StartDoc)
    std::size_t length = 0;   // bytes offered (Write)
  };

  struct Job {
    std::string printer;
    std::string documentName;
    std::vector<uint8_t> data;
    bool cancelled = false;  // by CancelHandedOverJob after EndDoc
  };

  // The status a failure reports unless FailAt names another.
  static constexpr int kDefaultErrorCode = 0x0406;  // "not found" in IPP terms

  explicit RecordingSpooler(std::vector<std::string> printers = {}) : printers_(std::move(printers)) {}

  void SetPrinters(std::vector<std::string> printers) { printers_ = std::move(printers); }

  // From now on, every call of `step` fails with that code and text. An
  // OpenPrinter failure returns 0; a Write failure accepts no byte and marks
  // the job failed.
  void FailAt(Step step, int code = kDefaultErrorCode, std::string text = "Simulated spooler failure") {
    failures_[step] = Failure{code, std::move(text)};
  }
  void SucceedAt(Step step) { failures_.erase(step); }

  // From now on each Write accepts at most `bytes` of what it is given and
  // still reports success.
  void AcceptAtMost(std::size_t bytes) { acceptLimit_ = bytes; }

  // What QueryStatus answers, one entry per call, the last one for every
  // call after it. Without answers: an idle queue, and the job that EndDoc
  // finished last completed. A job state other than None applies to a
  // printer only once EndDoc finished a job on it.
  void AnswerStatus(std::vector<SpoolStatus> answers) {
    statusAnswers_ = std::move(answers);
    nextAnswer_ = 0;
  }

  const std::vector<Call>& Calls() const { return calls_; }
  std::vector<Step> Steps() const {
    std::vector<Step> steps;
    steps.reserve(calls_.size());
    for (const Call& call : calls_) steps.push_back(call.step);
    return steps;
  }
  // The jobs that EndDoc finished, in order.
  const std::vector<Job>& FinishedJobs() const { return finished_; }
  // Handles that are open now.
  std::size_t OpenPrinterCount() const { return open_.size(); }

  bool EnumeratePrinters(std::vector<std::string>& names) override {
    Record(Step::EnumeratePrinters, 0);
    if (Failing(Step::EnumeratePrinters)) return false;
    names = printers_;
    return true;
  }

  SpoolHandle OpenPrinter(const std::string& name) override {
    Call& call = Record(Step::OpenPrinter, 0, name);
    if (Failing(Step::OpenPrinter)) return 0;
    if (std::find(printers_.begin(), printers_.end(), name) == printers_.end()) {
      SetError(kDefaultErrorCode, "No printer named \"" + name + "\"");
      return 0;
    }
    call.printer = nextHandle_++;
    open_[call.printer] = OpenState{name, {}, {}};
    return call.printer;
  }

  bool StartDoc(SpoolHandle printer, const std::string& documentName) override {
    Record(Step::StartDoc, printer, documentName);
    OpenState* state = Find(printer);
    if (!state || Failing(Step::StartDoc)) return false;
    if (state->job) return Error("A job is already open on this printer");
    state->job = PendingJob{Job{state->printer, documentName, {}}, false};
    return true;
  }

  bool StartPage(SpoolHandle printer) override { return PageStep(Step::StartPage, printer); }

  bool Write(SpoolHandle printer, const uint8_t* data, std::size_t length, std::size_t& written) override {
    Record(Step::Write, printer, {}, length);
    written = 0;
    PendingJob* job = FindJob(printer);
    if (!job) return false;
    if (Failing(Step::Write)) {
      job->failed = true;
      return false;
    }
    if (job->failed) return Error("An earlier write to this job failed");
    if (data == nullptr && length != 0) return Error("No data to write");
    written = std::min(length, acceptLimit_);
    if (written != 0) job->job.data.insert(job->job.data.end(), data, data + written);
    return true;
  }

  bool EndPage(SpoolHandle printer) override { return PageStep(Step::EndPage, printer); }

  bool EndDoc(SpoolHandle printer) override {
    Record(Step::EndDoc, printer);
    PendingJob* job = FindJob(printer);
    if (!job) return false;
    // Whatever the outcome, the job is over: finished, or cancelled.
    bool ended = false;
    if (Failing(Step::EndDoc)) {
      // the failure is recorded; the job is dropped
    } else if (job->failed) {
      Error("The job's data could not be sent in full; the job is cancelled");
    } else if (job->job.data.empty()) {
      ended = true;  // nothing to print: cancelled
    } else {
      finished_.push_back(std::move(job->job));
      open_.at(printer).handedOver = finished_.size() - 1;
      ended = true;
    }
    open_.at(printer).job.reset();
    return ended;
  }

  bool ClosePrinter(SpoolHandle printer) override {
    Record(Step::ClosePrinter, printer);
    if (!Find(printer) || Failing(Step::ClosePrinter)) {
      open_.erase(printer);
      return false;
    }
    open_.erase(printer);
    return true;
  }

  bool QueryStatus(SpoolHandle printer, SpoolStatus& status) override {
    Record(Step::QueryStatus, printer);
    OpenState* state = Find(printer);
    if (!state || Failing(Step::QueryStatus)) return false;
    status = SpoolStatus{};
    status.queue = SpoolStatus::Queue::Idle;
    if (!statusAnswers_.empty()) {
      status = statusAnswers_[std::min(nextAnswer_, statusAnswers_.size() - 1)];
      ++nextAnswer_;
    } else if (state->handedOver) {
      status.job = SpoolStatus::Job::Completed;
    }
    if (!state->handedOver) status.job = SpoolStatus::Job::None;
    return true;
  }

  bool CancelHandedOverJob(SpoolHandle printer) override {
    Record(Step::CancelHandedOverJob, printer);
    OpenState* state = Find(printer);
    if (!state || Failing(Step::CancelHandedOverJob)) return false;
    if (state->handedOver) finished_[*state->handedOver].cancelled = true;
    return true;
  }

  int LastErrorCode() const override { return errorCode_; }
  std::string LastErrorText() const override { return errorText_; }

 private:
  struct Failure {
    int code;
    std::string text;
  };
  struct PendingJob {
    Job job;
    bool failed = false;
  };
  struct OpenState {
    std::string printer;
    std::optional<PendingJob> job;
    std::optional<std::size_t> handedOver;  // in finished_
  };

  Call& Record(Step step, SpoolHandle printer, std::string text = {}, std::size_t length = 0) {
    calls_.push_back(Call{step, printer, std::move(text), length});
    return calls_.back();
  }

  bool Failing(Step step) {
    const auto it = failures_.find(step);
    if (it == failures_.end()) return false;
    SetError(it->second.code, it->second.text);
    return true;
  }

  void SetError(int code, std::string text) {
    errorCode_ = code;
    errorText_ = std::move(text);
  }
  bool Error(std::string text) {
    SetError(kDefaultErrorCode, std::move(text));
    return false;
  }

  OpenState* Find(SpoolHandle printer) {
    const auto it = open_.find(printer);
    if (it != open_.end()) return &it->second;
    Error("No printer is open under this handle");
    return nullptr;
  }
  PendingJob* FindJob(SpoolHandle printer) {
    OpenState* state = Find(printer);
    if (!state) return nullptr;
    if (state->job) return &*state->job;
    Error("No job is open on this printer");
    return nullptr;
  }
  bool PageStep(Step step, SpoolHandle printer) {
    Record(step, printer);
    return FindJob(printer) && !Failing(step);
  }

  std::vector<std::string> printers_;
  std::map<Step, Failure> failures_;
  std::size_t acceptLimit_ = SIZE_MAX;
  std::vector<SpoolStatus> statusAnswers_;
  std::size_t nextAnswer_ = 0;
  std::vector<Call> calls_;
  std::vector<Job> finished_;
  std::map<SpoolHandle, OpenState> open_;
  SpoolHandle nextHandle_ = 1;
  int errorCode_ = 0;
  std::string errorText_;
};

}  // namespace platform
