// What the shared library lets other programs see.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

namespace platform {
namespace {

struct LibraryCloser {
  void operator()(void* handle) const { dlclose(handle); }
};

TEST(DiscoveryLibraryExports, OnlyTheSixCallsAreVisible) {
  const std::unique_ptr<void, LibraryCloser> handle(dlopen(BUILD_BIN_DIR "/libraredavurir01.so", RTLD_NOW));
  ASSERT_NE(handle, nullptr) << dlerror();
  for (const char* name : {"SDI_startup", "SDI_discoverMAC", "SDI_getNumDiscoveredDevices", "SDI_getIPAddress",
                           "SDI_getIPv6Addresses", "SDI_shutdown"}) {
    EXPECT_NE(dlsym(handle.get(), name), nullptr) << name;
  }
  // The session behind the calls stays inside.
  EXPECT_EQ(dlsym(handle.get(), "_ZN3sdi14ProcessSessionEv"), nullptr);
}

}  // namespace
}  // namespace platform
