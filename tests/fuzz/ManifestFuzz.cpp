// A manifest file through the DOM's gate (in whatever encoding it declares)
// and each job element's text through every section reader, as the program
// hands a job its element.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dom/Dom.h"
#include "xml/AutoFwDl_PrintJob.h"
#include "xml/CustomPrnDl_PrintJob.h"
#include "xml/FwLocDl_PrintJob.h"

namespace {

const std::string& ManifestPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("manifest-fuzz-" + std::to_string(::getpid()) + ".xml")).string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream file(ManifestPath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::DomDocument manifest;
  if (!manifest.LoadFile(ManifestPath())) return 0;
  for (platform::DomNode top = manifest.Document().FirstChild(); !top.IsNull(); top = top.NextSibling()) {
    if (top.Name() != "PrintJobs") continue;
    for (platform::DomNode child = top.FirstChild(); !child.IsNull(); child = child.NextSibling()) {
      const std::string job = child.Xml();
      AutoFwDl_PrintJob autoFwDl;
      autoFwDl.Load_XML_Buffer(job);
      CustomPrnDl_PrintJob customPrnDl;
      customPrnDl.Load_XML_Buffer(job);
      FwLocDl_PrintJob fwLocDl;
      fwLocDl.Load_XML_Buffer(job);
    }
  }
  return 0;
}
