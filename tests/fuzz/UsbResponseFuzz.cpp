// A printer's answer on the USB bulk channel, as the channel library hands it
// over: chunk sizes announced by BytesAvailable (some past the packet limit),
// chunks that ReadBulk delivers shorter or longer than announced, zero bytes
// inside them, opens that fail first. The answer goes through the poll-and-read loop
// and the trimming of its HTTP header and footer, for a GET and for a PUT
// (where the answer follows the document that was sent).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/CDownloaderApp.h"
#include "device/CDeviceInfo.h"
#include "tests/support/platform/FakePlatform.h"
#include "tests/support/platform/usb/ScriptedUsbChannel.h"

namespace {

// The program, started once on the doubles; its log is emptied after each
// input so that the run's memory stays flat.
struct Program {
  FakePlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
  Program() { app.InitInstance(); }
  void ForgetLog() {
    fake.system.files->clear();
    fake.system.debugLines.clear();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool put = input.ConsumeBool();
  ScriptedUsbChannel script;
  script.failedOpens = input.ConsumeIntegralInRange(0, 2);
  while (input.remaining_bytes() > 0) {
    // Announced sizes run a little past the 2048-byte packet limit.
    script.announced.push_back(input.ConsumeIntegralInRange<std::uint32_t>(0, 2100));
    script.chunks.push_back(input.ConsumeRandomLengthString(2100));
  }
  static Program program;
  script.Provide(program.fake.libraries);
  CDeviceInfo device(program.app);
  std::string document = put ? "<settings/>" : "";
  const bool done = put ? device.Set_Device_Info(IO_USB, "USB001", "/DevMgmt/ProductConfigDyn.xml", document)
                        : device.Get_Device_Info(IO_USB, "USB001", "/DevMgmt/ProductConfigDyn.xml", document);
  // Whatever arrives, the channel is closed once it was opened, and an answer
  // kept is never larger than what the channel may deliver.
  if (script.openedPorts.size() > static_cast<std::size_t>(script.failedOpens) && script.closes != 1) std::abort();
  if (done && document.size() > CDeviceInfo::kMaxResponseBytes + 64) std::abort();
  program.ForgetLog();
  return 0;
}
