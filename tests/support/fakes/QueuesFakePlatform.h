#pragma once
// The fake platform whose print spooler has a list of queues: the spooler's
// printer keys come from them (on Windows they are written into the store,
// where the system's spooler keeps them), everything else from the registry
// store.
#include "FakePlatform.h"

#if defined(_WIN32)
#include "SpoolerKeysInStore.h"

struct QueuesFakePlatform : FakePlatform {
  SpoolerKeysInStore queues{registry};
};
#else
#include "platform/spooler/FixedPrintQueues.h"
#include "platform/spooler/SpoolerKeysRegistry.h"

struct QueuesFakePlatform : FakePlatform {
  QueuesFakePlatform() { services.registry = &spoolerKeys; }
  platform::FixedPrintQueues queues;
  // No USB printer is attached.
  platform::SpoolerKeysRegistry spoolerKeys{registry, queues,
                                            platform::UsbPrinterDirectory(::testing::TempDir() + "no-usb-printers")};
};
#endif
