#include "delivery/SpoolJobWatch.h"

#include <algorithm>
#include <string_view>
#include <vector>

using platform::SpoolStatus;

namespace {

constexpr uint32_t kFastPollMs = 10;
constexpr uint32_t kFastPhaseMs = 2000;
constexpr uint32_t kMediumPollMs = 100;
constexpr uint32_t kMediumPhaseMs = 30 * 1000;
constexpr uint32_t kSlowPollMs = 1000;

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
  return text;
}

// The state's name as the spooler's documents write it.
const char* JobStateName(SpoolStatus::Job job) {
  switch (job) {
    case SpoolStatus::Job::None: return "unknown";
    case SpoolStatus::Job::Pending: return "pending";
    case SpoolStatus::Job::Held: return "held";
    case SpoolStatus::Job::Processing: return "processing";
    case SpoolStatus::Job::Stopped: return "stopped";
    case SpoolStatus::Job::Cancelled: return "cancelled";
    case SpoolStatus::Job::Aborted: return "aborted";
    case SpoolStatus::Job::Completed: return "completed";
  }
  return "unknown";
}

// The job's state with what the spooler adds to it.
std::string JobWords(const SpoolStatus& status) {
  std::string text = std::string("job ") + JobStateName(status.job);
  if (!status.jobReasons.empty()) text += " (" + Joined(status.jobReasons) + ")";
  if (!status.jobMessage.empty()) text += ": " + status.jobMessage;
  return text;
}

std::string QueueWords(const SpoolStatus& status) {
  std::string text = "queue state unknown";
  if (status.queue == SpoolStatus::Queue::Stopped) text = "queue stopped";
  if (status.queue == SpoolStatus::Queue::Processing) text = "queue printing";
  if (status.queue == SpoolStatus::Queue::Idle) text = "queue idle";
  if (!status.queueReasons.empty()) text += " (" + Joined(status.queueReasons) + ")";
  if (!status.queueMessage.empty()) text += ": " + status.queueMessage;
  return text;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A reason of the queue that means its printer cannot be reached or reports
// a fault, rather than that it is busy.
bool IsTrouble(std::string_view reason) {
  static constexpr std::string_view kTrouble[] = {"offline-report", "connecting-to-device", "timed-out"};
  for (const std::string_view base : kTrouble) {
    if (reason == base || (reason.starts_with(base) && reason.size() > base.size() && reason[base.size()] == '-')) {
      return true;
    }
  }
  return EndsWith(reason, "-error");
}

bool HasErrorReason(const std::vector<std::string>& reasons) {
  return std::any_of(reasons.begin(), reasons.end(), [](const std::string& reason) {
    return reason.find("error") != std::string::npos || reason.find("aborted") != std::string::npos;
  });
}

}  // namespace

SpoolJobWatch::SpoolJobWatch(uint64_t jobBytes) {
  const uint64_t mebibytes = (jobBytes + (1u << 20) - 1) >> 20;
  processingLimitMs_ = static_cast<uint32_t>(
      std::min<uint64_t>(kFollowLimitMs, kProcessingBaseMs + mebibytes * kProcessingMsPerMiB));
}

SpoolJobWatch::Verdict SpoolJobWatch::Fail(std::string reason) {
  reason_ = std::move(reason);
  return Verdict::Failed;
}

SpoolJobWatch::Verdict SpoolJobWatch::Judge(const SpoolStatus& status, uint32_t elapsedMs) {
  switch (status.job) {
    // A spooler that cannot follow its jobs promises no more than that it
    // took every byte.
    case SpoolStatus::Job::None: return Verdict::Delivered;
    case SpoolStatus::Job::Completed:
      // A printer's side that refused the document still lets the job end
      // as completed; what it last said stays with the job.
      if (HasErrorReason(status.jobReasons) || !status.jobMessage.empty()) {
        return Fail("completed with errors: " + JobWords(status));
      }
      return Verdict::Delivered;
    case SpoolStatus::Job::Held:
    case SpoolStatus::Job::Stopped:
    case SpoolStatus::Job::Cancelled:
    case SpoolStatus::Job::Aborted: return Fail(JobWords(status));
    case SpoolStatus::Job::Pending:
    case SpoolStatus::Job::Processing: break;
  }
  if (status.queue == SpoolStatus::Queue::Stopped) return Fail(QueueWords(status) + "; " + JobWords(status));

  const bool trouble = std::any_of(status.queueReasons.begin(), status.queueReasons.end(),
                                   [](const std::string& reason) { return IsTrouble(reason); });
  if (!trouble) {
    troubleSince_.reset();
  } else if (!troubleSince_) {
    troubleSince_ = elapsedMs;
  }
  const bool idlePending = status.job == SpoolStatus::Job::Pending && status.queue == SpoolStatus::Queue::Idle;
  if (!idlePending) {
    idlePendingSince_.reset();
  } else if (!idlePendingSince_) {
    idlePendingSince_ = elapsedMs;
  }
  if (status.job == SpoolStatus::Job::Processing && !processingSince_) processingSince_ = elapsedMs;

  if (troubleSince_ && elapsedMs - *troubleSince_ >= kTroubleLimitMs) {
    return Fail("the printer kept failing for " + std::to_string(kTroubleLimitMs / 1000) + " s: " +
                QueueWords(status) + "; " + JobWords(status));
  }
  if (idlePendingSince_ && elapsedMs - *idlePendingSince_ >= kIdlePendingLimitMs) {
    return Fail("the queue did not start the job within " + std::to_string(kIdlePendingLimitMs / 1000) + " s: " +
                QueueWords(status) + "; " + JobWords(status));
  }
  if (processingSince_ && elapsedMs - *processingSince_ >= processingLimitMs_) {
    return Fail("the job did not finish printing within " + std::to_string(processingLimitMs_ / 1000) + " s: " +
                QueueWords(status) + "; " + JobWords(status));
  }
  if (elapsedMs >= kFollowLimitMs) {
    return Fail("the job did not end within " + std::to_string(kFollowLimitMs / 60000) + " minutes: " +
                QueueWords(status) + "; " + JobWords(status));
  }
  return Verdict::Waiting;
}

uint32_t SpoolJobWatch::PollIntervalMs(uint32_t elapsedMs) {
  if (elapsedMs < kFastPhaseMs) return kFastPollMs;
  if (elapsedMs < kMediumPhaseMs) return kMediumPollMs;
  return kSlowPollMs;
}

std::string SpoolJobWatch::Describe(const SpoolStatus& status) {
  return status.job == SpoolStatus::Job::None ? QueueWords(status) : QueueWords(status) + "; " + JobWords(status);
}

std::optional<std::string> SpoolJobWatch::QueueRefusal(const SpoolStatus& status) {
  if (status.queue != SpoolStatus::Queue::Stopped) return std::nullopt;
  return QueueWords(status);
}
