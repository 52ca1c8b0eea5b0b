// The firmware datecode as the program reads it from a firmware file, which
// must be the one the simulator's checker (standing for the printer) finds.
// Run in the "C" locale, where the file's bytes are taken as UTF-8 by both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>

#include "delivery/DatecodeLineReader.h"
#include "tools/bundle-check/FirmwareDatecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  const std::optional<std::string> program =
      FindFirmwareDatecode(file, static_cast<int>(bundle_check::kDatecodeSearchLines));
  const std::optional<std::string> printer = bundle_check::FindDatecode(std::span(data, size));
  if (program != printer) std::abort();
  return 0;
}
