#pragma once
// The inputs of the benchmarks, made once per run: a localization and a
// firmware file whose bundle carries `packagingBytes` of data, and a larger
// pair whose bundle (`deliveryBytes` of data) is delivered. That bundle is
// packaged once in memory and also written as a file beside the program.
#include <cstddef>
#include <string>

#include "bench/BenchFolder.h"
#include "delivery/RFUPackager.h"

struct BundleSources {
  std::string localization;  // full paths
  std::string firmware;
};

class BenchInputs {
 public:
  // The name of the delivery bundle's file in the folder.
  static constexpr const char* kDeliveryBundleName = "delivery-bundle.rfu";

  BenchInputs(const BenchFolder& folder, std::size_t packagingBytes, std::size_t deliveryBytes,
              RFUPackager& packager);

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  const BundleSources& Packaging() const { return packaging_; }
  std::size_t PackagingBundleSize() const { return packagingBundleSize_; }
  const BundleSources& Delivery() const { return delivery_; }
  const ByteStream& DeliveryBundle() const { return deliveryBundle_; }
  const std::string& DeliveryBundleFile() const { return deliveryBundleFile_; }

 private:
  // Writes the pair of files for a bundle of `dataBytes` of data; false with
  // error_ set on failure.
  bool MakeSources(const BenchFolder& folder, const std::string& prefix, std::size_t dataBytes,
                   BundleSources& sources);

  BundleSources packaging_;
  std::size_t packagingBundleSize_ = 0;
  BundleSources delivery_;
  ByteStream deliveryBundle_;
  std::string deliveryBundleFile_;
  std::string error_;
};
