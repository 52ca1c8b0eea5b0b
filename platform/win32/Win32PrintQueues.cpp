/*
 * Builds the list of print queues by asking the spooler for the printer names and then reading
 * driver and port from each printer's registry key. A registry value that cannot be read leaves
 * its field empty but keeps the printer in the list. The problem text describes the latest listing
 * alone: a failure sets it, a success clears it.
 */
#include "platform/win32/Win32PrintQueues.h"

#include <string_view>

#include "platform/registry/Registry.h"
#include "platform/spooler/SpoolerKeys.h"
#include "platform/text/TextConversion.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32LocalPrinters.h"

namespace platform {
namespace {

// A text value of the printer's key; empty when it is missing or not text.
std::string PrinterValue(Registry& registry, const std::string& key, std::string_view name) {
  RegValue value;
  if (registry.QueryValue(key, name, value) != RegStatus::Ok) return {};
  if (value.type != RegType::Sz && value.type != RegType::ExpandSz) return {};
  return Utf16LeTextUpToNul(std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size()));
}

}  // namespace

bool Win32PrintQueues::ListLocalQueues(std::vector<PrintQueue>& queues) {
  std::vector<std::string> names;
  unsigned long error = 0;
  if (!LocalPrinterNames(names, error)) {
    lastProblem_ = "The spooler did not list its printers: " + SystemErrorText(error);
    return false;
  }
  // Collected aside, so that the caller's list changes only on success.
  std::vector<PrintQueue> found;
  for (const std::string& name : names) {
    const std::string key = std::string(kSpoolerPrintersKey) + "\\" + name;
    found.push_back(PrintQueue{name, PrinterValue(registry_, key, "Printer Driver"), PrinterValue(registry_, key, "Port")});
  }
  queues = std::move(found);
  lastProblem_.clear();
  return true;
}

}  // namespace platform
