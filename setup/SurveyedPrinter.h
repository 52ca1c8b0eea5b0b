#pragma once
// One CUPS queue as downloader-setup sees it: where it prints, and what
// answered at that address.
#include <string>

#include "platform/spooler/QueuePort.h"

namespace setup {

struct SurveyedPrinter {
  enum class Kind {
    Maker,      // the configuration document names a model of the manifest
    Other,      // a printer answered, of a model the manifest does not know
    Silent,     // nobody answered at the address
    NoAddress,  // the device URI gives no address to ask (file, serial, unresolved dnssd ...)
  };

  std::string queue;
  std::string makeAndModel;  // the queue's driver
  std::string deviceUri;
  std::string resolvedUri;   // a dnssd:// URI resolved; else the device URI
  platform::QueuePort port;
  Kind kind = Kind::NoAddress;
  std::string model;         // from the printer's configuration document
  std::string firmwareDate;  // eight digits
  bool driverlessIpp = false;  // an IPP queue that CUPS drives itself (IPP Everywhere, driverless)
  bool addOffered = false;     // a maker's printer whose only queue is driverless IPP
  std::string note;            // why there is no address, for the list
};

// The word of the list's kind column.
const char* KindWord(SurveyedPrinter::Kind kind);

}  // namespace setup
