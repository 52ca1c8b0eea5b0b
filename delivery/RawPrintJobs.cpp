// Everything the printer is given as data goes through the spooler as one
// RAW job: a file beside the program, or bytes held in memory.
#include <cerrno>
#include <limits>
#include <new>
#include <optional>

#include "app/CDownloaderApp.h"
#include "delivery/SpoolJobWatch.h"
#include "delivery/StableFileRead.h"
#include "platform/loop/MessageLoop.h"
#include "platform/spooler/Spooler.h"
#include "platform/system/HeldTerminationSignals.h"
#include "platform/system/FilePath.h"
#include "platform/system/InputFile.h"
#include "platform/system/PathSeparators.h"
#include "platform/system/SystemServices.h"
#include "platform/text/TextConversion.h"

namespace {

constexpr std::size_t kMaxPathChars = 260;

}  // namespace

bool CDownloaderApp::SendPrintJob(const std::string& printerName, const std::string& fileName, eIoType ioType,
                                  const std::string& documentName, uint64_t* sentBytes) {
  log_->Write("Downloader - SendPrintJob - File name [%s] Printer name [%s]", fileName, printerName);
  log_->Write("Downloader - SendPrintJob - eIoType [%i] Document Name [%s]", static_cast<int>(ioType), documentName);
  const std::string fullPath = GetFullFilePath(fileName);
  log_->Write("Downloader - SendPrintJob - Using file (full path) [%s]", fullPath);
  if (ioType == IO_FILE) {
    log_->Write("Downloader - SendPrintJob - eIoType File. Return");
    return true;
  }
  std::optional<platform::InputFile> file = OpenFileToSend(fullPath);
  if (!file) {
    log_->Write("Downloader - SendPrintJob - Failed to find or read file [%s], exiting.", fullPath);
    return false;
  }
  if (file->Size() == 0) {
    log_->Write("Downloader - SendPrintJob - File [%s] is empty: nothing to send to the printer, exiting.", fullPath);
    return false;
  }
  log_->Write("Downloader - SendPrintJob - Live, download of binary (RFU) starts");
  // The file goes to the spooler piece by piece as it is read, never held
  // whole; whether it stayed as it was is known once the last piece is
  // written, and until the document is ended the job can still be dropped.
  const auto passFile = [&](platform::Spooler& spooler, platform::SpoolHandle printer, std::size_t& written) {
    bool writeFailed = false;
    const StableRead result = PassStableFile(*file, file->Size(), [&](const uint8_t* piece, std::size_t length) {
      std::size_t accepted = 0;
      writeFailed = !spooler.Write(printer, piece, length, accepted);
      written += accepted;
      return !writeFailed && accepted == length;
    });
    if (result == StableRead::Whole) return SpoolData::Sent;
    if (result == StableRead::Refused) return writeFailed ? SpoolData::WriteFailed : SpoolData::Short;
    LogUnsendable(result, fullPath);
    return SpoolData::Withdrawn;
  };
  if (!SpoolRawJob(printerName, documentName, static_cast<uint32_t>(file->Size()), passFile)) {
    log_->Write("Downloader Failed to send data to printer, returning silently, possible vegetablization (way bad)");
    return false;
  }
  log_->Write("Downloader - SendPrintJob - Live, back from download of binary (RFU), apparently successful");
  if (sentBytes != nullptr) *sentBytes = file->Size();
  return true;
}

bool CDownloaderApp::RawDataToPrinter(const std::string& printerName, const uint8_t* data, uint32_t length,
                                      const std::string& documentName) {
  log_->Write("Downloader: RawDataToPrinter()");
  // All the bytes in one call.
  return SpoolRawJob(printerName, documentName, length,
                     [&](platform::Spooler& spooler, platform::SpoolHandle printer, std::size_t& written) {
                       return spooler.Write(printer, data, length, written) ? SpoolData::Sent : SpoolData::WriteFailed;
                     });
}

