#pragma once
// Judges how a job handed to the spooler goes on, from the spooler's own
// word on the job and its queue, read again and again after the hand-over:
// the job counts as delivered when the spooler says the printer took it,
// and as failed as soon as it says it never will, or when it stays stuck
// longer than the limits below.
//
//   a queue that is stopped (paused, or stopped by a failing backend)    failed at once
//   a job held, stopped, aborted or cancelled                            failed at once
//   a job completed with a reason of error, or with a last message from
//     the printer's side (a refused document, a backend error)           failed at once
//   a job that waits behind other jobs of a queue that is printing       waiting (up to kFollowLimitMs)
//   a queue that shows a problem (a reason "*-error", "offline-report",
//     "connecting-to-device", "timed-out" ...) while the job is not done  failed after kTroubleLimitMs
//   a job that waits while its queue prints nothing                      failed after kIdlePendingLimitMs
//   a job whose printing does not end (a printer that cannot be found)   failed after kProcessingBaseMs
//                                                                        + kProcessingMsPerMiB a MiB
#include <cstdint>
#include <optional>
#include <string>

#include "platform/spooler/Spooler.h"

class SpoolJobWatch {
 public:
  // The whole follow of one job, the wait behind other jobs included.
  static constexpr uint32_t kFollowLimitMs = 30 * 60 * 1000;
  static constexpr uint32_t kTroubleLimitMs = 60 * 1000;
  static constexpr uint32_t kIdlePendingLimitMs = 60 * 1000;
  // The printing itself, from its start: at least about 1 MiB a second
  // through the printer's port.
  static constexpr uint32_t kProcessingBaseMs = 60 * 1000;
  static constexpr uint32_t kProcessingMsPerMiB = 1000;

  enum class Verdict { Waiting, Delivered, Failed };

  explicit SpoolJobWatch(uint64_t jobBytes);

  // The verdict on a reading taken `elapsedMs` after the hand-over; after
  // Failed, Reason() says why in the spooler's words.
  Verdict Judge(const platform::SpoolStatus& status, uint32_t elapsedMs);
  const std::string& Reason() const { return reason_; }

  // How long to wait before the next reading: the first readings come
  // quickly (a job of a ready printer ends soon after its last byte), later
  // ones less often.
  static uint32_t PollIntervalMs(uint32_t elapsedMs);

  // The spooler's word on the job and its queue, for the log.
  static std::string Describe(const platform::SpoolStatus& status);

  // Why the queue cannot take a job now (stopped), before anything is sent;
  // nothing when it can.
  static std::optional<std::string> QueueRefusal(const platform::SpoolStatus& status);

 private:
  Verdict Fail(std::string reason);

  uint32_t processingLimitMs_;
  std::optional<uint32_t> troubleSince_;
  std::optional<uint32_t> idlePendingSince_;
  std::optional<uint32_t> processingSince_;
  std::string reason_;
};
