#include "app/CDownloaderApp.h"

#include "app/SharedTexts.h"
#include "jobs/autofwdl/AutoFwDl.h"
#include "jobs/customprndl/CustomPrnDl.h"
#include "jobs/fwlocdl/FwLocDl.h"
#include "platform/dom/Dom.h"
#include "platform/loop/MessageLoop.h"
#include "platform/system/SystemServices.h"
#include "resources/StringTableCatalogue.h"

namespace {

// The name must match exactly, including case; null tells the caller that the node is not a job.
std::unique_ptr<DownloaderTool> CreateJob(const std::string& nodeName, CDownloaderApp& app) {
  if (nodeName == "AutoFwDl") return std::make_unique<AutoFwDl>(app);
  if (nodeName == "FwLocDl") return std::make_unique<FwLocDl>(app);
  if (nodeName == "CustomPrnDl") return std::make_unique<CustomPrnDl>(app);
  return nullptr;
}

// The job element's name attribute, empty without one.
std::string JobName(const platform::DomNode& node) {
  for (const platform::DomAttribute& attribute : node.Attributes()) {
    if (attribute.name == "name") return attribute.value;
  }
  return "";
}

}  // namespace

CDownloaderApp::CDownloaderApp(const platform::Platform& platform, std::vector<std::string> arguments)
    : platform_(platform), textSource_(ProgramCatalogue(platform)), arguments_(std::move(arguments)) {
  if (platform_.ui) {
    watchedUi_ = std::make_unique<WatchedUi>(*platform_.ui);
    platform_.ui = watchedUi_.get();
  }
  if (platform_.mutexes) {
    watchedMutexes_ = std::make_unique<WatchedMutexes>(*platform_.mutexes);
    platform_.mutexes = watchedMutexes_.get();
  }
}

CDownloaderApp::~CDownloaderApp() = default;

void CDownloaderApp::OpenLog() {
  if (!log_) log_ = std::make_unique<CDebug>("Downloader", *platform_.system);
}

bool CDownloaderApp::InitInstance() {
  OpenLog();
  log_->Write("Downloader - Application Version [%s]", std::string(kApplicationVersion));
  for (const std::string& note : startNotes_) log_->Write("%s", note);
  const platform::DateTime today = platform_.system->UtcNow();
  log_->Write("Downloader - Today's date (DDMMYYYY): %02d.%02d.%04d. Tickcount:%d", today.day, today.month,
              today.year, static_cast<int>(platform_.loop->TickCount()));
  rebootRequested = false;
  report_.BeginRun(today);

  ParseCmdLine();
  LoadResourceLibrary();

  for (int i = 0; i < settings_.manifestCount; ++i) RunManifest(settings_.manifestPaths[static_cast<std::size_t>(i)]);

  WriteReport();

  const int lastError = platform_.system->LastError();
  log_->Write("Downloader - GetLastError %d (%s)", lastError, GetErrorText(lastError));
  return true;
}

void CDownloaderApp::RunManifest(const std::string& path) {
  log_->Write("Downloader - Loading manifest file [%s]", path);
  report_.BeginManifest(path);
  platform::DomDocument manifest;
  if (!manifest.LoadFile(path)) {
    log_->Write("Downloader - Unable to load manifest file %s. Exiting", path);
    log_->Write("Downloader - Manifest file [%s]: %s", path, manifest.LastError());
    NoteOnTerminal("the manifest " + path + " could not be loaded (" + manifest.LastError() + "); nothing was done");
    report_.ManifestNotLoaded(manifest.LastError());
    return;
  }
  report_.ManifestLoaded();
  log_->Write("Downloader - Manifest file [%s] successfully loaded", path);
  for (platform::DomNode top = manifest.Document().FirstChild(); !top.IsNull(); top = top.NextSibling()) {
    if (top.Name() != "PrintJobs") continue;
    for (platform::DomNode child = top.FirstChild(); !child.IsNull(); child = child.NextSibling()) {
      const std::string name = child.Name();
      log_->Write("Downloader - Found node %s ", name);
      // Only one job exists at a time: it is destroyed before the next one.
      std::unique_ptr<DownloaderTool> job = CreateJob(name, *this);
      if (!job) {
        if (child.Type() == platform::DomNodeType::Element) {
          report_.BeginJob(name, JobName(child), platform_.system->UtcNow());
          report_.JobNotStarted("the program knows no job of this kind");
          report_.EndJob(platform_.system->UtcNow());
        }
        continue;
      }
      report_.BeginJob(name, JobName(child), platform_.system->UtcNow());
      const unsigned shownBefore = watchedUi_ ? watchedUi_->Shown() : 0;
      if (watchedMutexes_) watchedMutexes_->Forget();
      try {
        job->start(child.Xml());
      } catch (const std::exception& error) {
        // A job's failure never stops the jobs after it.
        log_->Write("Downloader - Job %s ended with an unexpected error: %s", name, error.what());
        report_.Failure(std::string("unexpected error: ") + error.what());
      }
      job.reset();
      report_.EndJob(platform_.system->UtcNow());
      if (watchedUi_ && watchedUi_->Shown() != shownBefore) continue;
      // Nothing was shown: the person at the terminal learns why.
      if (watchedMutexes_ && !watchedMutexes_->Held().empty()) {
        NoteOnTerminal("the job " + name + " ended without a message: another copy of the program holds its lock " +
                       watchedMutexes_->Held());
      } else {
        NoteOnTerminal("the job " + name + " ended without a message");
      }
    }
  }
}

void CDownloaderApp::NoteOnTerminal(const std::string& what) {
  const std::string log = log_ && !log_->FilePath().empty() ? "the log is " + log_->FilePath()
                                                            : "no log could be written (see TMPDIR)";
  platform_.system->TerminalNote("downloader: " + what + "; " + log + ".");
}

// Tolerates a null log, as when InitInstance never ran. Resetting the log writes its closing line,
// and log_ is already null while the resource library is released.
int CDownloaderApp::ExitInstance() {
  if (log_) log_->Write("Downloader: ExitInstance");
  log_.reset();
  ReleaseResourceLibrary();
  return 0;
}
