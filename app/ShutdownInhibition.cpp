// Holding off the end of the session while the printer is being updated.
#include "app/CDownloaderApp.h"
#include "platform/session/SessionServices.h"

std::unique_ptr<platform::ShutdownInhibitor> CDownloaderApp::InhibitShutdown() {
  platform::SessionServices* session = platform_.session;
  std::string problem = "no session services";
  std::unique_ptr<platform::ShutdownInhibitor> inhibitor;
  if (session != nullptr) inhibitor = session->InhibitShutdown("Downloader", "Printer firmware update in progress", problem);
  if (!inhibitor) {
    log_->Write("Downloader - shutdown and sleep cannot be held off: %s", problem);
  }
  return inhibitor;
}
