/*
 * Takes one raw job from a socket into a spool entry and carries it on to its log line and, when
 * it installs something, to the lifecycle. Receive reads until ReadSome reports something other
 * than data, and drops the entry after a stop, a failed write or an empty job. Finish reads the
 * entry back, classifies and commits it, and only then tells the printer and the lifecycle. An
 * entry ends in either Discard or Commit and must not be touched after that.
 */
#include "tools/printer-sim/JobReceiver.h"

#include <sys/socket.h>

#include <array>
#include <chrono>

#include "tools/printer-sim/EventLog.h"
#include "tools/printer-sim/JobClassifier.h"
#include "tools/printer-sim/SocketIo.h"

namespace printer_sim {
namespace {

// A sender that stays silent this long has finished its job.
constexpr std::chrono::seconds kJobIdleLimit(90);
constexpr std::size_t kReceiveChunk = 64 * 1024;
// With the raw-close fault the port closes a job's connection here.
constexpr std::size_t kRawCloseBytes = 1024 * 1024;

}  // namespace

void JobReceiver::Receive(int connection, std::string_view alreadyRead, const StopSignal& stop,
                          std::string_view channel) {
  std::string error;
  std::unique_ptr<JobSpool::Entry> entry = spool_.Begin(error);
  // Without an entry the job is still read to its end, but nothing is kept or classified.
  if (!entry) {
    LogEvent("{}: job not kept: {}", channel, error);
  }
  // Goes false at the first failed write and stays false: later chunks are still read and counted,
  // and the job is dropped after the loop.
  bool writable = entry && entry->Append(alreadyRead);
  // Read once per job, so a fault switched on during a job takes effect with the next one.
  const bool closesEarly = printer_.Faults().Has(PrinterFault::kRawClose);
  std::size_t received = alreadyRead.size();
  std::array<char, kReceiveChunk> buffer{};
  ReadOutcome outcome{ReadStatus::kData};
  while (outcome.status == ReadStatus::kData) {
    // The bytes in alreadyRead count too. As the test comes before the read, the last chunk can
    // carry the total past 1048576.
    if (closesEarly && received >= kRawCloseBytes) {
      ::shutdown(connection, SHUT_RDWR);
      LogEvent("{}: connection closed after {} bytes (raw-close), job dropped", channel, received);
      if (entry) spool_.Discard(std::move(entry));
      return;
    }
    outcome = ReadSome(connection, buffer, stop, kJobIdleLimit);
    if (outcome.status == ReadStatus::kData) {
      received += outcome.size;
      if (writable) writable = entry->Append({buffer.data(), outcome.size});
    }
  }
  ::shutdown(connection, SHUT_RDWR);
  if (!entry) {
    return;
  }
  if (outcome.status == ReadStatus::kStopped || !writable) {
    LogEvent("{}: {} dropped ({})", channel, entry->Name(), writable ? "printer shutting down" : "spool write failed");
    spool_.Discard(std::move(entry));
    return;
  }
  if (entry->Size() == 0) {
    LogEvent("{}: connection closed without data", channel);
    spool_.Discard(std::move(entry));
    return;
  }
  Finish(std::move(entry), channel);
}

void JobReceiver::Finish(std::unique_ptr<JobSpool::Entry> entry, std::string_view channel) {
  std::string error;
  const auto bytes = spool_.Contents(*entry, error);
  if (!bytes) {
    LogEvent("{}: {} dropped: {}", channel, entry->Name(), error);
    spool_.Discard(std::move(entry));
    return;
  }
  const JobVerdict verdict = ClassifyJob(*bytes, serviceModeValue_);
  const auto line = spool_.Commit(std::move(entry), JobKindName(verdict.kind), verdict.detail, error);
  // Commit has taken the entry, so there is nothing left to discard. A job that could not be
  // recorded installs nothing either.
  if (!line) {
    LogEvent("{}: job not recorded: {}", channel, error);
    return;
  }
  printer_.RecordJob(*line);
  LogEvent("{}: {}", channel, *line);
  if (verdict.Installs()) {
    lifecycle_.Install({verdict.datecode, verdict.languages});
  }
}

}  // namespace printer_sim
