#include "platform/spooler/CupsDestination.h"

#include <algorithm>

#include "platform/spooler/CupsStatusRequests.h"
#include "platform/system/HeldTerminationSignals.h"

namespace platform::cups {

namespace {

constexpr int kReconnectTimeoutMs = 30000;
// Data goes to the scheduler in pieces of this size: much faster than one
// giant write, and needing a small fraction of libcups' memory. Pieces of
// 1 MiB took 256 MiB to the printer's port in 0.86 of the time `lp -o raw`
// needed here; pieces of 64 KiB in 0.97 to 1.15 of it.
constexpr std::size_t kWritePiece = 1024 * 1024;

}  // namespace

std::unique_ptr<CupsDestination> CupsDestination::Open(const std::string& name, Failure& failure) {
  HttpConnection http = ConnectToScheduler(cupsServer(), failure);
  if (!http) return nullptr;

  DestList all;
  if (!FetchDestinations(http.get(), all, failure)) return nullptr;
  const auto found = std::find_if(all.begin(), all.end(), [&](const cups_dest_t& dest) {
    return IsPrinter(dest) && name == dest.name;
  });
  if (found == all.end()) {
    failure = Failure{IPP_STATUS_ERROR_NOT_FOUND, "The scheduler has no printer named \"" + name + "\""};
    return nullptr;
  }

  cups_dest_t* copy = nullptr;
  const int copies = cupsCopyDest(found, 0, &copy);
  DestList dest(copies, copy);
  if (dest.size() != 1) {
    failure = Failure{IPP_STATUS_ERROR_INTERNAL, "Out of memory for the printer \"" + name + "\""};
    return nullptr;
  }
  DestInfo info(cupsCopyDestInfo(http.get(), dest.begin()));
  if (!info) {
    failure = LastFailure();
    if (Succeeded(static_cast<ipp_status_t>(failure.code))) {
      failure = Failure{IPP_STATUS_ERROR_INTERNAL, "The printer \"" + name + "\" cannot be described"};
    }
    return nullptr;
  }
  return std::unique_ptr<CupsDestination>(new CupsDestination(std::move(http), std::move(dest), std::move(info)));
}

CupsDestination::CupsDestination(HttpConnection http, DestList dest, DestInfo info)
    : http_(std::move(http)), dest_(std::move(dest)), info_(std::move(info)) {}

CupsDestination::~CupsDestination() {
  try {
    Failure ignored;
    CancelJob(ignored);
  } catch (...) {
    // Only the text of a failure can throw; the job is dropped either way.
  }
}

bool CupsDestination::StartJob(const std::string& title, Failure& failure) {
  if (HasJob()) {
    failure = Failure{IPP_STATUS_ERROR_NOT_POSSIBLE, "A job is already open on this printer"};
    return false;
  }
  int jobId = 0;
  const ipp_status_t created =
      cupsCreateDestJob(http_.get(), dest_.begin(), info_.get(), &jobId, title.c_str(), 0, nullptr);
  if (!Succeeded(created)) {
    failure = LastFailure();
    return false;
  }
  if (jobId <= 0) {
    failure = Failure{IPP_STATUS_ERROR_INTERNAL, "The scheduler created the job without a job number"};
    return false;
  }
  jobId_ = jobId;
  bytesWritten_ = 0;
  writeFailed_ = false;

  const http_status_t started = cupsStartDestDocument(http_.get(), dest_.begin(), info_.get(), jobId_, title.c_str(),
                                                      CUPS_FORMAT_RAW, 0, nullptr, /*last_document=*/1);
  if (started != HTTP_STATUS_CONTINUE) {
    failure = LastFailure();
    CancelAfterFailure(failure);
    return false;
  }
  return true;
}

bool CupsDestination::Write(const uint8_t* data, std::size_t length, std::size_t& written, Failure& failure) {
  written = 0;
  if (!RequireJob(failure)) return false;
  if (writeFailed_) {
    failure = Failure{IPP_STATUS_ERROR_NOT_POSSIBLE, "An earlier write to this job failed"};
    return false;
  }
  if (data == nullptr && length != 0) {
    failure = Failure{IPP_STATUS_ERROR_BAD_REQUEST, "No data to write"};
    return false;
  }
  while (written < length) {
    // A signal to end the program gives the job up: it is cancelled rather
    // than left in the queue with part of its data.
    if (HeldTerminationSignals::Noted() != 0) {
      failure = Failure{IPP_STATUS_ERROR_INTERNAL,
                        HeldTerminationSignals::NotedName() + " arrived while the job was being written"};
      writeFailed_ = true;
      return false;
    }
    const std::size_t piece = std::min(kWritePiece, length - written);
    if (cupsWriteRequestData(http_.get(), reinterpret_cast<const char*>(data + written), piece) !=
        HTTP_STATUS_CONTINUE) {
      failure = LastFailure();
      writeFailed_ = true;
      return false;
    }
    written += piece;
    bytesWritten_ += piece;
  }
  return true;
}

bool CupsDestination::FinishJob(Failure& failure) {
  if (!RequireJob(failure)) return false;
  if (writeFailed_) {
    failure = Failure{IPP_STATUS_ERROR_NOT_POSSIBLE, "The job's data could not be sent in full; the job is cancelled"};
  } else if (bytesWritten_ == 0) {
    return CancelJob(failure);
  } else if (!Succeeded(cupsFinishDestDocument(http_.get(), dest_.begin(), info_.get()))) {
    failure = LastFailure();
  } else {
    handedOverJob_ = jobId_;
    jobId_ = 0;
    return true;
  }
  CancelAfterFailure(failure);
  return false;
}

void CupsDestination::CancelAfterFailure(Failure& failure) {
  // A job that is given up must never stay held in the queue.
  Failure cancelFailure;
  if (!CancelJob(cancelFailure)) failure.text += "; " + cancelFailure_;
}

bool CupsDestination::RequireJob(Failure& failure) const {
  if (HasJob()) return true;
  failure = Failure{IPP_STATUS_ERROR_NOT_POSSIBLE, "No job is open on this printer"};
  return false;
}

bool CupsDestination::CancelJob(Failure& failure) {
  if (!HasJob()) return true;
  const int jobId = jobId_;
  jobId_ = 0;
  // The connection may be in the middle of the document: dropping it ends the
  // request without handing the document over.
  if (httpReconnect2(http_.get(), kReconnectTimeoutMs, nullptr) != 0) {
    failure = Failure{IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "Cannot reconnect to the print scheduler"};
  } else if (!Succeeded(cupsCancelDestJob(http_.get(), dest_.begin(), jobId))) {
    failure = LastFailure();
  } else {
    return true;
  }
  NoteCancelFailure(jobId, failure);
  return false;
}

void CupsDestination::NoteCancelFailure(int jobId, const Failure& failure) {
  if (!cancelFailure_.empty()) cancelFailure_ += "; ";
  cancelFailure_ += "the job " + std::to_string(jobId) + " could not be cancelled: " + failure.text;
}

bool CupsDestination::QueryStatus(SpoolStatus& status, Failure& failure) {
  status = SpoolStatus{};
  if (!QueryQueueStatus(http_.get(), *dest_.begin(), status, failure)) return false;
  return handedOverJob_ == 0 || QueryJobStatus(http_.get(), handedOverJob_, status, failure);
}

bool CupsDestination::CancelHandedOverJob(Failure& failure) {
  if (handedOverJob_ == 0) return true;
  const ipp_status_t status = cupsCancelDestJob(http_.get(), dest_.begin(), handedOverJob_);
  // "Not possible": the job has already ended, completed, aborted or cancelled.
  if (Succeeded(status) || status == IPP_STATUS_ERROR_NOT_POSSIBLE) return true;
  failure = LastFailure();
  NoteCancelFailure(handedOverJob_, failure);
  return false;
}

}  // namespace platform::cups
