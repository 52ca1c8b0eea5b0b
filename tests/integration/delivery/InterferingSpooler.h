#pragma once
// The real spooler with a hook: something done to the world (a file beside
// the program changed, say) once the job's first bytes are being handed over,
// before they are passed on.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/spooler/Spooler.h"

class InterferingSpooler final : public platform::Spooler {
 public:
  explicit InterferingSpooler(platform::Spooler& spooler) : spooler_(spooler) {}

  // Runs `action` at the next Write, once.
  void AtNextWrite(std::function<void()> action) { action_ = std::move(action); }

  bool EnumeratePrinters(std::vector<std::string>& names) override { return spooler_.EnumeratePrinters(names); }
  platform::SpoolHandle OpenPrinter(const std::string& name) override { return spooler_.OpenPrinter(name); }
  bool StartDoc(platform::SpoolHandle printer, const std::string& documentName) override {
    return spooler_.StartDoc(printer, documentName);
  }
  bool StartPage(platform::SpoolHandle printer) override { return spooler_.StartPage(printer); }
  bool Write(platform::SpoolHandle printer, const uint8_t* data, std::size_t length, std::size_t& written) override {
    if (action_) std::exchange(action_, nullptr)();
    return spooler_.Write(printer, data, length, written);
  }
  bool EndPage(platform::SpoolHandle printer) override { return spooler_.EndPage(printer); }
  bool EndDoc(platform::SpoolHandle printer) override { return spooler_.EndDoc(printer); }
  bool ClosePrinter(platform::SpoolHandle printer) override { return spooler_.ClosePrinter(printer); }
  bool QueryStatus(platform::SpoolHandle printer, platform::SpoolStatus& status) override {
    return spooler_.QueryStatus(printer, status);
  }
  bool CancelHandedOverJob(platform::SpoolHandle printer) override { return spooler_.CancelHandedOverJob(printer); }
  int LastErrorCode() const override { return spooler_.LastErrorCode(); }
  std::string LastErrorText() const override { return spooler_.LastErrorText(); }

 private:
  platform::Spooler& spooler_;
  std::function<void()> action_;
};
