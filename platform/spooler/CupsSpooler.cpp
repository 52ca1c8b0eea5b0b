/*
 * Keeps the open printers in a map from handle to CupsDestination and turns the spooler's steps on
 * a handle into calls on that object. A handle comes from OpenPrinter and stays valid until
 * ClosePrinter erases its entry. The steps run inside Guarded, so an exception becomes a recorded
 * failure instead of leaving the call. Failures end in Fail, which stores the code and text that
 * LastErrorCode and LastErrorText return; a later success does not clear them.
 */
#include "platform/spooler/CupsSpooler.h"

#include <exception>

#include "platform/spooler/CupsDestination.h"
#include "platform/spooler/CupsHandles.h"

namespace platform {

using cups::CupsDestination;
using cups::Failure;

// The handlers call only Fail, which is noexcept itself, so nothing can escape and end the program
// here. Running out of memory in OpenPrinter, for instance, gives the caller handle 0 and the text
// of the exception.
template <typename Result, typename Body>
Result CupsSpooler::Guarded(Result onException, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    Fail(IPP_STATUS_ERROR_INTERNAL, e.what());
  } catch (...) {
    Fail(IPP_STATUS_ERROR_INTERNAL, "Unexpected failure");
  }
  return onException;
}

CupsSpooler::CupsSpooler() = default;

// Defined here because the map's unique_ptrs need the complete CupsDestination to delete it, and
// the header only declares that type.
CupsSpooler::~CupsSpooler() = default;

bool CupsSpooler::EnumeratePrinters(std::vector<std::string>& names) {
  return Guarded(false, [&] {
    Failure failure;
    cups::HttpConnection http = cups::ConnectToScheduler(cupsServer(), failure);
    cups::DestList dests;
    if (!http || !cups::FetchDestinations(http.get(), dests, failure)) return Fail(failure);
    // Collected apart and moved over at the end, so a failure or exception leaves the caller's
    // list as it was. Classes stay in this list, unlike in CupsPrintQueues::ListLocalQueues.
    std::vector<std::string> found;
    for (const cups_dest_t& dest : dests) {
      // Printers of the local scheduler only: one it knows from another
      // host's scheduler is another machine's printer.
      if (cups::IsPrinter(dest) && !cups::IsRemote(dest)) found.emplace_back(dest.name);
    }
    names = std::move(found);
    return true;
  });
}

SpoolHandle CupsSpooler::OpenPrinter(const std::string& name) {
  return Guarded(SpoolHandle{0}, [&] {
    Failure failure;
    std::unique_ptr<CupsDestination> destination = CupsDestination::Open(name, failure);
    if (!destination) {
      Fail(failure);
      return SpoolHandle{0};
    }
    // Numbers count up from 1 and are not given out again, so a handle kept after ClosePrinter
    // finds nothing rather than another printer, and 0 stays free to mean none.
    const SpoolHandle handle = nextHandle_++;
    printers_.emplace(handle, std::move(destination));
    return handle;
  });
}

bool CupsSpooler::StartDoc(SpoolHandle printer, const std::string& documentName) {
  return Guarded(false, [&] {
    CupsDestination* destination = Find(printer);
    Failure failure;
    // Find has already recorded an unknown handle, so only a failure of the destination goes
    // through Fail, whose false becomes the result. The other steps use the same pattern.
    return destination && (destination->StartJob(documentName, failure) || Fail(failure));
  });
}

bool CupsSpooler::StartPage(SpoolHandle printer) {
  // Pages leave no trace in this class: the call only checks that a job is in progress.
  return Guarded(false, [&] { return FindWithJob(printer) != nullptr; });
}

bool CupsSpooler::Write(SpoolHandle printer, const uint8_t* data, std::size_t length, std::size_t& written) {
  // Set before the lookup, so an unknown handle reports no bytes accepted.
  written = 0;
  return Guarded(false, [&] {
    CupsDestination* destination = Find(printer);
    Failure failure;
    return destination && (destination->Write(data, length, written, failure) || Fail(failure));
  });
}

bool CupsSpooler::EndPage(SpoolHandle printer) {
  return Guarded(false, [&] { return FindWithJob(printer) != nullptr; });
}

bool CupsSpooler::EndDoc(SpoolHandle printer) {
  return Guarded(false, [&] {
    CupsDestination* destination = Find(printer);
    Failure failure;
    return destination && (destination->FinishJob(failure) || Fail(failure));
  });
}

bool CupsSpooler::ClosePrinter(SpoolHandle printer) {
  return Guarded(false, [&] {
    CupsDestination* destination = Find(printer);
    if (!destination) return false;
    Failure failure;
    // The result is not used here: the verdict comes from CancelFailure, which must be read before
    // the erase below destroys the destination.
    destination->CancelJob(failure);
    // Every job given up on this printer must be gone from the queue.
    const std::string cancelFailure = destination->CancelFailure();
    printers_.erase(printer);
    return cancelFailure.empty() || Fail(IPP_STATUS_ERROR_NOT_POSSIBLE, cancelFailure);
  });
}

bool CupsSpooler::QueryStatus(SpoolHandle printer, SpoolStatus& status) {
  return Guarded(false, [&] {
    CupsDestination* destination = Find(printer);
    Failure failure;
    return destination && (destination->QueryStatus(status, failure) || Fail(failure));
  });
}

bool CupsSpooler::CancelHandedOverJob(SpoolHandle printer) {
  return Guarded(false, [&] {
    CupsDestination* destination = Find(printer);
    Failure failure;
    return destination && (destination->CancelHandedOverJob(failure) || Fail(failure));
  });
}

int CupsSpooler::LastErrorCode() const { return lastErrorCode_; }

std::string CupsSpooler::LastErrorText() const { return lastErrorText_; }

// The pointer still belongs to the map and dangles once ClosePrinter erases the entry.
CupsDestination* CupsSpooler::Find(SpoolHandle printer) {
  const auto it = printers_.find(printer);
  if (it == printers_.end()) {
    Fail(Failure{IPP_STATUS_ERROR_NOT_FOUND, "No printer is open under this handle"});
    return nullptr;
  }
  return it->second.get();
}

CupsDestination* CupsSpooler::FindWithJob(SpoolHandle printer) {
  CupsDestination* destination = Find(printer);
  Failure failure;
  // Both ways to a null result have recorded their failure, so callers need only test the pointer.
  if (destination && !destination->RequireJob(failure)) {
    Fail(failure);
    return nullptr;
  }
  return destination;
}

bool CupsSpooler::Fail(const Failure& failure) noexcept { return Fail(failure.code, failure.text); }

bool CupsSpooler::Fail(int code, std::string_view text) noexcept {
  // The code is stored first because copying the text can run out of memory. The text is then
  // emptied, so the new code never stands beside an older message.
  lastErrorCode_ = code;
  try {
    lastErrorText_ = text;
  } catch (...) {
    lastErrorText_.clear();
  }
  return false;
}

}  // namespace platform
