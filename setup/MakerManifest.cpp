/*
 * Collects printer models and one driver name from the jobs directly under a manifest's PrintJobs
 * element. Each job is turned back into XML text and parsed by its own document class. Results add
 * up in the members, so a second Load extends the first.
 */
#include "setup/MakerManifest.h"

#include "platform/dom/Dom.h"
#include "xml/AutoFwDl_PrintJob.h"
#include "xml/FwLocDl_PrintJob.h"

namespace setup {

bool MakerManifest::Load(const std::string& path, std::string& problem) {
  platform::DomDocument manifest;
  if (!manifest.LoadFile(path)) {
    problem = "cannot read the manifest " + path + ": " + manifest.LastError();
    return false;
  }
  bool sawPrintJobs = false;
  for (platform::DomNode top = manifest.Document().FirstChild(); !top.IsNull(); top = top.NextSibling()) {
    if (top.Name() != "PrintJobs") continue;
    sawPrintJobs = true;
    for (platform::DomNode child = top.FirstChild(); !child.IsNull(); child = child.NextSibling()) {
      const std::string name = child.Name();
      if (name == "AutoFwDl") {
        AutoFwDl_PrintJob job;
        // A job that does not parse is skipped; the others still count and Load can succeed.
        if (!job.Load_XML_Buffer(child.Xml())) continue;
        for (const tag_AutoFwDl_Model& record : job.models) models_.insert(record.models.begin(), record.models.end());
      } else if (name == "FwLocDl") {
        FwLocDl_PrintJob job;
        if (!job.Load_XML_Buffer(child.Xml())) continue;
        for (const tag_Download& download : job.downloads) {
          models_.insert(download.models.begin(), download.models.end());
        }
        // The first job with a driver name wins; later ones do not replace it.
        if (driverName_.empty()) driverName_ = job.driverName;
      }
    }
  }
  if (!sawPrintJobs) {
    problem = "the manifest " + path + " has no PrintJobs element";
    return false;
  }
  return true;
}

}  // namespace setup
