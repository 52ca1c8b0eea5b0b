#pragma once
// One printer of the CUPS scheduler opened for raw jobs: its own connection to
// the scheduler, the printer's description and the one job in progress.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/spooler/CupsHandles.h"
#include "platform/spooler/Spooler.h"

namespace platform::cups {

class CupsDestination {
 public:
  // Finds the printer whose name is exactly `name` (the scheduler itself
  // matches names without regard to case) and connects to it. Null when the
  // scheduler cannot be asked or has no such printer.
  static std::unique_ptr<CupsDestination> Open(const std::string& name, Failure& failure);

  CupsDestination(const CupsDestination&) = delete;
  CupsDestination& operator=(const CupsDestination&) = delete;
  // A job still open is cancelled.
  ~CupsDestination();

  // Creates a job titled `title` and opens its one, last document of raw data.
  bool StartJob(const std::string& title, Failure& failure);
  // Sends bytes of the open document; `written` receives how many went out.
  // A failed write marks the job failed: it can only be cancelled then.
  bool Write(const uint8_t* data, std::size_t length, std::size_t& written, Failure& failure);
  // Closes the document and hands the job to the scheduler. A job whose
  // writing failed, or which the scheduler refuses, is cancelled instead, and
  // false is returned. A job that got no byte is cancelled, since the
  // scheduler takes no empty document; that is no failure.
  bool FinishJob(Failure& failure);
  // Drops the document being sent and cancels the job.
  bool CancelJob(Failure& failure);

  // The queue's state and, once FinishJob handed a job over, that job's.
  bool QueryStatus(SpoolStatus& status, Failure& failure);
  // Cancels the job FinishJob handed over; true when it is cancelled or
  // had already ended.
  bool CancelHandedOverJob(Failure& failure);
  // Why a job given up on this printer could not be cancelled; empty when
  // every cancel worked.
  const std::string& CancelFailure() const { return cancelFailure_; }

  bool HasJob() const { return jobId_ != 0; }
  // True when a job is open; otherwise false with the failure filled in.
  bool RequireJob(Failure& failure) const;

 private:
  CupsDestination(HttpConnection http, DestList dest);
  // A request about this printer (its URI and the user's name in it).
  Ipp PrinterRequest(ipp_op_t operation) const;
  // Cancels the job `jobId` of this printer.
  bool CancelById(int jobId, Failure& failure);
  // Cancels the job after `failure`; a failed cancel is added to its text.
  void CancelAfterFailure(Failure& failure);
  // Keeps the reason why a job could not be cancelled, for CancelFailure.
  void NoteCancelFailure(int jobId, const Failure& failure);

  HttpConnection http_;
  DestList dest_;  // one entry: this printer
  std::string resource_;  // where its requests go: "/printers/NAME"
  std::string uri_;
  int jobId_ = 0;
  int handedOverJob_ = 0;  // the job FinishJob handed over last
  std::string cancelFailure_;
  std::size_t bytesWritten_ = 0;
  bool writeFailed_ = false;
};

}  // namespace platform::cups
