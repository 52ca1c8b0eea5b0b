#pragma once
// The print spooler: the local printers and RAW jobs. CupsSpooler talks to
// CUPS; the steps mirror the classic spooler calls so that the delivery code
// can log and unwind each one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using SpoolHandle = uint64_t;  // 0: none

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
  // Releases the printer; a job still open is cancelled.
  virtual void ClosePrinter(SpoolHandle printer) = 0;

  // The system's error code and text of the last failure, for the log.
  virtual int LastErrorCode() const = 0;
  virtual std::string LastErrorText() const = 0;
};

}  // namespace platform
