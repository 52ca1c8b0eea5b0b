#pragma once
// The Windows print spooler: the local printers and RAW jobs, one job of one
// page per open printer.
#include <map>
#include <memory>
#include <string>

#include "platform/spooler/Spooler.h"

namespace platform {

class Win32Spooler final : public Spooler {
 public:
  Win32Spooler();
  Win32Spooler(const Win32Spooler&) = delete;
  Win32Spooler& operator=(const Win32Spooler&) = delete;
  // Cancels the jobs still open and closes every printer.
  ~Win32Spooler() override;

  bool EnumeratePrinters(std::vector<std::string>& names) override;
  SpoolHandle OpenPrinter(const std::string& name) override;
  bool StartDoc(SpoolHandle printer, const std::string& documentName) override;
  bool StartPage(SpoolHandle printer) override;
  // Hands the bytes over in as many calls as the spooler needs.
  bool Write(SpoolHandle printer, const uint8_t* data, std::size_t length, std::size_t& written) override;
  bool EndPage(SpoolHandle printer) override;
  bool EndDoc(SpoolHandle printer) override;
  bool ClosePrinter(SpoolHandle printer) override;
  // The queue's and the job's state are not followed: no job is reported.
  bool QueryStatus(SpoolHandle printer, SpoolStatus& status) override;
  bool CancelHandedOverJob(SpoolHandle printer) override;

  // The system's error code and its text.
  int LastErrorCode() const override;
  std::string LastErrorText() const override;

 private:
  struct PrinterClose {
    void operator()(void* handle) const;
  };
  using PrinterHandle = std::unique_ptr<void, PrinterClose>;
  struct OpenPrinterState {
    PrinterHandle handle;
    unsigned long job = 0;  // the job of the open document; 0: none
    bool writeFailed = false;
    unsigned long long bytesWritten = 0;
  };

  // The open printer behind a handle; null, with the failure recorded, when
  // the handle is unknown.
  OpenPrinterState* Find(SpoolHandle printer);
  OpenPrinterState* FindWithJob(SpoolHandle printer);
  // Removes the open document and its job from the spooler.
  bool Cancel(OpenPrinterState& printer);
  // Records the system's last error; returns false.
  bool FailWithLastError();
  bool Fail(unsigned long code, std::string text);

  std::map<SpoolHandle, OpenPrinterState> printers_;
  SpoolHandle nextHandle_ = 1;
  int lastErrorCode_ = 0;
  std::string lastErrorText_;
};

}  // namespace platform
