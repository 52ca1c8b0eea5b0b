#include "tests/support/cups/PrivateCups.h"

#include <cups/cups.h>
#include <stdlib.h>

#include <algorithm>
#include <thread>

#include "platform/spooler/CupsHandles.h"
#include "tests/support/cups/ProgramRun.h"

#ifndef PRIVATE_CUPS_SCRIPT
#error "PRIVATE_CUPS_SCRIPT must name the private-cups script"
#endif

namespace test_support {

namespace {

// WaitUntilIdle() can overrun its deadline by about this much, plus the time of one query.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// The backends run as the user lp and must reach the folder: /tmp always lets
// them through, whatever TMPDIR says.
constexpr const char* kFolderPattern = "/tmp/private-cups.XXXXXX";

// A number outside the enum can arrive through the cast in Jobs(); it passes every case and prints
// as "unknown".
const char* StateName(CupsJobState state) {
  switch (state) {
    case CupsJobState::Pending: return "pending";
    case CupsJobState::Held: return "held";
    case CupsJobState::Processing: return "processing";
    case CupsJobState::Stopped: return "stopped";
    case CupsJobState::Canceled: return "canceled";
    case CupsJobState::Aborted: return "aborted";
    case CupsJobState::Completed: return "completed";
  }
  return "unknown";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, CupsJobState state) { return out << StateName(state); }

// Job 7 of queue Brivora with the title Test prints as: Brivora-7 "Test" completed.
std::ostream& operator<<(std::ostream& out, const CupsJob& job) {
  return out << job.queue << "-" << job.id << " \"" << job.title << "\" " << job.state;
}

PrivateCups::PrivateCups() : PrivateCups(Options{}) {}

PrivateCups::PrivateCups(const Options& options) {
  std::string folder = kFolderPattern;
  if (!mkdtemp(folder.data())) {
    error_ = "cannot create a folder from " + folder;
    return;
  }
  folder_ = folder;
  std::vector<std::string> arguments{"start"};
  if (options.limitRequestBody) {
    arguments.push_back("--limit-request-body");
    arguments.push_back(std::to_string(*options.limitRequestBody));
  }
  if (!options.driverFolder.empty()) {
    arguments.push_back("--drivers");
    arguments.push_back(options.driverFolder.string());
  }
  arguments.push_back(folder_.string());
  if (!Script(arguments)) return;
  server_.emplace(Socket());
}

PrivateCups::~PrivateCups() {
  if (folder_.empty()) return;
  // The stop comes before the removal because the scheduler's socket lies in the folder. It is
  // also sent after StopScheduler() or a failed start, and its result is ignored.
  Script({"stop", folder_.string()});
  server_.reset();
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(folder_, ignored);
}

std::string PrivateCups::Socket() const { return (folder_ / "cups.sock").string(); }

bool PrivateCups::AddRawQueue(const std::string& name, const std::string& uri, const std::string& makeAndModel) {
  std::vector<std::string> arguments{"add-queue", folder_.string(), name, uri};
  if (!makeAndModel.empty()) arguments.push_back(makeAndModel);
  return Script(arguments);
}

bool PrivateCups::StopScheduler() { return Script({"stop", folder_.string()}); }

bool PrivateCups::RejectJobs(const std::string& queue) {
  platform::cups::Failure failure;
  platform::cups::HttpConnection http = platform::cups::ConnectToScheduler(Socket(), failure);
  if (!http) {
    error_ = failure.text;
    return false;
  }
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_REJECT_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippDelete(cupsDoRequest(http.get(), request, "/admin/"));  // takes the request
  // The response is already deleted, so the outcome comes from the status libcups keeps for this
  // thread. Read it before making another libcups call.
  if (!platform::cups::Succeeded(cupsLastError())) {
    error_ = "cannot make " + queue + " reject jobs: " + platform::cups::LastFailure().text;
    return false;
  }
  return true;
}

std::optional<std::vector<CupsJob>> PrivateCups::Jobs(const std::string& queue) {
  platform::cups::Failure failure;
  platform::cups::HttpConnection http = platform::cups::ConnectToScheduler(Socket(), failure);
  if (!http) {
    error_ = failure.text;
    return std::nullopt;
  }
  cups_job_t* raw = nullptr;
  // A null name asks for all queues, and myjobs 0 includes the jobs of other users.
  const int count = cupsGetJobs2(http.get(), &raw, queue.empty() ? nullptr : queue.c_str(), /*myjobs=*/0,
                                 CUPS_WHICHJOBS_ALL);
  const platform::cups::JobList jobs(count, raw);
  const ipp_status_t status = cupsLastError();
  // A count of 0 is ambiguous. It is an empty list if the status is a success or "not found", and
  // a failure with any other status.
  if (count < 0 || (count == 0 && !platform::cups::Succeeded(status) && status != IPP_STATUS_ERROR_NOT_FOUND)) {
    error_ = "cannot list the jobs: " + platform::cups::LastFailure().text;
    return std::nullopt;
  }
  std::vector<CupsJob> result;
  for (const cups_job_t& job : jobs) {
    // The strings are copied, with null turned into empty, because a std::string cannot be built
    // from null. The enum starts at 3 like the IPP states, so 5 becomes Processing.
    result.push_back(CupsJob{job.id, job.dest ? job.dest : "", job.title ? job.title : "",
                             static_cast<CupsJobState>(job.state)});
  }
  std::sort(result.begin(), result.end(), [](const CupsJob& a, const CupsJob& b) { return a.id < b.id; });
  return result;
}

// A failed query stays nullopt, which callers must keep apart from an empty list.
std::optional<std::vector<CupsJob>> PrivateCups::UnfinishedJobs(const std::string& queue) {
  std::optional<std::vector<CupsJob>> jobs = Jobs(queue);
  if (jobs) std::erase_if(*jobs, [](const CupsJob& job) { return !job.Unfinished(); });
  return jobs;
}

bool PrivateCups::WaitUntilIdle(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // The query comes before the deadline check, so even a deadline already past gets one look. A
    // failed query does not count as idle: it is repeated, and at the deadline error_ keeps the
    // message from Jobs().
    const std::optional<std::vector<CupsJob>> unfinished = UnfinishedJobs();
    if (unfinished && unfinished->empty()) return true;
    if (std::chrono::steady_clock::now() >= deadline) {
      if (unfinished) error_ = "jobs still unfinished at the deadline";
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

// The first argument is the script's command and is named in the error text, so the list must not
// be empty.
bool PrivateCups::Script(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"bash", PRIVATE_CUPS_SCRIPT};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const ProgramResult result = RunProgram(argv);
  if (result.Succeeded()) return true;
  error_ = "private-cups " + arguments.front() + " failed (exit " + std::to_string(result.exitCode) +
           "): " + result.output;
  return false;
}

}  // namespace test_support
