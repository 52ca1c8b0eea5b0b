#pragma once
// The fake platform whose print spooler has a list of queues: the spooler's
// printer keys come from them, everything else from the registry store.
#include "FakePlatform.h"
#include "platform/spooler/FixedPrintQueues.h"
#include "platform/spooler/SpoolerKeysRegistry.h"

struct QueuesFakePlatform : FakePlatform {
  QueuesFakePlatform() { services.registry = &spoolerKeys; }
  platform::FixedPrintQueues queues;
  // No USB printer is attached.
  platform::SpoolerKeysRegistry spoolerKeys{registry, queues,
                                            platform::UsbPrinterDirectory(::testing::TempDir() + "no-usb-printers")};
};
