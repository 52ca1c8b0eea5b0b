// rfu-bundle: builds and checks firmware bundles.
//
//   rfu-bundle pack LOCALIZATION FIRMWARE OUT   writes a bundle of the two files
//   rfu-bundle inspect FILE                     checks a bundle and prints its sizes
//
// The service-mode value comes from the registry store (CORVANE_REGISTRY_FILE),
// as for the program. Exit status 0 on success, 1 on any fault, 2 on misuse.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CDebug.h"
#include "delivery/RFUPackager.h"
#include "delivery/ServiceModeSetting.h"
#include "platform/registry/FileRegistry.h"
#include "platform/system/LinuxSystemServices.h"
#include "tools/bundle-check/BundleInspection.h"

namespace {

int Usage() {
  std::fputs("usage: rfu-bundle pack LOCALIZATION FIRMWARE OUT\n       rfu-bundle inspect FILE\n", stderr);
  return 2;
}

// Writes the bytes beside the target and renames them into place, so a
// failed or interrupted write never leaves a partial bundle under its name.
bool WriteAtomically(const std::string& path, const ByteStream& bytes) {
  const std::string temporary = path + ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

int Pack(const std::string& localization, const std::string& firmware, const std::string& out, CDebug& log,
         const std::string& serviceMode) {
  RFUPackager packager(&log, serviceMode);
  ByteStream bundle;
  if (!packager.package(bundle, localization, firmware)) {
    std::fprintf(stderr, "rfu-bundle: cannot package %s and %s (see %s)\n", localization.c_str(), firmware.c_str(),
                 log.FilePath().c_str());
    return 1;
  }
  if (!WriteAtomically(out, bundle)) {
    std::fprintf(stderr, "rfu-bundle: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: bundle of %zu bytes\n", out.c_str(), bundle.size());
  return 0;
}

int Inspect(const std::string& path, const std::string& serviceMode) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "rfu-bundle: cannot open %s\n", path.c_str());
    return 1;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bundle_check::InspectionOptions options;
  options.expectedServiceMode = serviceMode;
  const bundle_check::BundleInspection found = bundle_check::InspectBundle(bytes, options);
  if (!found.isBundle) {
    std::fprintf(stderr, "%s: not a bundle\n", path.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes, data %zu bytes (padding %zu), %u words, checksum 0x%08x (computed 0x%08x)\n",
              path.c_str(), found.totalSize, found.dataSize, found.paddingCount, found.dataWordCount,
              found.storedChecksum, found.computedChecksum);
  if (!found.IsValid()) {
    std::fprintf(stderr, "%s: faults: %s\n", path.c_str(), found.FaultList().c_str());
    return 1;
  }
  std::printf("%s: OK\n", path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  platform::LinuxSystemServices system;
  CDebug log("rfu-bundle", system);
  platform::FileRegistry registry(platform::FileRegistry::DefaultPath());
  const std::string serviceMode = ReadServiceModeValue(registry, &log);
  if (args[0] == "pack" && args.size() == 4) return Pack(args[1], args[2], args[3], log, serviceMode);
  if (args[0] == "inspect" && args.size() == 2) return Inspect(args[1], serviceMode);
  return Usage();
}
