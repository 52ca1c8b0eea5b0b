// Everything the printer is given as data goes through the spooler as one
// RAW job: a file beside the program, or bytes held in memory.
#include <cerrno>
#include <limits>
#include <new>

#include "app/CDownloaderApp.h"
#include "delivery/StableFileRead.h"
#include "platform/spooler/Spooler.h"
#include "platform/system/FilePath.h"
#include "platform/system/InputFile.h"
#include "platform/system/PathSeparators.h"
#include "platform/system/SystemServices.h"
#include "platform/text/TextConversion.h"

namespace {

constexpr std::size_t kMaxPathChars = 260;

}  // namespace

bool CDownloaderApp::SendPrintJob(const std::string& printerName, const std::string& fileName, eIoType ioType,
                                  const std::string& documentName, EmptyFile empty, uint64_t* sentBytes) {
  log_->Write("Downloader - SendPrintJob - File name [%s] Printer name [%s]", fileName, printerName);
  log_->Write("Downloader - SendPrintJob - eIoType [%i] Document Name [%s]", static_cast<int>(ioType), documentName);
  const std::string fullPath = GetFullFilePath(fileName);
  log_->Write("Downloader - SendPrintJob - Using file (full path) [%s]", fullPath);
  if (ioType == IO_FILE) {
    log_->Write("Downloader - SendPrintJob - eIoType File. Return");
    return true;
  }
  uint32_t size = 0;
  ByteStream block;
  if (!ReadFileWithAlloc(fullPath, &size, &block)) {
    log_->Write("Downloader - SendPrintJob - Failed to find or read file [%s], exiting.", fullPath);
    return false;
  }
  if (size == 0 && empty == EmptyFile::Refuse) {
    log_->Write("Downloader - SendPrintJob - File [%s] is empty: nothing to send to the printer, exiting.", fullPath);
    return false;
  }
  log_->Write("Downloader - SendPrintJob - Live, download of binary (RFU) starts");
  if (!RawDataToPrinter(printerName, block.data(), size, documentName)) {
    log_->Write("Downloader Failed to send data to printer, returning silently, possible vegetablization (way bad)");
    return false;
  }
  log_->Write("Downloader - SendPrintJob - Live, back from download of binary (RFU), apparently successful");
  if (sentBytes != nullptr) *sentBytes = size;
  return true;
}

bool CDownloaderApp::RawDataToPrinter(const std::string& printerName, const uint8_t* data, uint32_t length,
                                      const std::string& documentName) {
  log_->Write("Downloader: RawDataToPrinter()");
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
  // What has been taken from the spooler so far; a failed step gives it back
  // in reverse order.
  enum Taken { kPrinter, kDocument, kPage };
  const auto fail = [&](const char* step, Taken taken) {
    log_->Write("Downloader - RawDataToPrinter: %s() failed", std::string(step));
    spoolerProblem();
    if (taken >= kPage) spooler.EndPage(printer);
    if (taken >= kDocument) spooler.EndDoc(printer);
    spooler.ClosePrinter(printer);
    return false;
  };
  if (!spooler.StartDoc(printer, documentName)) return fail("StartDocPrinter", kPrinter);
  if (!spooler.StartPage(printer)) return fail("StartPagePrinter", kDocument);
  std::size_t written = 0;
  if (!spooler.Write(printer, data, length, written)) return fail("WritePrinter", kPage);
  if (!spooler.EndPage(printer)) return fail("EndPagePrinter", kDocument);
  if (!spooler.EndDoc(printer)) return fail("EndDocPrinter", kPrinter);
  spooler.ClosePrinter(printer);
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

bool CDownloaderApp::ReadFileWithAlloc(const std::string& fileName, uint32_t* size, ByteStream* block) {
  log_->Write("Downloader: ReadFileWithAlloc()");
  if (size == nullptr || block == nullptr) return false;
  // Opened without waiting: a FIFO or a device at the name is refused at once.
  platform::InputFile file(platform::FilePath(fileName));
  if (!file.IsRegular()) {
    log_->Write("Downloader - ReadFileWithAlloc: CreateFile() (open existing) failed");
    if (file.Kind() != platform::InputFileKind::Missing) {
      log_->Write("Downloader - ReadFileWithAlloc: [%s] %s", fileName, platform::DescribeInputFile(file));
    }
    return false;
  }
  // One job carries at most 4 GiB - 2 bytes: the length is a 32-bit count
  // and its largest value means failure.
  if (file.Size() >= std::numeric_limits<uint32_t>::max()) {
    log_->Write("Downloader - ReadFileWithAlloc: file of %lu bytes is too large to send",
                static_cast<unsigned long>(file.Size()));
    return false;
  }
  *size = static_cast<uint32_t>(file.Size());
  block->clear();
  uint32_t unused = 0;
  StableRead result = StableRead::ReadFailed;
  try {
    result = AppendStableFile(file, *size, *block, unused);
  } catch (const std::bad_alloc&) {
    log_->Write("Downloader - ReadFileWithAlloc: Failed to allocate file memory");
    return false;
  }
  switch (result) {
    case StableRead::Whole:
      return true;
    // What was read would be a part of the file only (an installer still
    // copying it): never sent.
    case StableRead::Grew:
      log_->Write("Downloader - ReadFileWithAlloc: file %s grew while it was read, not sent", fileName);
      return false;
    case StableRead::Changed:
      log_->Write("Downloader - ReadFileWithAlloc: file %s changed while it was read, not sent", fileName);
      return false;
    case StableRead::Shrank:
    case StableRead::ReadFailed:
      break;
  }
  // Never zeros in place of missing bytes.
  log_->Write("Downloader - ReadFileWithAlloc: ReadFile() failed");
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
