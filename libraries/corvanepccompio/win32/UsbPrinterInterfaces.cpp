#include "libraries/corvanepccompio/win32/UsbPrinterInterfaces.h"

#include <windows.h>
#include <setupapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/win32/WideText.h"

namespace platform::usb {
namespace {

constexpr GUID kUsbPrintInterfaceClass = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
constexpr std::string_view kDefaultBaseName = "USB";

struct DeviceListCleanup {
  void operator()(HDEVINFO list) const { ::SetupDiDestroyDeviceInfoList(list); }
};
struct KeyCleanup {
  void operator()(HKEY key) const { ::RegCloseKey(key); }
};

bool SameName(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

// The port name in the interface's registry key; empty without a port number.
std::optional<std::string> PortOfInterface(HDEVINFO list, SP_DEVICE_INTERFACE_DATA& interfaceData) {
  HKEY opened = ::SetupDiOpenDeviceInterfaceRegKey(list, &interfaceData, 0, KEY_READ);
  if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCleanup> key(opened);
  DWORD type = 0;
  DWORD number = 0;
  DWORD size = sizeof number;
  if (::RegQueryValueExW(key.get(), L"Port Number", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD) {
    return std::nullopt;
  }
  std::string baseName(kDefaultBaseName);
  wchar_t text[64] = {};
  size = sizeof text - sizeof text[0];  // room for the terminating zero
  if (::RegQueryValueExW(key.get(), L"Base Name", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ && text[0] != L'\0') {
    baseName = FromWide(text);
  }
  return UsbPortName(baseName, number);
}

std::optional<std::wstring> PathOfInterface(HDEVINFO list, SP_DEVICE_INTERFACE_DATA& interfaceData) {
  DWORD needed = 0;
  ::SetupDiGetDeviceInterfaceDetailW(list, &interfaceData, nullptr, 0, &needed, nullptr);
  if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return std::nullopt;
  std::vector<DWORD> storage((needed + sizeof(DWORD) - 1) / sizeof(DWORD) + 1);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
  if (!::SetupDiGetDeviceInterfaceDetailW(list, &interfaceData, detail, needed, nullptr, nullptr)) {
    return std::nullopt;
  }
  return std::wstring(detail->DevicePath);
}

}  // namespace

std::string UsbPortName(std::string_view baseName, unsigned long number) {
  char digits[16] = {};
  std::snprintf(digits, sizeof digits, "%03lu", number);
  return std::string(baseName) + digits;
}

std::optional<std::wstring> UsbPrinterDevicePath(std::string_view port) {
  HDEVINFO found =
      ::SetupDiGetClassDevsW(&kUsbPrintInterfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (found == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::unique_ptr<void, DeviceListCleanup> list(found);
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    if (!::SetupDiEnumDeviceInterfaces(found, nullptr, &kUsbPrintInterfaceClass, index, &interfaceData)) break;
    const std::optional<std::string> name = PortOfInterface(found, interfaceData);
    if (name && SameName(*name, port)) return PathOfInterface(found, interfaceData);
  }
  return std::nullopt;
}

}  // namespace platform::usb
