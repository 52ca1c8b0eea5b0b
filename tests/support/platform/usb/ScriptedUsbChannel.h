#pragma once
// A scripted USB channel library for unit tests: the five entry points of
// the bulk channel library over a channel whose answers the test gives.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/usb/BulkChannelApi.h"
#include "tests/support/platform/library/FakeLibraryLoader.h"

struct ScriptedUsbChannel {
  int failedOpens = 0;
  bool writeFails = false;
  std::deque<std::string> chunks;  // what each ReadBulk delivers, in order
  // What BytesAvailable announces, in order; the size of the next chunk
  // once this runs out.
  std::deque<uint32_t> announced;
  std::vector<std::string> openedPorts;
  std::vector<std::string> written;
  int closes = 0;
  int polls = 0;

  // The channel the entry points talk to; one at a time.
  static inline ScriptedUsbChannel* current = nullptr;

  static int OpenBulk(const char* port) {
    current->openedPorts.emplace_back(port);
    if (current->failedOpens > 0) {
      --current->failedOpens;
      return 0x100;  // only the low byte counts: this is false
    }
    return 1;
  }
  static int WriteBulk(const unsigned char* data, uint32_t* count) {
    current->written.emplace_back(reinterpret_cast<const char*>(data), *count);
    return current->writeFails ? 0 : 1;
  }
  static uint32_t BytesAvailable() {
    ++current->polls;
    if (!current->announced.empty()) {
      const uint32_t count = current->announced.front();
      current->announced.pop_front();
      return count;
    }
    return current->chunks.empty() ? 0 : static_cast<uint32_t>(current->chunks.front().size());
  }
  static int ReadBulk(unsigned char* buffer, uint32_t* count) {
    const std::string chunk = current->chunks.front();
    current->chunks.pop_front();
    *count = std::min<uint32_t>(*count, static_cast<uint32_t>(chunk.size()));
    std::copy_n(chunk.data(), *count, buffer);
    return 1;
  }
  static int CloseBulk() {
    ++current->closes;
    return 1;
  }

  // Makes this the channel of the library that the loader hands out.
  void Provide(platform::FakeLibraryLoader& libraries) {
    current = this;
    using platform::FakeLibraryLoader;
    libraries.Provide(platform::kBulkChannelLibraryName, {{"OpenBulk", FakeLibraryLoader::FunctionSymbol(OpenBulk)},
                                                {"WriteBulk", FakeLibraryLoader::FunctionSymbol(WriteBulk)},
                                                {"BytesAvailable", FakeLibraryLoader::FunctionSymbol(BytesAvailable)},
                                                {"ReadBulk", FakeLibraryLoader::FunctionSymbol(ReadBulk)},
                                                {"CloseBulk", FakeLibraryLoader::FunctionSymbol(CloseBulk)}});
  }
  ~ScriptedUsbChannel() {
    if (current == this) current = nullptr;
  }
};
