#include "platform/spooler/CupsPrintQueues.h"

#include <charconv>
#include <exception>

#include "platform/spooler/CupsHandles.h"

namespace platform {
namespace {

// The value of one of the destination's attributes, empty without it.
std::string Attribute(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value != nullptr ? value : "";
}

// A printer the scheduler only knows from another host, or a class of
// printers: neither prints to a device of this machine's own.
bool IsRemoteOrClass(const cups_dest_t& dest) {
  const std::string type = Attribute(dest, "printer-type");
  unsigned bits = 0;
  const auto [end, error] = std::from_chars(type.data(), type.data() + type.size(), bits);
  if (error != std::errc() || end != type.data() + type.size()) return false;
  return (bits & (CUPS_PRINTER_REMOTE | CUPS_PRINTER_CLASS)) != 0;
}

}  // namespace

bool CupsPrintQueues::ListLocalQueues(std::vector<PrintQueue>& queues) {
  try {
    cups::Failure failure;
    cups::HttpConnection http = cups::ConnectToScheduler(cupsServer(), failure);
    cups::DestList dests;
    if (!http || !cups::FetchDestinations(http.get(), dests, failure)) {
      lastProblem_ = failure.text;
      return false;
    }
    std::vector<PrintQueue> found;
    for (const cups_dest_t& dest : dests) {
      if (!cups::IsPrinter(dest) || IsRemoteOrClass(dest)) continue;
      found.push_back(PrintQueue{dest.name, Attribute(dest, "printer-make-and-model"), Attribute(dest, "device-uri")});
    }
    queues = std::move(found);
    lastProblem_.clear();
    return true;
  } catch (const std::exception& e) {
    lastProblem_ = e.what();
  }
  return false;
}

}  // namespace platform
