#pragma once
// The abstract base of the three jobs. The dispatcher creates a job for each
// job element of a manifest, calls start with the element's XML text, and
// destroys the job before the next one.
#include <string>

class DownloaderTool {
 public:
  virtual ~DownloaderTool() = default;
  // The job's whole run; the result is a success flag that nobody acts on.
  virtual bool start(std::string xml) = 0;
  // Delivers the data the job prepared; called once by the progress dialog.
  virtual int download() = 0;
};
