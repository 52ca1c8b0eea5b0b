#pragma once
// Test double of the discovery library: finds the scripted devices, fails
// the calls a test names, and records every call with its arguments. Its
// answers follow the same rules as libraredavurir01 (start and shutdown
// state, argument checks, the two-step length protocol, error numbers).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "libraries/raredavurir01/sdi.h"
#include "platform/discovery/DiscoveredDevice.h"
#include "platform/discovery/DiscoveredDeviceAnswers.h"
#include "platform/discovery/DiscoveryLibrary.h"

namespace platform {

class ScriptedDiscoveryLibrary : public DiscoveryLibrary {
 public:
  enum class Call { kStartup, kDiscoverMac, kGetNumDiscoveredDevices, kGetIPAddress, kGetIPv6Addresses, kShutdown };

  // One call as it was made. Only the fields of that call are filled.
  struct CallRecord {
    Call call = Call::kStartup;
    int flags = 0;                        // startup, shutdown
    std::optional<std::string> mac = std::nullopt;  // discoverMAC; nullopt for a null pointer
    std::array<int, 3> reserved{};        // discoverMAC's three last arguments
    int index = 0;                        // the address queries
    bool bufferGiven = false;             // the address queries: the buffer was not null
    uint32_t length = 0;                  // the address queries
    std::optional<uint32_t> countOnEntry = std::nullopt;   // *count as the caller preset it; nullopt for null
    std::optional<uint32_t> neededOnEntry = std::nullopt;  // *needed as the caller preset it; nullopt for null
    int result = SDI_OK;                  // what the call returned
  };

  // What SDI_discoverMAC finds, whatever the address asked for.
  std::vector<DiscoveredDevice> devices;
  // A call named here returns this number and does nothing else.
  std::map<Call, int> failures;
  // Every call in order.
  std::vector<CallRecord> calls;

  bool started() const { return started_; }

  // The calls of one kind, in order.
  std::vector<CallRecord> CallsOf(Call call) const {
    std::vector<CallRecord> found;
    for (const CallRecord& record : calls) {
      if (record.call == call) found.push_back(record);
    }
    return found;
  }

  int SDI_startup(int flags) override {
    CallRecord record{.call = Call::kStartup, .flags = flags};
    return Finish(record, [&] {
      if (started_) return SDI_ERROR_ALREADY_STARTED;
      started_ = true;
      found_.clear();
      return SDI_OK;
    });
  }

  int SDI_discoverMAC(const char* mac, int a, int b, int c) override {
    CallRecord record{.call = Call::kDiscoverMac, .reserved = {a, b, c}};
    if (mac != nullptr) record.mac = mac;
    return Finish(record, [&] {
      if (!started_) return SDI_ERROR_NOT_STARTED;
      if (mac == nullptr) return SDI_ERROR_NULL_POINTER;
      if (a != 0 || b != 0 || c != 0) return SDI_ERROR_INVALID_ARGUMENT;
      found_ = devices;
      return SDI_OK;
    });
  }

  int SDI_getNumDiscoveredDevices(uint32_t* count) override {
    CallRecord record{.call = Call::kGetNumDiscoveredDevices, .countOnEntry = ValueOf(count)};
    return Finish(record, [&] { return started_ ? AnswerDeviceCount(found_, count) : SDI_ERROR_NOT_STARTED; });
  }

  int SDI_getIPAddress(int index, char* buffer, uint32_t length, uint32_t* needed) override {
    CallRecord record{.call = Call::kGetIPAddress,
                      .index = index,
                      .bufferGiven = buffer != nullptr,
                      .length = length,
                      .neededOnEntry = ValueOf(needed)};
    return Finish(record, [&] {
      return started_ ? AnswerIPv4Address(found_, index, buffer, length, needed) : SDI_ERROR_NOT_STARTED;
    });
  }

  int SDI_getIPv6Addresses(int index, char* buffer, uint32_t length, uint32_t* count, uint32_t* needed) override {
    CallRecord record{.call = Call::kGetIPv6Addresses,
                      .index = index,
                      .bufferGiven = buffer != nullptr,
                      .length = length,
                      .countOnEntry = ValueOf(count),
                      .neededOnEntry = ValueOf(needed)};
    return Finish(record, [&] {
      return started_ ? AnswerIPv6Addresses(found_, index, buffer, length, count, needed) : SDI_ERROR_NOT_STARTED;
    });
  }

  int SDI_shutdown(int flags) override {
    CallRecord record{.call = Call::kShutdown, .flags = flags};
    return Finish(record, [&] {
      if (!started_) return SDI_ERROR_NOT_STARTED;
      started_ = false;
      found_.clear();
      return SDI_OK;
    });
  }

 private:
  static std::optional<uint32_t> ValueOf(const uint32_t* value) {
    return value == nullptr ? std::nullopt : std::optional<uint32_t>(*value);
  }

  // Runs the call unless a failure is scripted for it, and records it.
  template <typename Behaviour>
  int Finish(CallRecord& record, Behaviour&& behaviour) {
    const auto failure = failures.find(record.call);
    record.result = failure != failures.end() ? failure->second : behaviour();
    calls.push_back(record);
    return record.result;
  }

  bool started_ = false;
  std::vector<DiscoveredDevice> found_;
};

}  // namespace platform
