// The channel library over the Linux USB printer class device: the port name
// ("USB001" or "/dev/usb/lp0", see UsbPrinterDevicePath.h) names the device
// file, opened for reading and writing without blocking and locked for this
// process alone.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "libraries/corvanepccompio/BulkChannelOpener.h"
#include "libraries/corvanepccompio/device/UsbPrinterDevicePath.h"

namespace platform::usb {

UniqueFd OpenBulkChannelDescriptor(const char* port) {
  if (port == nullptr) return {};
  const std::optional<std::string> device = UsbPrinterDeviceOfPort(port);
  if (!device) return {};
  UniqueFd fd(open(device->c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
  if (!fd) return {};
  struct stat status {};
  if (fstat(fd.Get(), &status) != 0 || !S_ISCHR(status.st_mode)) return {};
  // Another program (or another open in this one) that holds the printer
  // makes this open fail, as a busy printer does.
  if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return {};
  return fd;
}

}  // namespace platform::usb
