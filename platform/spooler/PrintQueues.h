#pragma once
// The print queues of the local spooler as the installed-printer search sees
// them: each queue's name, the make and model of its driver, and the device
// it prints to. CupsPrintQueues asks the CUPS scheduler.
#include <string>
#include <vector>

namespace platform {

struct PrintQueue {
  std::string name;
  std::string makeAndModel;  // the driver's model name ("printer-make-and-model")
  std::string deviceUri;     // where the queue sends its jobs ("device-uri")
};

class PrintQueues {
 public:
  virtual ~PrintQueues() = default;

  // The printers of the local spooler: no printer that the spooler only
  // knows from another host, no class, no saved instance. False (with the
  // list untouched) when the spooler cannot be asked.
  virtual bool ListLocalQueues(std::vector<PrintQueue>& queues) = 0;
  // Why the last listing failed, for the log.
  virtual std::string LastProblem() const = 0;
};

}  // namespace platform