bool CDownloaderApp::SpoolRawJob(const std::string& printerName, const std::string& documentName, uint32_t length,
                                 const SpoolDataWriter& writeData) {
  // A signal to end the program while the job is written gives the job up
  // (the spooler cancels it) and ends the program once everything taken
  // here is given back; the line below is the last one of the log.
  platform::HeldTerminationSignals heldSignals;
  struct EndNote {
    CDebug& log;
    ~EndNote() {
      if (platform::HeldTerminationSignals::Noted() != 0) {
        log.Write("Downloader - RawDataToPrinter: %s received, the program ends",
                  platform::HeldTerminationSignals::NotedName());
      }
    }
  } endNote{*log_};

  platform::Spooler& spooler = *platform_.spooler;
  const auto spoolerProblem = [&] {
    log_->Write("Downloader - RawDataToPrinter: spooler says %d (%s)", spooler.LastErrorCode(),
                spooler.LastErrorText());
  };
  const platform::SpoolHandle printer = spooler.OpenPrinter(printerName);
  if (printer == 0) {
    log_->Write("Downloader - RawDataToPrinter: OpenPrinter() failed");
    spoolerProblem();
    return false;
  }
  // Gives the printer back; a job given up that the spooler could not
  // cancel is named in the log.
  const auto closePrinter = [&] {
    if (!spooler.ClosePrinter(printer)) {
      log_->Write("Downloader - RawDataToPrinter: ClosePrinter() failed");
      spoolerProblem();
    }
  };
  // What has been taken from the spooler so far; a failed step gives it back
  // in reverse order.
  enum Taken { kPrinter, kDocument, kPage };
  const auto fail = [&](const char* step, Taken taken) {
    log_->Write("Downloader - RawDataToPrinter: %s() failed", std::string(step));
    spoolerProblem();
    if (taken >= kPage) spooler.EndPage(printer);
    if (taken >= kDocument) spooler.EndDoc(printer);
    closePrinter();
    return false;
  };
  // A stopped queue would keep the job until someone resumes it, days later
  // perhaps: nothing is sent to it.
  platform::SpoolStatus queue;
  if (!spooler.QueryStatus(printer, queue)) return fail("StartDocPrinter", kPrinter);
  if (const std::optional<std::string> refusal = SpoolJobWatch::QueueRefusal(queue)) {
    log_->Write("Downloader - RawDataToPrinter: StartDocPrinter() failed");
    log_->Write("Downloader - RawDataToPrinter: the queue takes no job now [%s]", *refusal);
    closePrinter();
    return false;
  }
  if (!spooler.StartDoc(printer, documentName)) return fail("StartDocPrinter", kPrinter);
  if (!spooler.StartPage(printer)) return fail("StartPagePrinter", kDocument);
  std::size_t written = 0;
  switch (writeData(spooler, printer, written)) {
    case SpoolData::Sent:
      break;
    case SpoolData::WriteFailed:
      return fail("WritePrinter", kPage);
    case SpoolData::Short:
      log_->Write("Downloader - RawDataToPrinter: Count and Written mismatch");
      [[fallthrough]];
    case SpoolData::Withdrawn:
      // The document is never ended: released with it open, the job is
      // cancelled and the printer gets none of it.
      closePrinter();
      log_->Write("Downloader - RawDataToPrinter: the job was cancelled, the printer gets none of it");
      return false;
  }
  if (!spooler.EndPage(printer)) return fail("EndPagePrinter", kDocument);
  if (!spooler.EndDoc(printer)) return fail("EndDocPrinter", kPrinter);
  if (!FollowSpoolJob(printer, length)) {
    closePrinter();
    return false;
  }
  closePrinter();
  if (written != length) {
    log_->Write("Downloader - RawDataToPrinter: Count and Written mismatch");
    return false;
  }
  // The spooler cancels a job without data rather than keep it held.
  if (length == 0) {
    log_->Write("Downloader - RawDataToPrinter: no data, nothing sent to the printer; the empty job was cancelled");
  }
  return true;
}

bool CDownloaderApp::FollowSpoolJob(uint64_t printer, uint32_t length) {
  platform::Spooler& spooler = *platform_.spooler;
  platform::MessageLoop& loop = *platform_.loop;
  // The job is over for the printer once the spooler says so; until then
  // it is the hand-over's (EndDocPrinter's) to succeed or fail.
  const auto failed = [&](const std::string& reason, bool withSpoolerError) {
    log_->Write("Downloader - RawDataToPrinter: EndDocPrinter() failed");
    if (withSpoolerError) {
      log_->Write("Downloader - RawDataToPrinter: the spooler cannot say what became of the job: %d (%s)",
                  spooler.LastErrorCode(), spooler.LastErrorText());
    } else {
      log_->Write("Downloader - RawDataToPrinter: the printer did not take the job [%s]", reason);
    }
    // The job must never print later, when nobody expects it.
    if (!spooler.CancelHandedOverJob(printer)) {
      log_->Write("Downloader - RawDataToPrinter: the job could not be cancelled: %d (%s)", spooler.LastErrorCode(),
                  spooler.LastErrorText());
    }
    return false;
  };
  SpoolJobWatch watch(length);
  const uint32_t start = loop.TickCount();
  std::string said;
  for (;;) {
    if (platform::HeldTerminationSignals::Noted() != 0) {
      // Every byte is with the spooler: the job prints as it would have.
      log_->Write("Downloader - RawDataToPrinter: the job is with the spooler, no longer followed");
      return true;
    }
    platform::SpoolStatus status;
    if (!spooler.QueryStatus(printer, status)) return failed({}, true);
    const uint32_t elapsed = loop.TickCount() - start;
    const std::string words = SpoolJobWatch::Describe(status);
    const SpoolJobWatch::Verdict verdict = watch.Judge(status, elapsed);
    if (verdict == SpoolJobWatch::Verdict::Failed) return failed(watch.Reason(), false);
    if (status.job == platform::SpoolStatus::Job::None) return true;  // the spooler does not follow jobs
    if (words != said) {
      log_->Write("Downloader - RawDataToPrinter: spooler status after %u ms [%s]", elapsed, words);
      said = words;
    }
    if (verdict == SpoolJobWatch::Verdict::Delivered) return true;
    loop.Sleep(SpoolJobWatch::PollIntervalMs(elapsed));
  }
}

