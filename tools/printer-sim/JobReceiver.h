#pragma once
// Receives one raw job from a connection until the peer closes it, keeps
// it in the spool, tells what it is, and has the printer program itself
// with a valid firmware file or bundle.
#include <string>
#include <string_view>

#include "tools/printer-sim/JobSpool.h"
#include "tools/printer-sim/Printer.h"
#include "tools/printer-sim/PrinterLifecycle.h"
#include "tools/printer-sim/StopSignal.h"

namespace printer_sim {

class JobReceiver {
 public:
  JobReceiver(JobSpool& spool, Printer& printer, PrinterLifecycle& lifecycle, std::string serviceModeValue)
      : spool_(spool), printer_(printer), lifecycle_(lifecycle), serviceModeValue_(std::move(serviceModeValue)) {}

  // alreadyRead: bytes of the job read before the call (they come first).
  void Receive(int connection, std::string_view alreadyRead, const StopSignal& stop, std::string_view channel);

 private:
  // Checks and records a whole job.
  void Finish(std::unique_ptr<JobSpool::Entry> entry, std::string_view channel);

  JobSpool& spool_;
  Printer& printer_;
  PrinterLifecycle& lifecycle_;
  std::string serviceModeValue_;
};

}  // namespace printer_sim
