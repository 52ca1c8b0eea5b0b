/*
 * Collects the facts of a run as nested records: manifests in the order they begin, each with its
 * jobs. The methods that record facts fill in the last job of the last manifest, which they reach
 * through OpenJob. The flag jobOpen_ controls this: BeginJob sets it, EndJob and BeginManifest
 * clear it, and a fact that arrives while it is clear is lost without an error. The calls must
 * therefore come as manifest, job, facts, end of job.
 */
#include "report/RunReport.h"

namespace {

std::string ConnectionKind(eIoType type) {
  switch (type) {
    case IO_NETWORK: return "network";
    case IO_USB: return "direct";
    case IO_FILE: return "file";
    default: return "unknown";
  }
}

// Where the printer is reached: its address or host name on the network,
// the port otherwise.
std::string Address(const PrinterConnection& connection) {
  // The IP address is preferred to the host name. A network printer with neither falls through to
  // the port, as the other connections do.
  if (connection.ioType == IO_NETWORK) {
    if (!connection.ipAddress.empty()) return connection.ipAddress;
    if (!connection.hostName.empty()) return connection.hostName;
  }
  return connection.port;
}

}  // namespace

void RunReport::BeginManifest(const std::string& path) {
  // A job that was never ended is closed here and keeps the end time BeginJob gave it.
  jobOpen_ = false;
  manifests_.push_back(ManifestRecord{path, false, "", {}});
}

void RunReport::ManifestLoaded() {
  if (!manifests_.empty()) manifests_.back().loaded = true;
}

void RunReport::ManifestNotLoaded(const std::string& error) {
  if (manifests_.empty()) return;
  manifests_.back().loaded = false;
  // An empty error gets a default text, so that a failed load is not reported without a reason.
  manifests_.back().loadError = error.empty() ? "the manifest could not be read" : error;
}

void RunReport::BeginJob(const std::string& kind, const std::string& name, const platform::DateTime& now) {
  // A job that comes before any manifest is kept under one with an empty path, which stays marked
  // as not loaded.
  if (manifests_.empty()) BeginManifest("");
  JobRecord job;
  job.kind = kind;
  job.name = name;
  job.started = true;
  job.startTime = now;
  // Preset, so that a job whose EndJob never comes still has a valid end time, equal to its start.
  job.endTime = now;
  manifests_.back().jobs.push_back(std::move(job));
  jobOpen_ = true;
}

void RunReport::JobNotStarted(const std::string& reason) {
  if (JobRecord* job = OpenJob()) {
    // The job stays open, so further facts such as a message are still accepted until EndJob.
    job->started = false;
    job->notStartedReason = reason;
  }
}

void RunReport::EndJob(const platform::DateTime& now) {
  if (JobRecord* job = OpenJob()) job->endTime = now;
  jobOpen_ = false;
}

void RunReport::Printer(const PrinterConnection& connection) {
  JobRecord* job = OpenJob();
  if (job == nullptr) return;
  // The new facts replace the whole record, so a model already learned is carried over. Printer
  // and Model can thus be called in either order.
  std::optional<std::string> model = job->printer ? job->printer->model : std::nullopt;
  job->printer = PrinterFacts{connection.printerName, ConnectionKind(connection.ioType), connection.port,
                              Address(connection), std::move(model)};
}

void RunReport::Model(const std::string& makeAndModel) {
  JobRecord* job = OpenJob();
  if (job == nullptr) return;
  if (!job->printer) job->printer = PrinterFacts{"", "unknown", "", "", std::nullopt};
  job->printer->model = makeAndModel;
}

void RunReport::FirmwareBefore(const std::string& datecode) {
  if (JobRecord* job = OpenJob()) job->firmwareBefore = datecode;
}

void RunReport::FirmwareAfter(const std::string& datecode) {
  if (JobRecord* job = OpenJob()) {
    job->firmwareAfter = datecode;
    // The datecode and the reason for its absence exclude each other; the later of the two calls
    // wins.
    job->firmwareAfterProblem.clear();
  }
}

void RunReport::FirmwareAfterUnknown(const std::string& why) {
  if (JobRecord* job = OpenJob()) {
    job->firmwareAfter.reset();
    job->firmwareAfterProblem = why;
  }
}

void RunReport::Sent(const std::string& what, std::vector<std::string> files, uint64_t bytes) {
  if (JobRecord* job = OpenJob()) job->sent.push_back(SentItem{what, std::move(files), bytes});
}

void RunReport::Result(int code) {
  if (JobRecord* job = OpenJob()) job->resultCode = code;
}

void RunReport::Failure(const std::string& what) {
  if (JobRecord* job = OpenJob()) job->failure = what;
}

void RunReport::MessageShown(const std::string& text) {
  if (JobRecord* job = OpenJob()) {
    // Several boxes of one job are kept one after another.
    job->message = job->message ? *job->message + "\n" + text : text;
  }
}

std::string RunReport::OpenJobFirmwareBefore() const {
  // Repeats the test of OpenJob, which is not const and cannot be called from here.
  if (!jobOpen_ || manifests_.empty() || manifests_.back().jobs.empty()) return "";
  return manifests_.back().jobs.back().firmwareBefore.value_or("");
}

// The pointer leads into a vector that the next BeginJob may reallocate, so it must be used at
// once and not kept.
JobRecord* RunReport::OpenJob() {
  if (!jobOpen_ || manifests_.empty() || manifests_.back().jobs.empty()) return nullptr;
  return &manifests_.back().jobs.back();
}
