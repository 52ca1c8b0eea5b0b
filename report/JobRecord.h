#pragma once
// The facts the report keeps of one job and of one manifest, as the jobs
// record them; RunReport fills them in and ReportDocument writes them out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/SystemServices.h"

// The printer a job worked with.
struct PrinterFacts {
  std::string queue;       // the spooler's printer name
  std::string connection;  // "network", "direct", "file" or "unknown"
  std::string port;        // the spooler's port name
  std::string address;     // IP address, host name, USB port or file folder
  std::optional<std::string> model;  // make and model as the printer reported it
};

// One delivery to the printer: a firmware file, a localization file, a
// bundle of both, or a print file.
struct SentItem {
  std::string what;  // "firmware", "localization", "bundle" or "print-file"
  std::vector<std::string> files;
  uint64_t bytes = 0;
};

struct JobRecord {
  std::string kind;  // the job element's name: AutoFwDl, FwLocDl, CustomPrnDl
  std::string name;  // its name attribute, empty without one
  bool started = false;
  std::string notStartedReason;
  std::optional<PrinterFacts> printer;
  std::optional<std::string> firmwareBefore;  // the datecode as the printer gave it
  std::optional<std::string> firmwareAfter;   // read once the printer was back after its restart
  std::string firmwareAfterProblem;           // why it could not be read, when it was looked for
  std::vector<SentItem> sent;
  std::optional<int> resultCode;
  std::string failure;  // an unexpected error that ended the job
  std::optional<std::string> message;  // the message box the user was shown
  platform::DateTime startTime;
  platform::DateTime endTime;
};

struct ManifestRecord {
  std::string path;
  bool loaded = false;
  std::string loadError;
  std::vector<JobRecord> jobs;
};
