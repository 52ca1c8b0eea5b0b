#include "platform/win32/Win32Spooler.h"

#include <windows.h>
// After windows.h, which it needs.
#include <winspool.h>
// The interface's operations carry the names of the system's calls, which the
// system's headers turn into macros.
#undef OpenPrinter
#undef StartDoc

#include <algorithm>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32LocalPrinters.h"

namespace platform {
namespace {

// The most one WritePrinter call is asked to take.
constexpr std::size_t kWriteChunkBytes = 1u << 20;

}  // namespace

// The leading :: selects the system's call; without it the name would find the spooler's own
// ClosePrinter.
void Win32Spooler::PrinterClose::operator()(void* handle) const { ::ClosePrinter(handle); }

Win32Spooler::Win32Spooler() = default;

Win32Spooler::~Win32Spooler() {
  for (auto& [handle, printer] : printers_) {
    // AbortPrinter needs an open handle, so jobs are cancelled here, before the destruction of
    // printers_ closes the handles.
    if (printer.job != 0) Cancel(printer);
  }
}

bool Win32Spooler::EnumeratePrinters(std::vector<std::string>& names) {
  unsigned long error = 0;
  if (LocalPrinterNames(names, error)) return true;
  return Fail(error, SystemErrorText(error));
}

SpoolHandle Win32Spooler::OpenPrinter(const std::string& name) {
  // An empty name would open the local print server itself.
  if (name.empty()) {
    Fail(ERROR_INVALID_PRINTER_NAME, SystemErrorText(ERROR_INVALID_PRINTER_NAME));
    return 0;
  }
  std::wstring wideName = ToWide(name);
  HANDLE handle = nullptr;
  if (!::OpenPrinterW(wideName.data(), &handle, nullptr) || handle == nullptr) {
    FailWithLastError();
    return 0;
  }
  // Numbers count up from 1, so a closed printer's number does not reach one opened later, and 0
  // stays free to mean failure.
  const SpoolHandle spoolHandle = nextHandle_++;
  printers_[spoolHandle].handle.reset(handle);
  return spoolHandle;
}

bool Win32Spooler::StartDoc(SpoolHandle printer, const std::string& documentName) {
  OpenPrinterState* state = Find(printer);
  if (!state) return false;
  if (state->job != 0) return Fail(ERROR_INVALID_PARAMETER, "A document is already open on this printer");
  std::wstring name = ToWide(documentName);
  // RAW passes the bytes on without rendering. The array is writable because the structure takes
  // non-const pointers; the null between name and type means no output file.
  wchar_t dataType[] = L"RAW";
  DOC_INFO_1W info = {name.data(), nullptr, dataType};
  const DWORD job = ::StartDocPrinterW(state->handle.get(), 1, reinterpret_cast<BYTE*>(&info));
  if (job == 0) return FailWithLastError();
  state->job = job;
  // Both values are reset for each document, since EndDoc decides by them whether the job is
  // printed or cancelled.
  state->writeFailed = false;
  state->bytesWritten = 0;
  return true;
}

bool Win32Spooler::StartPage(SpoolHandle printer) {
  OpenPrinterState* state = FindWithJob(printer);
  if (!state) return false;
  if (!::StartPagePrinter(state->handle.get())) return FailWithLastError();
  return true;
}

bool Win32Spooler::Write(SpoolHandle printer, const uint8_t* data, std::size_t length, std::size_t& written) {
  written = 0;
  OpenPrinterState* state = FindWithJob(printer);
  if (!state) return false;
  // A length of 2,621,440 goes out as two chunks of 1,048,576 and one of 524,288 if each is taken
  // whole; after a partial write the next call starts at the first byte not accepted. A length of
  // 0 succeeds without a call.
  while (written < length) {
    const DWORD chunk = static_cast<DWORD>(std::min(length - written, kWriteChunkBytes));
    DWORD accepted = 0;
    if (!::WritePrinter(state->handle.get(), const_cast<uint8_t*>(data + written), chunk, &accepted)) {
      // The mark stays for the rest of the document, so EndDoc cancels the job even if a later
      // Write succeeds. The caller still gets the count accepted so far in written.
      state->writeFailed = true;
      return FailWithLastError();
    }
    // A spooler that takes nothing would be asked for ever.
    if (accepted == 0) {
      state->writeFailed = true;
      return Fail(ERROR_WRITE_FAULT, "The spooler accepted no data");
    }
    // Capped at the chunk so that written cannot pass length; otherwise length - written would
    // wrap round to a huge value.
    written += std::min<std::size_t>(accepted, chunk);
    state->bytesWritten += std::min<std::size_t>(accepted, chunk);
  }
  return true;
}

bool Win32Spooler::EndPage(SpoolHandle printer) {
  OpenPrinterState* state = FindWithJob(printer);
  if (!state) return false;
  if (!::EndPagePrinter(state->handle.get())) return FailWithLastError();
  return true;
}

bool Win32Spooler::EndDoc(SpoolHandle printer) {
  OpenPrinterState* state = FindWithJob(printer);
  if (!state) return false;
  // A job whose data broke off is not printed in part, and a job without
  // data has nothing to print.
  if (state->writeFailed) {
    // Cancelled before Fail is called, so the error left for the caller is the broken write, even
    // if AbortPrinter fails as well.
    Cancel(*state);
    return Fail(ERROR_CANCELLED, "The job was cancelled because its data could not be written");
  }
  // An empty job counts as a success when the cancelling works.
  if (state->bytesWritten == 0) return Cancel(*state);
  // Cleared before the call, so even after a failed EndDocPrinter the job is not aborted later and
  // a new document can be started.
  state->job = 0;
  if (!::EndDocPrinter(state->handle.get())) return FailWithLastError();
  return true;
}

bool Win32Spooler::ClosePrinter(SpoolHandle printer) {
  OpenPrinterState* state = Find(printer);
  if (!state) return false;
  const bool cancelled = state->job == 0 || Cancel(*state);
  printers_.erase(printer);
  return cancelled;
}

bool Win32Spooler::QueryStatus(SpoolHandle printer, SpoolStatus& status) {
  if (!Find(printer)) return false;
  // The job is the spooler's once EndDocPrinter took it; what it does with
  // it is not followed here.
  status = SpoolStatus{};
  return true;
}

bool Win32Spooler::CancelHandedOverJob(SpoolHandle printer) { return Find(printer) != nullptr; }

int Win32Spooler::LastErrorCode() const { return lastErrorCode_; }

std::string Win32Spooler::LastErrorText() const { return lastErrorText_; }

// The pointer stays valid until this printer's entry is erased, because a map does not move its
// elements when others come or go.
Win32Spooler::OpenPrinterState* Win32Spooler::Find(SpoolHandle printer) {
  const auto it = printers_.find(printer);
  if (it == printers_.end()) {
    Fail(ERROR_INVALID_HANDLE, "No printer is open under this handle");
    return nullptr;
  }
  return &it->second;
}

Win32Spooler::OpenPrinterState* Win32Spooler::FindWithJob(SpoolHandle printer) {
  OpenPrinterState* state = Find(printer);
  if (state && state->job == 0) {
    Fail(ERROR_INVALID_PARAMETER, "No document is open on this printer");
    return nullptr;
  }
  return state;
}

bool Win32Spooler::Cancel(OpenPrinterState& printer) {
  // Cleared even if the abort fails, so ClosePrinter and the destructor do not try the same job
  // again.
  printer.job = 0;
  // Ends the document and deletes its spool file, so the spooler never hands
  // the job to the printer.
  if (!::AbortPrinter(printer.handle.get())) return FailWithLastError();
  return true;
}

bool Win32Spooler::FailWithLastError() {
  // Taken first, before the lookup of the text can change the last error.
  const DWORD code = ::GetLastError();
  return Fail(code, SystemErrorText(code));
}

// The constant false lets callers fail in one return statement. An empty text becomes, for code
// 1801, "Spooler error 1801".
bool Win32Spooler::Fail(unsigned long code, std::string text) {
  lastErrorCode_ = static_cast<int>(code);
  lastErrorText_ = text.empty() ? "Spooler error " + std::to_string(code) : std::move(text);
  return false;
}

}  // namespace platform
