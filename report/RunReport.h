#pragma once
// What happened in a run, kept for the machine-readable report: the jobs
// record facts here as they learn them (the printer, its firmware datecodes,
// what was sent, the result) and know nothing of how the report is written.
// Facts recorded while no job is open are dropped.
#include <cstdint>
#include <string>
#include <vector>

#include "discovery/PrinterConnection.h"
#include "report/JobRecord.h"

class RunReport {
 public:
  void BeginRun(const platform::DateTime& now) { runStart_ = now; }
  void EndRun(const platform::DateTime& now) { runEnd_ = now; }

  void BeginManifest(const std::string& path);
  void ManifestLoaded();
  void ManifestNotLoaded(const std::string& error);

  // A job element of the current manifest.
  void BeginJob(const std::string& kind, const std::string& name, const platform::DateTime& now);
  void JobNotStarted(const std::string& reason);
  void EndJob(const platform::DateTime& now);

  // ---- Facts of the open job.
  void Printer(const PrinterConnection& connection);
  void Model(const std::string& makeAndModel);
  void FirmwareBefore(const std::string& datecode);
  void FirmwareAfter(const std::string& datecode);
  void FirmwareAfterUnknown(const std::string& why);
  void Sent(const std::string& what, std::vector<std::string> files, uint64_t bytes);
  void Result(int code);
  void Failure(const std::string& what);
  void MessageShown(const std::string& text);

  // The open job's firmware datecode before, empty when none was read.
  std::string OpenJobFirmwareBefore() const;

  const std::vector<ManifestRecord>& Manifests() const { return manifests_; }
  const platform::DateTime& RunStart() const { return runStart_; }
  const platform::DateTime& RunEnd() const { return runEnd_; }

 private:
  JobRecord* OpenJob();

  std::vector<ManifestRecord> manifests_;
  bool jobOpen_ = false;
  platform::DateTime runStart_;
  platform::DateTime runEnd_;
};
