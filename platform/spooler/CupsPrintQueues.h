#pragma once
// The print queues of the CUPS scheduler that libcups selects (CUPS_SERVER,
// else the client configuration), with their make and model and device URI.
// Used from one thread, like libcups.
#include "platform/spooler/PrintQueues.h"

namespace platform {

class CupsPrintQueues final : public PrintQueues {
 public:
  bool ListLocalQueues(std::vector<PrintQueue>& queues) override;
  std::string LastProblem() const override { return lastProblem_; }

 private:
  std::string lastProblem_;
};

}  // namespace platform
