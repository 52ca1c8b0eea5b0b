#pragma once
// The print spooler: the local printers and RAW jobs. CupsSpooler talks to
// CUPS; the steps mirror the classic spooler calls so that the delivery code
// can log and unwind each one. Once a job is handed over, the spooler says
// how it goes on until the printer took it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using SpoolHandle = uint64_t;  // 0: none

// What the spooler says of a printer's queue and of the job last handed over
// on it, in its own words: the states, the reasons it gives (keywords such
// as "paused" or "job-completed-with-errors"), and its messages.
struct SpoolStatus {
  enum class Queue { Unknown, Idle, Processing, Stopped };
  // None: no job was handed over, or the spooler cannot say what became of
  // it (the bytes it took are then all it promises).
  enum class Job { None, Pending, Held, Processing, Stopped, Cancelled, Aborted, Completed };

  Queue queue = Queue::Unknown;
  bool acceptingJobs = true;
  std::vector<std::string> queueReasons;  // without "none"
  std::string queueMessage;
  Job job = Job::None;
  std::vector<std::string> jobReasons;  // without "none"
  std::string jobMessage;               // what the printer's side last said of the job
};

class Spooler {
 public:
  virtual ~Spooler() = default;

  // Names of the local printers. False when the spooler cannot be asked.
  virtual bool EnumeratePrinters(std::vector<std::string>& names) = 0;

  // Finds the printer by its exact name (case-sensitive). 0 on failure.
  virtual SpoolHandle OpenPrinter(const std::string& name) = 0;
  // Creates the job and starts its one document of raw data.
  virtual bool StartDoc(SpoolHandle printer, const std::string& documentName) = 0;
  virtual bool StartPage(SpoolHandle printer) = 0;
  // Hands bytes to the job; written receives how many were accepted.
  virtual bool Write(SpoolHandle printer, const uint8_t* data, std::size_t length, std::size_t& written) = 0;
  virtual bool EndPage(SpoolHandle printer) = 0;
  // Finishes the document. A job whose writing failed is cancelled here
  // rather than left held in the queue, and false is returned. A job ended
  // without a byte has nothing to print: it is cancelled too, and true is
  // returned when that worked.
  virtual bool EndDoc(SpoolHandle printer) = 0;
  // Releases the printer; a job still open is cancelled. False when a job
  // was given up on this printer (here or in EndDoc) and could not be
  // cancelled; the printer is released all the same.
  virtual bool ClosePrinter(SpoolHandle printer) = 0;

  // The state of the printer's queue and of the job that EndDoc last handed
  // over on it. False when the spooler cannot be asked.
  virtual bool QueryStatus(SpoolHandle printer, SpoolStatus& status) = 0;
  // Cancels the job that EndDoc last handed over, so that it never prints.
  // True when it is cancelled or had already ended.
  virtual bool CancelHandedOverJob(SpoolHandle printer) = 0;

  // The system's error code and text of the last failure, for the log.
  virtual int LastErrorCode() const = 0;
  virtual std::string LastErrorText() const = 0;
};

}  // namespace platform
