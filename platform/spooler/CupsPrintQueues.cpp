#include "platform/spooler/CupsPrintQueues.h"

#include <exception>

#include "platform/spooler/CupsHandles.h"

namespace platform {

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
      // A printer known from another host, or a class of printers: neither
      // prints to a device of this machine's own.
      if (!cups::IsPrinter(dest) || cups::IsRemote(dest) || cups::IsClass(dest)) continue;
      found.push_back(PrintQueue{dest.name, cups::Attribute(dest, "printer-make-and-model"),
                                cups::Attribute(dest, "device-uri")});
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
