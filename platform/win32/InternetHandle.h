#pragma once
// Owning handle for the handles of the Windows Internet client: a session, a
// connection or a request, closed with InternetCloseHandle.
#include <windows.h>
// After windows.h, which it needs.
#include <wininet.h>

#include <memory>
#include <string>
#include <type_traits>

namespace platform {

struct InternetHandleClose {
  void operator()(HINTERNET handle) const { ::InternetCloseHandle(handle); }
};

using InternetHandle = std::unique_ptr<std::remove_pointer_t<HINTERNET>, InternetHandleClose>;

// The client's message for one of its error codes (12001 to 12175) or for a
// system error code, on one line; empty when neither has one.
std::string InternetErrorText(unsigned long code);

}  // namespace platform
