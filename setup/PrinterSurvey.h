#pragma once
// The local CUPS queues, whatever their driver, each with the address its
// device URI gives (dnssd:// resolved first) and what the printer there
// says of itself.
#include <optional>
#include <string>
#include <vector>

#include "discovery/PrinterConnection.h"
#include "platform/spooler/PrintQueues.h"
#include "setup/SurveyedPrinter.h"

namespace setup {

class DnssdResolver;
class MakerManifest;
class PrinterProbe;

class PrinterSurvey {
 public:
  PrinterSurvey(platform::PrintQueues& queues, const PrinterProbe& probe, const MakerManifest& manifest,
                const DnssdResolver& resolver)
      : queues_(queues), probe_(probe), manifest_(manifest), resolver_(resolver) {}

  // Every queue, asked in the spooler's order; false with the reason when
  // CUPS cannot be asked.
  bool Survey(std::vector<SurveyedPrinter>& printers, std::string& problem);
  // The queue of that name (exact), alone with the others unasked: empty
  // when there is none. False when CUPS cannot be asked.
  bool SurveyOne(const std::string& name, std::optional<SurveyedPrinter>& printer, std::string& problem);
  // The names of the local queues (for a new queue's name).
  bool QueueNames(std::vector<std::string>& names, std::string& problem);

 private:
  SurveyedPrinter Examine(const platform::PrintQueue& queue) const;
  bool List(std::vector<platform::PrintQueue>& queues, std::string& problem);

  platform::PrintQueues& queues_;
  const PrinterProbe& probe_;
  const MakerManifest& manifest_;
  const DnssdResolver& resolver_;
};

// The connection the program's channel uses for the printer's port.
PrinterConnection ConnectionOf(const SurveyedPrinter& printer);

// The address that identifies the printer across queues: the numeric
// address, or the host name.
std::string AddressOf(const SurveyedPrinter& printer);

}  // namespace setup
