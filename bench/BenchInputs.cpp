/*
 * Writes two pairs of source files and packages each in the constructor. The first failure ends
 * the work with error_ set and leaves the later members empty, so Ok() has to be checked before
 * the inputs are used.
 */
#include "bench/BenchInputs.h"

#include <algorithm>

#include "bench/PseudoRandomBytes.h"

BenchInputs::BenchInputs(const BenchFolder& folder, std::size_t packagingBytes, std::size_t deliveryBytes,
                         RFUPackager& packager) {
  if (!MakeSources(folder, "packaging", packagingBytes, packaging_)) return;
  ByteStream probe;
  if (!packager.package(probe, packaging_.localization, packaging_.firmware)) {
    error_ = "RFUPackager::package failed on the packaging inputs";
    return;
  }
  packagingBundleSize_ = probe.size();
  // Only the size of the packaging bundle is kept; its bytes are dropped before the larger bundle
  // is built.
  probe = ByteStream();

  if (!MakeSources(folder, "delivery", deliveryBytes, delivery_)) return;
  if (!packager.package(deliveryBundle_, delivery_.localization, delivery_.firmware)) {
    error_ = "RFUPackager::package failed on the delivery inputs";
    return;
  }
  deliveryBundleFile_ = folder.File(kDeliveryBundleName);
  if (!WriteBytesToFile(deliveryBundleFile_, deliveryBundle_)) error_ = "cannot write " + deliveryBundleFile_;
}

bool BenchInputs::MakeSources(const BenchFolder& folder, const std::string& prefix, std::size_t dataBytes,
                              BundleSources& sources) {
  // An odd split: the firmware does not start on a word boundary.
  const std::size_t localizationBytes = std::min(dataBytes, dataBytes / 8 + 3);
  // For 1000 bytes of data the localization file gets 1000 / 8 + 3 = 128 and the firmware 872. The
  // minimum matters for tiny sizes: with 2 bytes the localization takes both, and the subtraction
  // below gives 0 instead of wrapping round.
  sources.localization = folder.File(prefix + "-localization.bin");
  sources.firmware = folder.File(prefix + "-firmware.rfu");
  if (!WritePseudoRandomFile(sources.localization, localizationBytes, 1) ||
      !WritePseudoRandomFile(sources.firmware, dataBytes - localizationBytes, 2)) {
    error_ = "cannot write the " + prefix + " inputs in " + folder.Path().string();
    return false;
  }
  return true;
}
