#pragma once
// The discovery library's answers about the devices it found, in one place
// for every implementation of the SDI_ calls so that all follow the same
// rules: argument checks, error numbers and the two-step length protocol.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "libraries/raredavurir01/sdi.h"
#include "platform/discovery/DiscoveredDevice.h"

namespace platform {

// The two-step length protocol: always stores text length + 1 in *needed;
// with a null buffer and length 0 that is all; otherwise the buffer must hold
// at least that many bytes and receives the zero-terminated text.
inline int CopyOutText(std::string_view text, char* buffer, uint32_t length, uint32_t* needed) {
  if (needed == nullptr) return SDI_ERROR_NULL_POINTER;
  if (text.size() >= std::numeric_limits<uint32_t>::max()) return SDI_ERROR_INTERNAL;
  const auto size = static_cast<uint32_t>(text.size() + 1);
  *needed = size;
  if (buffer == nullptr) return length == 0 ? SDI_OK : SDI_ERROR_NULL_POINTER;
  if (length < size) return SDI_ERROR_BUFFER_TOO_SMALL;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return SDI_OK;
}

inline int AnswerDeviceCount(const std::vector<DiscoveredDevice>& devices, uint32_t* count) {
  if (count == nullptr) return SDI_ERROR_NULL_POINTER;
  if (devices.size() > std::numeric_limits<uint32_t>::max()) return SDI_ERROR_INTERNAL;
  *count = static_cast<uint32_t>(devices.size());
  return SDI_OK;
}

// The device at index, or null when index is out of range.
inline const DiscoveredDevice* DeviceAt(const std::vector<DiscoveredDevice>& devices, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= devices.size()) return nullptr;
  return &devices[static_cast<std::size_t>(index)];
}

inline int AnswerIPv4Address(const std::vector<DiscoveredDevice>& devices, int index, char* buffer,
                             uint32_t length, uint32_t* needed) {
  if (needed == nullptr) return SDI_ERROR_NULL_POINTER;
  const DiscoveredDevice* device = DeviceAt(devices, index);
  if (device == nullptr) return SDI_ERROR_BAD_INDEX;
  return CopyOutText(device->ipv4, buffer, length, needed);
}

inline int AnswerIPv6Addresses(const std::vector<DiscoveredDevice>& devices, int index, char* buffer,
                               uint32_t length, uint32_t* count, uint32_t* needed) {
  if (count == nullptr || needed == nullptr) return SDI_ERROR_NULL_POINTER;
  const DiscoveredDevice* device = DeviceAt(devices, index);
  if (device == nullptr) return SDI_ERROR_BAD_INDEX;
  std::string text;
  for (const std::string& address : device->ipv6) {
    if (!text.empty()) text += ' ';
    text += address;
  }
  if (device->ipv6.size() > std::numeric_limits<uint32_t>::max()) return SDI_ERROR_INTERNAL;
  *count = static_cast<uint32_t>(device->ipv6.size());
  return CopyOutText(text, buffer, length, needed);
}

}  // namespace platform
