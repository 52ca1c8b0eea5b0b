#pragma once
// The peak memory of one delivery, measured in a child process of the
// benchmark so that only what that delivery holds counts: the child is this
// same program started with kPeakChildFlag, runs one operation and reports
// the high-water mark of its resident memory (VmHWM).
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kPeakChildFlag = "--peak-child";

// The operations a child can run; each sends one job to the queue.
//   package-deliver FOLDER QUEUE LOCALIZATION FIRMWARE
//       RFUPackager::package into a stream, then RawDataToPrinter of it.
//   send FOLDER QUEUE NAME
//       SendPrintJob of the file NAME beside the program (in FOLDER).
//   single-file FOLDER QUEUE FILE
//       RFUPackager::addFile (single-file form), then RawDataToPrinter.
struct PeakReport {
  bool ok = false;
  std::string error;
  uint64_t startBytes = 0;  // the child's high-water mark before the operation
  uint64_t peakBytes = 0;   // and after it
};

// The child's side: `arguments` follow kPeakChildFlag. Prints the report on
// standard output; exit status 0 when the operation succeeded.
int RunPeakChild(const std::vector<std::string>& arguments);

// The parent's side: runs a child with the operation and its arguments.
PeakReport MeasurePeakInChild(const std::vector<std::string>& arguments);
