// A job's bytes through the simulator's bundle checker, as the printer
// simulator and "rfu-bundle inspect" judge what they receive.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tools/bundle-check/BundleInspection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bundle_check::BundleInspection inspection = bundle_check::InspectBundle(std::span(data, size));
  (void)inspection.FaultList();
  (void)inspection.IsValid();
  return 0;
}
