#pragma once
// The fake platform whose print spooler has a list of queues: the spooler's
// printer keys come from them (on Windows they are written into the store,
// where the system's spooler keeps them), everything else from the registry
// store.
#include "tests/support/platform/FakePlatform.h"

#if defined(_WIN32)
#include "tests/support/platform/spooler/SpoolerKeysInStore.h"

struct QueuesFakePlatform : FakePlatform {
  SpoolerKeysInStore queues{registry};
};
#else
#include "platform/spooler/SpoolerKeysRegistry.h"
#include "tests/support/platform/spooler/FixedPrintQueues.h"

struct QueuesFakePlatform : FakePlatform {
  QueuesFakePlatform() { services.registry = &spoolerKeys; }
  platform::FixedPrintQueues queues;
  // No USB printer is attached.
  platform::SpoolerKeysRegistry spoolerKeys{registry, queues,
                                            platform::UsbPrinterDirectory(::testing::TempDir() + "no-usb-printers")};
};
#endif
