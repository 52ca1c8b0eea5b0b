/*
 * Finds the number of the USB printer device that a CUPS queue prints to. CUPS names such a
 * printer by make, model and serial number, not by device number, so FindDevice rebuilds the URI
 * for each lpN entry from its IEEE 1284 ID and compares it with the wanted one. Both sides first
 * pass through WithoutInterface. CupsDeviceUri has to form the same text as the CUPS USB backend,
 * since the comparison is exact.
 */
#include "platform/spooler/UsbPrinterDirectory.h"

#include <cups/cups.h>

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "platform/registry/AsciiCase.h"

namespace platform {
namespace {

constexpr std::string_view kDevicePrefix = "lp";

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The "KEY:value;" pairs of an IEEE 1284 device ID, keys in upper case.
std::map<std::string, std::string> DeviceIdValues(std::string_view id) {
  std::map<std::string, std::string> values;
  // "mfg: Acme ;MDL:X1;" gives MFG = "Acme" and MDL = "X1". A piece without a colon is skipped,
  // and of a repeated key the first value stays, because emplace does not overwrite.
  while (!id.empty()) {
    const auto end = id.find(';');
    const std::string_view pair = id.substr(0, end);
    id = end == std::string_view::npos ? std::string_view() : id.substr(end + 1);
    const auto colon = pair.find(':');
    if (colon == std::string_view::npos) continue;
    std::string key(Trimmed(pair.substr(0, colon)));
    for (char& c : key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    values.emplace(std::move(key), std::string(Trimmed(pair.substr(colon + 1))));
  }
  return values;
}

// The first of the keys the ID has, or null.
const std::string* FirstOf(const std::map<std::string, std::string>& values, std::initializer_list<const char*> keys) {
  // The order of `keys` is the order of preference; a key with an empty value counts as absent, so
  // the next one gets its chance.
  for (const char* key : keys) {
    const auto it = values.find(key);
    if (it != values.end() && !it->second.empty()) return &it->second;
  }
  return nullptr;
}

// The URI without an "interface" parameter: the backend adds one only for
// printers with several interfaces, and older queues were made without it.
std::string WithoutInterface(std::string_view uri) {
  const auto query = uri.find('?');
  if (query == std::string_view::npos) return std::string(uri);
  std::string result(uri.substr(0, query));
  char separator = '?';
  std::string_view rest = uri.substr(query + 1);
  // "?serial=5&interface=1" becomes "?serial=5". The separator turns into '&' only after a
  // parameter is kept, so dropping the first one still leaves a '?' before the next, and dropping
  // them all leaves no '?'.
  while (!rest.empty()) {
    const auto end = rest.find('&');
    const std::string_view parameter = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (parameter.starts_with("interface=")) continue;
    result += separator;
    result += parameter;
    separator = '&';
  }
  return result;
}

// A file that cannot be opened gives empty text, the same as an empty file.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::string(Trimmed(text));
}

}  // namespace

// The digits must fill the whole rest: "lp12" after "lp" gives 12, while "lp", "lp1x", "lp-1" and
// a number too large for unsigned give nothing.
std::optional<unsigned> NumberAfter(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix) || text.size() == prefix.size()) return std::nullopt;
  unsigned number = 0;
  const char* first = text.data() + prefix.size();
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last) return std::nullopt;
  return number;
}

std::string UsbPrinterDirectory::CupsDeviceUri(std::string_view deviceId, std::string_view usbSerial) {
  const std::map<std::string, std::string> values = DeviceIdValues(deviceId);
  std::string serial(usbSerial);
  // A serial number in the device ID takes precedence; the one from USB is used only when the ID
  // has none.
  if (const std::string* fromId = FirstOf(values, {"SERIALNUMBER", "SERN", "SN"})) serial = *fromId;

  std::string make;
  if (const std::string* fromId = FirstOf(values, {"MANUFACTURER", "MFG"})) make = *fromId;
  std::string model = "Printer";
  if (const std::string* fromId = FirstOf(values, {"MODEL", "MDL"})) model = *fromId;
  // The backend's short names for two makers, and the maker's name taken off
  // the front of the model.
  if (EqualsIgnoringAsciiCase(make, "Hewlett-Packard")) make = "HP";
  if (EqualsIgnoringAsciiCase(make, "Lexmark International")) make = "Lexmark";
  // Without a make, the model's first word serves and the model stays whole: "Acme 100" gives make
  // "Acme", model "Acme 100". With make "Acme" given, the model is cut to "100".
  if (make.empty()) {
    make = model.substr(0, model.find(' '));
  } else if (StartsWithIgnoringAsciiCase(model, make)) {
    model = std::string(Trimmed(std::string_view(model).substr(make.size())));
  }

  std::array<char, 1024> uri{};
  // The query is left out when there is no serial number, so "serial=" never appears with an empty
  // value.
  const std::string path = serial.empty() ? "/" + model : "/" + model + "?serial=" + serial;
  if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri.data(), static_cast<int>(uri.size()), "usb", nullptr, make.c_str(), 0,
                       "%s", path.c_str()) < HTTP_URI_STATUS_OK) {
    return {};
  }
  return uri.data();
}

std::optional<unsigned> UsbPrinterDirectory::FindDevice(std::string_view deviceUri) const {
  const std::string wanted = WithoutInterface(deviceUri);
  std::error_code error;
  std::optional<unsigned> found;
  // With the error code passed in, a folder that cannot be opened gives no entries instead of an
  // exception, and the result is no device.
  for (const auto& entry : std::filesystem::directory_iterator(root_, error)) {
    const std::optional<unsigned> number = NumberAfter(entry.path().filename().string(), kDevicePrefix);
    // Directory order is unspecified, so the lowest matching number is kept: once lp1 has matched,
    // lp3 is skipped without reading its files, while lp0 is still examined.
    if (!number || (found && *found < *number)) continue;
    // lpN/device is the printer's USB interface; its parent is the device.
    const std::filesystem::path interface = entry.path() / "device";
    const std::string id = FileText(interface / "ieee1284_id");
    if (id.empty()) continue;
    const std::string uri = CupsDeviceUri(id, FileText(interface / ".." / "serial"));
    if (!uri.empty() && WithoutInterface(uri) == wanted) found = number;
  }
  return found;
}

}  // namespace platform
