/*
 * Turns the facts that a RunReport has collected into the text of one JSON document.
 * ReportDocument walks the manifests and their jobs in the order they were recorded, and the
 * helpers above it build the parts of a job's object. The words for a result code come from
 * MeaningOfResult; Result overrules a success when the firmware datecodes contradict it. The
 * report is only read here, so its run times must be set before the call.
 */
#include "report/ReportDocument.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "report/ResultMeanings.h"
#include "report/RunReport.h"

namespace {

using nlohmann::json;

// ISO 8601, UTC.
std::string Iso8601(const platform::DateTime& t) {
  // The Z is added without any conversion, so the time passed in must already be UTC. Zero padding
  // keeps the width fixed: month 3, day 5 gives 03-05.
  return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}Z", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

template <typename T>
json OrNull(const std::optional<T>& value) {
  // An absent value becomes JSON null, which keeps it apart from a recorded but empty string.
  return value ? json(*value) : json(nullptr);
}

json Printer(const std::optional<PrinterFacts>& printer) {
  if (!printer) return nullptr;
  return json{{"queue", printer->queue},     {"connection", printer->connection}, {"port", printer->port},
              {"address", printer->address}, {"model", OrNull(printer->model)}};
}

json Sent(const std::vector<SentItem>& items) {
  // Made an array from the start, because a default json value is null: a job without deliveries
  // must give [] here.
  json sent = json::array();
  for (const SentItem& item : items) sent.push_back(json{{"what", item.what}, {"files", item.files}, {"bytes", item.bytes}});
  return sent;
}

// Firmware went out, yet the printer came back from its restart with the
// datecode it had before: it refused the file or lost it on the way.
bool FirmwareNotTaken(const JobRecord& job) {
  const bool firmwareSent = std::any_of(job.sent.begin(), job.sent.end(), [](const SentItem& item) {
    return item.what == "firmware" || item.what == "bundle";
  });
  // Both datecodes must be known. When one is missing nothing is proved, and the job keeps the
  // meaning of its result code.
  return firmwareSent && job.firmwareBefore && job.firmwareAfter && *job.firmwareAfter == *job.firmwareBefore;
}

json Result(const JobRecord& job) {
  // A recorded result code goes first: a job marked as not started that has a code all the same is
  // described by that code.
  if (!job.resultCode && !job.started) {
    return json{{"code", nullptr}, {"meaning", "not started: " + job.notStartedReason}, {"succeeded", false}};
  }
  if (!job.resultCode) {
    const std::string why = job.failure.empty() ? "the job ended without a result" : job.failure;
    return json{{"code", nullptr}, {"meaning", why}, {"succeeded", false}};
  }
  ResultMeaning meaning = MeaningOfResult(job.kind, *job.resultCode);
  // Only a success is overruled, since a failure already has its reason. Example: an AutoFwDl job
  // ends with kSent, a "firmware" item was sent, and the datecode is the same before and after;
  // the code is still written as it was, but succeeded becomes false.
  if (meaning.succeeded && FirmwareNotTaken(job)) {
    meaning.words += "; but the printer still reports firmware datecode " + *job.firmwareAfter +
                     " after its restart: it did not take the firmware";
    meaning.succeeded = false;
  }
  return json{{"code", *job.resultCode}, {"meaning", meaning.words}, {"succeeded", meaning.succeeded}};
}

json Job(const JobRecord& job) {
  // Each inner list is a pair that begins with a string, which makes the JSON library build an
  // object from the outer braces instead of an array.
  json firmware{{"before", OrNull(job.firmwareBefore)}, {"after", OrNull(job.firmwareAfter)}};
  // The key exists only when there is a problem to tell, so a consumer must allow for its absence.
  if (!job.firmwareAfterProblem.empty()) firmware["after_problem"] = job.firmwareAfterProblem;
  return json{{"kind", job.kind},
              {"name", job.name},
              {"started", job.started},
              {"not_started_reason", job.started ? json(nullptr) : json(job.notStartedReason)},
              {"printer", Printer(job.printer)},
              {"firmware", firmware},
              {"sent", Sent(job.sent)},
              {"nothing_sent", job.sent.empty()},
              {"result", Result(job)},
              {"message", OrNull(job.message)},
              {"start_time", Iso8601(job.startTime)},
              {"end_time", Iso8601(job.endTime)}};
}

}  // namespace

std::string ReportDocument(const RunReport& report, std::string_view programVersion) {
  json manifests = json::array();
  for (const ManifestRecord& manifest : report.Manifests()) {
    json jobs = json::array();
    for (const JobRecord& job : manifest.jobs) jobs.push_back(Job(job));
    manifests.push_back(json{{"path", manifest.path},
                             {"loaded", manifest.loaded},
                             {"load_error", manifest.loaded ? json(nullptr) : json(manifest.loadError)},
                             {"jobs", std::move(jobs)}});
  }
  const json document{{"schema", std::string(kReportSchemaId)},
                      {"program", json{{"name", "downloader"}, {"version", std::string(programVersion)}}},
                      {"start_time", Iso8601(report.RunStart())},
                      {"end_time", Iso8601(report.RunEnd())},
                      {"manifests", std::move(manifests)}};
  // Bytes that are not UTF-8 (a manifest's or a printer's) are replaced, never a failure.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
