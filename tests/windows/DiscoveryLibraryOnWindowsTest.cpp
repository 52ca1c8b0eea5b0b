// raredavurir01.dll, linked by its import library: what it exports, and
// searches one after the other, each with Winsock of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "libraries/raredavurir01/sdi.h"
#include "platform/discovery/LinkedDiscoveryLibrary.h"
#include "tests/unit/platform_discovery/ScopedEnvironmentVariable.h"

namespace platform {
namespace {

using ::testing::UnorderedElementsAre;

// The names the module exports, from its export directory.
std::vector<std::string> ExportedNames(HMODULE module) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (directory.VirtualAddress == 0) return {};
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  std::vector<std::string> result;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) result.emplace_back(reinterpret_cast<const char*>(base + names[i]));
  return result;
}

TEST(DiscoveryLibraryExports, OnlyTheSixCallsAreExported) {
  // Linked by import: loaded with the test program, from beside it.
  const HMODULE module = ::GetModuleHandleW(L"raredavurir01.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_THAT(ExportedNames(module),
              UnorderedElementsAre("SDI_startup", "SDI_discoverMAC", "SDI_getNumDiscoveredDevices", "SDI_getIPAddress",
                                   "SDI_getIPv6Addresses", "SDI_shutdown"));
}

TEST(DiscoveryLibrarySessions, SearchCanBeRepeatedAfterItsShutdown) {
  const sdi::testing::ScopedEnvironmentVariable timeout("SDI_DISCOVERY_TIMEOUT_MS", "0");
  LinkedDiscoveryLibrary library;
  for (int search = 0; search < 3; ++search) {
    ASSERT_EQ(library.SDI_startup(1), SDI_OK) << search;
    EXPECT_EQ(library.SDI_discoverMAC("02:5d:1a:7e:00:99", 0, 0, 0), SDI_OK) << search;
    ASSERT_EQ(library.SDI_shutdown(1), SDI_OK) << search;
  }
}

}  // namespace
}  // namespace platform
