// The channel library over the USB printer's device interface: the port name
// ("USB001") picks the printer present whose port it is, and its device is
// opened for overlapped reading and writing, shared with no one.
#include <windows.h>

#include "libraries/corvanepccompio/BulkTransportOpener.h"
#include "libraries/corvanepccompio/win32/OverlappedFileTransport.h"
#include "libraries/corvanepccompio/win32/UsbPrinterInterfaces.h"

namespace platform::usb {

std::unique_ptr<BulkTransport> OpenBulkTransport(const char* port) {
  if (port == nullptr) return nullptr;
  const std::optional<std::wstring> device = UsbPrinterDevicePath(port);
  if (!device) return nullptr;
  // Another program (or another open in this one) that holds the printer
  // makes this open fail, as a busy printer does.
  return MakeOverlappedFileTransport(::CreateFileW(device->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                   OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
}

}  // namespace platform::usb