std::optional<platform::InputFile> CDownloaderApp::OpenFileToSend(const std::string& fileName) {
  log_->Write("Downloader: ReadFileWithAlloc()");
  // Opened without waiting: a FIFO or a device at the name is refused at once.
  platform::InputFile file(platform::FilePath(fileName));
  if (!file.IsRegular()) {
    log_->Write("Downloader - ReadFileWithAlloc: CreateFile() (open existing) failed");
    if (file.Kind() != platform::InputFileKind::Missing) {
      log_->Write("Downloader - ReadFileWithAlloc: [%s] %s", fileName, platform::DescribeInputFile(file));
    }
    return std::nullopt;
  }
  // One job carries at most 4 GiB - 2 bytes: the length is a 32-bit count
  // and its largest value means failure.
  if (file.Size() >= std::numeric_limits<uint32_t>::max()) {
    log_->Write("Downloader - ReadFileWithAlloc: file of %lu bytes is too large to send",
                static_cast<unsigned long>(file.Size()));
    return std::nullopt;
  }
  return file;
}

void CDownloaderApp::LogUnsendable(StableRead result, const std::string& fileName) {
  switch (result) {
    // What was read would be a part of the file only (an installer still
    // copying it): never sent.
    case StableRead::Grew:
      log_->Write("Downloader - ReadFileWithAlloc: file %s grew while it was read, not sent", fileName);
      return;
    case StableRead::Changed:
      log_->Write("Downloader - ReadFileWithAlloc: file %s changed while it was read, not sent", fileName);
      return;
    case StableRead::Whole:
    case StableRead::Shrank:
    case StableRead::ReadFailed:
    case StableRead::Refused:
      break;
  }
  // Never zeros in place of missing bytes.
  log_->Write("Downloader - ReadFileWithAlloc: ReadFile() failed");
}

bool CDownloaderApp::ReadFileWithAlloc(const std::string& fileName, uint32_t* size, ByteStream* block) {
  if (size == nullptr || block == nullptr) {
    log_->Write("Downloader: ReadFileWithAlloc()");
    return false;
  }
  std::optional<platform::InputFile> file = OpenFileToSend(fileName);
  if (!file) return false;
  *size = static_cast<uint32_t>(file->Size());
  block->clear();
  uint32_t unused = 0;
  StableRead result = StableRead::ReadFailed;
  try {
    result = AppendStableFile(*file, *size, *block, unused);
  } catch (const std::bad_alloc&) {
    log_->Write("Downloader - ReadFileWithAlloc: Failed to allocate file memory");
    return false;
  }
  if (result == StableRead::Whole) return true;
  LogUnsendable(result, fileName);
  return false;
}

std::string CDownloaderApp::GetFullFilePath(const std::string& fileName) {
  const std::string executable = platform_.system->ExecutablePath();
  if (executable.empty() || platform::Utf16Length(executable) >= kMaxPathChars) {
    log_->Write("Downloader - GetFullFilePath - GetModuleFileName failure.");
    return {};
  }
  const std::size_t slash = executable.find_last_of(platform::kPathSeparators);
  const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  if (baseStart >= executable.size()) {
    log_->Write("Downloader - GetFullFilePath - GetModuleBaseName failure.");
    return {};
  }
  // Only the executable's own name is replaced; folders that happen to hold
  // the same text stay as they are.
  return executable.substr(0, baseStart) + fileName;
}
