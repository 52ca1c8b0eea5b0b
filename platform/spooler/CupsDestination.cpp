/*
 * Runs one raw job at a time over a connection the object owns. Open finds the printer, StartJob
 * creates the job and opens its document, Write streams the data, and FinishJob reads the
 * scheduler's answer and moves the job number from jobId_ to handedOverJob_. A nonzero jobId_
 * marks an open job, and the other job methods rely on it. A failure in StartJob once the job
 * exists, or in FinishJob, cancels the job at once; a failed Write only sets writeFailed_ and
 * leaves the cancel to FinishJob, CancelJob or the destructor.
 */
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

  // cupsCopyDest adds to the list it is given, here an empty one (count 0, null pointer), and
  // returns the new count. A count other than 1 therefore means that the copy failed. The copy is
  // needed because `all` goes when Open returns.
  cups_dest_t* copy = nullptr;
  const int copies = cupsCopyDest(found, 0, &copy);
  DestList dest(copies, copy);
  if (dest.size() != 1) {
    failure = Failure{IPP_STATUS_ERROR_INTERNAL, "Out of memory for the printer \"" + name + "\""};
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<CupsDestination>(new CupsDestination(std::move(http), std::move(dest)));
}

// Needs exactly one entry in `dest`. The name is percent-encoded into the URI, and the path is
// then taken back out without decoding, so resource_ and uri_ spell the printer alike: a printer
// "a%b" gives "/printers/a%25b" in both. A class lives under "/classes/" instead.
CupsDestination::CupsDestination(HttpConnection http, DestList dest) : http_(std::move(http)), dest_(std::move(dest)) {
  const cups_dest_t& printer = *dest_.begin();
  char text[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, text, sizeof(text), "ipp", nullptr, "localhost", ippPort(),
                   IsClass(printer) ? "/classes/%s" : "/printers/%s", printer.name);
  uri_ = text;
  char scheme[32], user[256], host[256], resource[HTTP_MAX_URI];
  int port = 0;
  httpSeparateURI(HTTP_URI_CODING_NONE, text, scheme, sizeof(scheme), user, sizeof(user), host, sizeof(host), &port,
                  resource, sizeof(resource));
  resource_ = resource;
}

// Null when memory runs out, so callers check before adding attributes. The order counts: IPP
// wants the charset and language first, which NewRequest adds, and then the target printer.
Ipp CupsDestination::PrinterRequest(ipp_op_t operation) const {
  Ipp request = NewRequest(operation);
  if (!request) return request;
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri_.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  return request;
}

