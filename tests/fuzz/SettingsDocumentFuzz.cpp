// A settings document as the simulator accepts it from an HTTP PUT.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/printer-sim/SettingsDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  (void)printer_sim::ParseSettingsDocument(std::string_view(reinterpret_cast<const char*>(data), size), error);
  return 0;
}
