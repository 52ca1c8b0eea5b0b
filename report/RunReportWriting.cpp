// The end of a run with -report: the report goes to its file in one piece.
#include "app/CDownloaderApp.h"
#include "app/SharedTexts.h"
#include "report/ReportDocument.h"
#include "report/ReportFile.h"

void CDownloaderApp::WriteReport() {
  if (settings_.reportPath.empty()) return;
  report_.EndRun(platform_.system->UtcNow());
  std::string failure;
  if (WriteFileAtomically(settings_.reportPath, ReportDocument(report_, kApplicationVersion), &failure)) {
    log_->Write("Downloader - Report written to [%s]", settings_.reportPath);
  } else {
    log_->Write("Downloader - Report [%s] not written: %s", settings_.reportPath, failure);
    // Whoever asked for it on a terminal learns that there is none to read.
    NoteOnTerminal("the report " + settings_.reportPath + " was not written: " + failure);
  }
}
