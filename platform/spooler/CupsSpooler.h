#pragma once
// The spooler on CUPS: the printers of the scheduler that libcups selects (the
// CUPS_SERVER environment variable when set, else the client configuration)
// and raw jobs on them. Each open printer has its own connection to the
// scheduler. Like libcups, whose server choice and last error belong to the
// calling thread, an object is used from one thread.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/Spooler.h"

namespace platform {

namespace cups {
class CupsDestination;
struct Failure;
}  // namespace cups

class CupsSpooler final : public Spooler {
 public:
  CupsSpooler();
  CupsSpooler(const CupsSpooler&) = delete;
  CupsSpooler& operator=(const CupsSpooler&) = delete;
  // Cancels the jobs still open and releases every printer.
  ~CupsSpooler() override;

  bool EnumeratePrinters(std::vector<std::string>& names) override;
  SpoolHandle OpenPrinter(const std::string& name) override;
  bool StartDoc(SpoolHandle printer, const std::string& documentName) override;
  bool StartPage(SpoolHandle printer) override;
  bool Write(SpoolHandle printer, const uint8_t* data, std::size_t length, std::size_t& written) override;
  bool EndPage(SpoolHandle printer) override;
  bool EndDoc(SpoolHandle printer) override;
  bool ClosePrinter(SpoolHandle printer) override;
  bool QueryStatus(SpoolHandle printer, SpoolStatus& status) override;
  bool CancelHandedOverJob(SpoolHandle printer) override;

  // The IPP status (or the layer's own status in the same terms) and the
  // message of the last failure.
  int LastErrorCode() const override;
  std::string LastErrorText() const override;

 private:
  // The open printer behind a handle; null, with the failure recorded, when
  // the handle is unknown.
  cups::CupsDestination* Find(SpoolHandle printer);
  // The open printer behind a handle when it has a job in progress.
  cups::CupsDestination* FindWithJob(SpoolHandle printer);
  // Records the failure for LastErrorCode/LastErrorText; returns false.
  bool Fail(const cups::Failure& failure) noexcept;
  bool Fail(int code, std::string_view text) noexcept;
  // Runs `body`; an exception is recorded as a failure and gives `onException`.
  template <typename Result, typename Body>
  Result Guarded(Result onException, Body&& body) noexcept;

  std::map<SpoolHandle, std::unique_ptr<cups::CupsDestination>> printers_;
  SpoolHandle nextHandle_ = 1;
  int lastErrorCode_ = 0;
  std::string lastErrorText_;
};

}  // namespace platform
