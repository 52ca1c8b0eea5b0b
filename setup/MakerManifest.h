#pragma once
// What a manifest tells about the maker's printers: the models its jobs
// serve (AutoFwDl and FwLocDl) and the driver the maker's queues use
// (FwLocDl's driverName).
#include <set>
#include <string>

namespace setup {

class MakerManifest {
 public:
  // False, with the reason, when the file is not a manifest.
  bool Load(const std::string& path, std::string& problem);

  bool KnowsModel(const std::string& makeAndModel) const { return models_.contains(makeAndModel); }
  bool HasModels() const { return !models_.empty(); }
  // Empty when no job names a driver.
  const std::string& DriverName() const { return driverName_; }

 private:
  std::set<std::string> models_;
  std::string driverName_;
};

}  // namespace setup