CupsDestination::~CupsDestination() {
  try {
    Failure ignored;
    // Returns at once when no job is open, so only a job neither finished nor cancelled costs a
    // reconnect and a request here. A job already handed over stays in the queue.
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
  Ipp create = PrinterRequest(IPP_OP_CREATE_JOB);
  if (!create) {
    failure = Failure{IPP_STATUS_ERROR_INTERNAL, "Out of memory for a request to the print scheduler"};
    return false;
  }
  ippAddString(create.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  // cupsDoRequest frees the request whatever the outcome, hence the release().
  const Ipp created(cupsDoRequest(http_.get(), create.release(), resource_.c_str()));
  if (!created || !Succeeded(cupsLastError())) {
    failure = LastFailure();
    return false;
  }
  ipp_attribute_t* id = ippFindAttribute(created.get(), "job-id", IPP_TAG_INTEGER);
  // A missing number is read as 0. IPP numbers jobs from 1, which is why 0 can stand for "no job"
  // in jobId_ and handedOverJob_.
  const int jobId = id != nullptr ? ippGetInteger(id, 0) : 0;
  if (jobId <= 0) {
    failure = Failure{IPP_STATUS_ERROR_INTERNAL, "The scheduler created the job without a job number"};
    return false;
  }
  // Set before the document is opened, so that CancelAfterFailure below finds a job to cancel.
  jobId_ = jobId;
  bytesWritten_ = 0;
  writeFailed_ = false;

  // The job's one document, raw, sent in pieces of unknown total length.
  Ipp send = PrinterRequest(IPP_OP_SEND_DOCUMENT);
  http_status_t started = HTTP_STATUS_ERROR;
  if (send) {
    ippAddInteger(send.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId_);
    ippAddString(send.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, title.c_str());
    ippAddString(send.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_RAW);
    ippAddBoolean(send.get(), IPP_TAG_OPERATION, "last-document", 1);
    // Unlike cupsDoRequest, cupsSendRequest leaves the request to its caller, so `send` keeps it.
    // HTTP_STATUS_CONTINUE is the go-ahead for the data that Write sends.
    started = cupsSendRequest(http_.get(), send.get(), resource_.c_str(), CUPS_LENGTH_VARIABLE);
  }
  if (started != HTTP_STATUS_CONTINUE) {
    failure = LastFailure();
    CancelAfterFailure(failure);
    return false;
  }
  return true;
}

bool CupsDestination::Write(const uint8_t* data, std::size_t length, std::size_t& written, Failure& failure) {
  // Counts only pieces that were accepted whole. For 2.5 MiB the pieces are 1, 1 and 0.5 MiB; if
  // the third fails, `written` is 2 MiB, though part of that piece may have gone out. A length of
  // 0 sends nothing and succeeds.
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

// A job without data takes its result from CancelJob, so it can still return true, and
// handedOverJob_ keeps the number of an earlier job. After a failed write or a refused document
// the result is false even when the cancel works. cupsGetResponse ends the variable-length
// document before it reads the answer, so no Write may follow it.
bool CupsDestination::FinishJob(Failure& failure) {
  if (!RequireJob(failure)) return false;
  if (writeFailed_) {
    failure = Failure{IPP_STATUS_ERROR_NOT_POSSIBLE, "The job's data could not be sent in full; the job is cancelled"};
  } else if (bytesWritten_ == 0) {
    return CancelJob(failure);
  } else if (const Ipp answer(cupsGetResponse(http_.get(), resource_.c_str())); !answer || !Succeeded(cupsLastError())) {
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
  // The text comes from the member: CancelJob has by now put the job's number and the reason into
  // it through NoteCancelFailure.
  if (!CancelJob(cancelFailure)) failure.text += "; " + cancelFailure_;
}

bool CupsDestination::RequireJob(Failure& failure) const {
  if (HasJob()) return true;
  failure = Failure{IPP_STATUS_ERROR_NOT_POSSIBLE, "No job is open on this printer"};
  return false;
}

// jobId_ is cleared before anything can fail, so a job is given up once and the destructor does
// not try again. A second call thus returns true even when the first one failed; the reason stays
// in CancelFailure().
bool CupsDestination::CancelJob(Failure& failure) {
  if (!HasJob()) return true;
  const int jobId = jobId_;
  jobId_ = 0;
  // The connection may be in the middle of the document: dropping it ends the
  // request without handing the document over.
  if (httpReconnect2(http_.get(), kReconnectTimeoutMs, nullptr) != 0) {
    failure = Failure{IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "Cannot reconnect to the print scheduler"};
  } else if (CancelById(jobId, failure)) {
    return true;
  }
  NoteCancelFailure(jobId, failure);
  return false;
}

// Leaves jobId_ and handedOverJob_ alone, since it serves both the open job and the one handed
// over.
bool CupsDestination::CancelById(int jobId, Failure& failure) {
  Ipp cancel = PrinterRequest(IPP_OP_CANCEL_JOB);
  if (!cancel) {
    failure = Failure{IPP_STATUS_ERROR_INTERNAL, "Out of memory for a request to the print scheduler"};
    return false;
  }
  ippAddInteger(cancel.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
  const Ipp answer(cupsDoRequest(http_.get(), cancel.release(), resource_.c_str()));
  if (answer && Succeeded(cupsLastError())) return true;
  failure = LastFailure();
  return false;
}

// Reasons pile up over the life of the object, parted by "; ", so a later failure does not hide an
// earlier one.
void CupsDestination::NoteCancelFailure(int jobId, const Failure& failure) {
  if (!cancelFailure_.empty()) cancelFailure_ += "; ";
  cancelFailure_ += "the job " + std::to_string(jobId) + " could not be cancelled: " + failure.text;
}

// The status is reset first, then the queue's part is filled in, then the job's. Before the first
// handover there is no job to ask about, and the queue alone decides the result.
bool CupsDestination::QueryStatus(SpoolStatus& status, Failure& failure) {
  status = SpoolStatus{};
  if (!QueryQueueStatus(http_.get(), *dest_.begin(), status, failure)) return false;
  return handedOverJob_ == 0 || QueryJobStatus(http_.get(), handedOverJob_, status, failure);
}

// handedOverJob_ stays set after a successful cancel, so QueryStatus goes on asking about that
// job. With nothing handed over there is nothing to cancel, which counts as success.
bool CupsDestination::CancelHandedOverJob(Failure& failure) {
  if (handedOverJob_ == 0) return true;
  if (CancelById(handedOverJob_, failure)) return true;
  // "Not possible": the job has already ended, completed, aborted or cancelled.
  if (failure.code == IPP_STATUS_ERROR_NOT_POSSIBLE) return true;
  NoteCancelFailure(handedOverJob_, failure);
  return false;
}

}  // namespace platform::cups
