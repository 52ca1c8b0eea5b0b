/*
 * Asks the scheduler for the state of a queue or a job over a connection the caller owns, and
 * translates the answer into SpoolStatus. Both queries build the object's URI, pass it through
 * AttributesRequest and Ask, and read the response with Text, Enum and Keywords. The queue query
 * writes only the queue's fields and the job query only the job's, so one SpoolStatus can take
 * both. When Ask fails, the status is left untouched.
 */
#include "platform/spooler/CupsStatusRequests.h"

#include <array>
#include <memory>

namespace platform::cups {

namespace {

// A request of `operation` about the object at `uri` (a printer's or a
// job's), asking for `attributes` only.
template <std::size_t N>
Ipp AttributesRequest(ipp_op_t operation, const char* uriAttribute, const std::string& uri,
               const std::array<const char*, N>& attributes) {
  Ipp request = cups::NewRequest(operation);
  if (!request) return request;
  // IPP expects the target's URI directly after the charset and language that open a request, so
  // it is added before the other attributes.
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, uriAttribute, nullptr, uri.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  // The count is the array's own size, so a name added to a caller's kAttributes is requested
  // without further change.
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(N),
                nullptr, attributes.data());
  return request;
}

// Sends the request and takes the answer; null with `failure` filled in
// when there is none or the scheduler refused.
Ipp Ask(http_t* http, Ipp request, Failure& failure) {
  // A request that could not be made arrives here as null, so the callers need no check of their
  // own.
  if (!request) {
    failure = Failure{IPP_STATUS_ERROR_INTERNAL, "Out of memory for a request to the print scheduler"};
    return nullptr;
  }
  // cupsDoRequest frees the request whatever the outcome, hence release(): an Ipp that kept it
  // would free it a second time.
  Ipp response(cupsDoRequest(http, request.release(), "/"));
  // A refusal can come with a response of its own, so a response alone does not prove success.
  if (!response || !Succeeded(cupsLastError())) {
    failure = LastFailure();
    // Without a response the recorded status may still be a success, such as IPP_STATUS_OK. It is
    // replaced so that a failure does not carry a success code.
    if (Succeeded(static_cast<ipp_status_t>(failure.code))) {
      failure = Failure{IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "The print scheduler gave no answer"};
    }
    return nullptr;
  }
  return response;
}

std::string Text(ipp_t* response, const char* name) {
  // IPP_TAG_ZERO matches a value of any type, so text is found with or without a language
  // attached. The string belongs to the response and is copied on return.
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
  const char* text = attribute != nullptr ? ippGetString(attribute, 0, nullptr) : nullptr;
  return text != nullptr ? text : "";
}

int Enum(ipp_t* response, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ENUM);
  // 0 stands for a missing attribute or one that is no enum. It is no IPP printer or job state, so
  // it lands in the default branch of the callers' switches.
  return attribute != nullptr ? ippGetInteger(attribute, 0) : 0;
}

std::vector<std::string> Keywords(ipp_t* response, const char* name) {
  std::vector<std::string> keywords;
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_KEYWORD);
  const int count = attribute != nullptr ? ippGetCount(attribute) : 0;
  for (int i = 0; i < count; ++i) {
    const char* keyword = ippGetString(attribute, i, nullptr);
    // IPP reports the absence of reasons as the single keyword "none". Dropping it turns that
    // answer into an empty list.
    if (keyword != nullptr && std::string_view(keyword) != "none") keywords.emplace_back(keyword);
  }
  return keywords;
}

std::string PrinterUri(const cups_dest_t& dest) {
  char uri[HTTP_MAX_URI];
  // The coding flag escapes characters a URI cannot hold: a queue named "A B" gives
  // "/printers/A%20B". The host in the URI only names the object; the request travels over the
  // connection passed to Ask.
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                   IsClass(dest) ? "/classes/%s" : "/printers/%s", dest.name);
  return uri;
}

}  // namespace

bool QueryQueueStatus(http_t* http, const cups_dest_t& dest, SpoolStatus& status, Failure& failure) {
  static constexpr std::array<const char*, 4> kAttributes = {"printer-state", "printer-state-reasons",
                                                             "printer-state-message", "printer-is-accepting-jobs"};
  Ipp response = Ask(http, AttributesRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", PrinterUri(dest), kAttributes),
                     failure);
  if (!response) return false;
  switch (Enum(response.get(), "printer-state")) {
    case IPP_PSTATE_IDLE: status.queue = SpoolStatus::Queue::Idle; break;
    case IPP_PSTATE_PROCESSING: status.queue = SpoolStatus::Queue::Processing; break;
    case IPP_PSTATE_STOPPED: status.queue = SpoolStatus::Queue::Stopped; break;
    // An answer without a known state still counts as a success here, whereas QueryJobStatus fails
    // in that case.
    default: status.queue = SpoolStatus::Queue::Unknown; break;
  }
  ipp_attribute_t* accepting = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  // Without the attribute the queue counts as accepting jobs, the same as the default in
  // SpoolStatus.
  status.acceptingJobs = accepting == nullptr || ippGetBoolean(accepting, 0) != 0;
  status.queueReasons = Keywords(response.get(), "printer-state-reasons");
  status.queueMessage = Text(response.get(), "printer-state-message");
  return true;
}

bool QueryJobStatus(http_t* http, int jobId, SpoolStatus& status, Failure& failure) {
  static constexpr std::array<const char*, 3> kAttributes = {"job-state", "job-state-reasons",
                                                             "job-printer-state-message"};
  char uri[HTTP_MAX_URI];
  // The job number alone identifies the job, without its queue: job 42 becomes "/jobs/42".
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", jobId);
  Ipp response = Ask(http, AttributesRequest(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", uri, kAttributes), failure);
  if (!response) return false;
  switch (Enum(response.get(), "job-state")) {
    case IPP_JSTATE_PENDING: status.job = SpoolStatus::Job::Pending; break;
    case IPP_JSTATE_HELD: status.job = SpoolStatus::Job::Held; break;
    case IPP_JSTATE_PROCESSING: status.job = SpoolStatus::Job::Processing; break;
    case IPP_JSTATE_STOPPED: status.job = SpoolStatus::Job::Stopped; break;
    case IPP_JSTATE_CANCELED: status.job = SpoolStatus::Job::Cancelled; break;
    case IPP_JSTATE_ABORTED: status.job = SpoolStatus::Job::Aborted; break;
    case IPP_JSTATE_COMPLETED: status.job = SpoolStatus::Job::Completed; break;
    default:
      // Leaves before anything is written, so the job's fields keep their earlier values.
      failure = Failure{IPP_STATUS_ERROR_INTERNAL, "The print scheduler gave job " + std::to_string(jobId) +
                                                       " no state"};
      return false;
  }
  status.jobReasons = Keywords(response.get(), "job-state-reasons");
  status.jobMessage = Text(response.get(), "job-printer-state-message");
  return true;
}

}  // namespace platform::cups
