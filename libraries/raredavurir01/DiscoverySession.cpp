#include "libraries/raredavurir01/DiscoverySession.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include "libraries/raredavurir01/DiscoveryTimeout.h"
#include "libraries/raredavurir01/HardwareAddress.h"
#include "libraries/raredavurir01/MatchingDevices.h"
#include "libraries/raredavurir01/sdi.h"
#include "platform/discovery/DiscoveredDeviceAnswers.h"

namespace sdi {
namespace {

constexpr std::chrono::milliseconds kPollInterval{50};
// Longer than any text form of a hardware address, so that an
// unterminated argument is never read past this.
constexpr std::size_t kMaxAddressText = 64;

}  // namespace

DiscoverySession::DiscoverySession(SourceFactory factory) : factory_(std::move(factory)) {}

void DiscoverySession::UseSourceFactory(SourceFactory factory) {
  const std::lock_guard lock(mutex_);
  factory_ = std::move(factory);
}

int DiscoverySession::Startup(int /*flags*/) {
  const std::lock_guard lock(mutex_);
  if (source_) return SDI_ERROR_ALREADY_STARTED;
  auto source = factory_ ? factory_() : nullptr;
  if (!source) return SDI_ERROR_INTERNAL;
  timeout_ = DiscoveryTimeout(std::getenv(kDiscoveryTimeoutVariable));
  devices_.clear();
  source_ = std::move(source);
  return SDI_OK;
}

int DiscoverySession::DiscoverMac(const char* mac, int a, int b, int c) {
  const std::lock_guard lock(mutex_);
  if (!source_) return SDI_ERROR_NOT_STARTED;
  if (mac == nullptr) return SDI_ERROR_NULL_POINTER;
  if (a != 0 || b != 0 || c != 0) return SDI_ERROR_INVALID_ARGUMENT;
  const auto wanted = ParseHardwareAddress(std::string_view(mac, strnlen(mac, kMaxAddressText)));
  if (!wanted) return SDI_ERROR_BAD_HARDWARE_ADDRESS;
  devices_.clear();
  source_->Probe();
  const auto deadline = std::chrono::steady_clock::now() + timeout_;
  std::vector<NeighbourEntry> entries;
  for (;;) {
    if (const int result = source_->Read(entries); result != SDI_OK) return result;
    MatchingDevices found = FindMatchingDevices(entries, *wanted);
    devices_ = std::move(found.devices);
    const auto now = std::chrono::steady_clock::now();
    if (found.firstConfirmed || now >= deadline) return SDI_OK;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
  }
}

int DiscoverySession::DeviceCount(std::uint32_t* count) {
  const std::lock_guard lock(mutex_);
  if (!source_) return SDI_ERROR_NOT_STARTED;
  return platform::AnswerDeviceCount(devices_, count);
}

int DiscoverySession::IPv4Address(int index, char* buffer, std::uint32_t length, std::uint32_t* needed) {
  const std::lock_guard lock(mutex_);
  if (!source_) return SDI_ERROR_NOT_STARTED;
  return platform::AnswerIPv4Address(devices_, index, buffer, length, needed);
}

int DiscoverySession::IPv6Addresses(int index, char* buffer, std::uint32_t length, std::uint32_t* count,
                                    std::uint32_t* needed) {
  const std::lock_guard lock(mutex_);
  if (!source_) return SDI_ERROR_NOT_STARTED;
  return platform::AnswerIPv6Addresses(devices_, index, buffer, length, count, needed);
}

int DiscoverySession::Shutdown(int /*flags*/) {
  const std::lock_guard lock(mutex_);
  if (!source_) return SDI_ERROR_NOT_STARTED;
  source_.reset();
  devices_.clear();
  return SDI_OK;
}

}  // namespace sdi
