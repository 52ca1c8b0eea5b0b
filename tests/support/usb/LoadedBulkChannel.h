#pragma once
// One build of the USB channel library loaded as the program loads it, with
// its five entry points looked up by name; the channel is closed and the
// library unloaded at the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/library/LibraryLoader.h"
#include "platform/usb/BulkChannelApi.h"

namespace testpeer {

struct LoadedBulkChannel {
  LoadedBulkChannel(platform::LibraryLoader& loader, const std::string& name) {
    std::string errorText;
    library = loader.Load(name, errorText);
    if (!library) {
      ADD_FAILURE() << "cannot load " << name << ": " << errorText;
      return;
    }
    open = Lookup<OpenBulkFunction>("OpenBulk");
    write = Lookup<WriteBulkFunction>("WriteBulk");
    bytesAvailable = Lookup<BytesAvailableFunction>("BytesAvailable");
    read = Lookup<ReadBulkFunction>("ReadBulk");
    close = Lookup<CloseBulkFunction>("CloseBulk");
    EXPECT_TRUE(Ready());
  }
  LoadedBulkChannel(const LoadedBulkChannel&) = delete;
  LoadedBulkChannel& operator=(const LoadedBulkChannel&) = delete;
  ~LoadedBulkChannel() {
    if (close != nullptr) close();
  }

  bool Ready() const { return open && write && bytesAvailable && read && close; }

  bool Write(const std::string& request) {
    uint32_t count = static_cast<uint32_t>(request.size());
    return (write(reinterpret_cast<const unsigned char*>(request.data()), &count) & 0xff) != 0;
  }

  std::unique_ptr<platform::LoadedLibrary> library;
  OpenBulkFunction open = nullptr;
  WriteBulkFunction write = nullptr;
  BytesAvailableFunction bytesAvailable = nullptr;
  ReadBulkFunction read = nullptr;
  CloseBulkFunction close = nullptr;

 private:
  template <typename Function>
  Function Lookup(const char* name) {
    return reinterpret_cast<Function>(library->Symbol(name));
  }
};

}  // namespace testpeer
