#include "platform/win32/Win32LocalPrinters.h"

#include <windows.h>
// After windows.h, which it needs.
#include <winspool.h>

#include <vector>

#include "platform/win32/WideText.h"

namespace platform {

bool LocalPrinterNames(std::vector<std::string>& names, unsigned long& error) {
  error = ERROR_SUCCESS;
  std::vector<BYTE> buffer;
  DWORD needed = 0;
  DWORD count = 0;
  // The list may grow between asking for its size and fetching it.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.empty() ? nullptr : buffer.data(),
                        static_cast<DWORD>(buffer.size()), &needed, &count)) {
      std::vector<std::string> found;
      const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
      for (DWORD i = 0; i < count; ++i) {
        // A connection to another computer's printer names its server.
        if (printers[i].pPrinterName == nullptr || printers[i].pServerName != nullptr) continue;
        if ((printers[i].Attributes & PRINTER_ATTRIBUTE_NETWORK) != 0) continue;
        found.push_back(FromWide(printers[i].pPrinterName));
      }
      names = std::move(found);
      return true;
    }
    error = ::GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER) return false;
    buffer.assign(needed, 0);
  }
  return false;
}

}  // namespace platform
