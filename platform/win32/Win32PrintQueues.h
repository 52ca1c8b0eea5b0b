#pragma once
// The printers of the local Windows spooler as print queues: the names from
// the spooler's list, the driver and the port from the spooler's own key of
// each printer (read through the registry interface). A Windows printer has
// no device URI: its port name (for example "IP_192.0.2.7", "USB001",
// "FILE:") stands in its place.
#include "platform/spooler/PrintQueues.h"

namespace platform {

class Registry;

class Win32PrintQueues final : public PrintQueues {
 public:
  explicit Win32PrintQueues(Registry& registry) : registry_(registry) {}

  bool ListLocalQueues(std::vector<PrintQueue>& queues) override;
  std::string LastProblem() const override { return lastProblem_; }

 private:
  Registry& registry_;
  std::string lastProblem_;
};

}  // namespace platform
