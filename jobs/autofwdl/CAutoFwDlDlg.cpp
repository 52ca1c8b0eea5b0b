#include "jobs/autofwdl/CAutoFwDlDlg.h"

#include "app/CDownloaderApp.h"
#include "app/DownloaderTool.h"
#include "app/SharedTexts.h"
#include "app/TextNumbers.h"
#include "app/TextPlaceholders.h"
#include "platform/loop/ModalLoop.h"
#include "platform/session/SessionServices.h"
#include "platform/ui/DialogView.h"
#include "platform/ui/Ui.h"
#include "xml/ProductStatusDyn.h"

namespace {

constexpr unsigned kTimerPeriodMs = 1000;
// Equal to the timer period, so positions on the bar are milliseconds. Changing only one of the
// two would make the bar run faster or slower than the time it shows.
constexpr uint32_t kProgressStep = 1000;
// The bar starts at 1000, so this minimum leaves it one more step before it is full.
constexpr uint32_t kMinimumProgrammingMs = 2000;
// With one tick a second, the status is read every eight seconds.
constexpr int kStatusReadingTicks = 8;
// The third "processing" reading in a row counts as the end of calibration.
constexpr int kProcessingReadingsBeforeDone = 3;

// Shared by every dialog of the run; not reset between dialogs.
uint32_t sharedTickCounter = 4;

// Text IDs for one display mode; the entry for a mode is at index mode - 1.
struct ModeTexts {
  int what;
  int printer;
};

// The texts of controls 1001 and 1003 for display modes 1 to 6.
constexpr ModeTexts kModeTexts[] = {
    {text::kFirmwareUpdating, text::kPrinterWillRestart},
    {text::kLanguageSettingsUpdating, text::kPrinterWillRestart},
    {text::kSettingsAndFirmwareUpdating, text::kPrinterWillRestart},
    {text::kLanguageSettingsUpdating, text::kRestartThenClose},
    {text::kPrinterUpdating, text::kRestartThenClose},
    {text::kPrinterUpdating, text::kPrinterWillRestart},
};

}  // namespace

uint32_t CAutoFwDlDlg::TickCounter() { return sharedTickCounter; }

CAutoFwDlDlg::CAutoFwDlDlg(CDownloaderApp& app, DownloaderTool* job) : app_(app), log_(app.Log()), job_(job) {}

CAutoFwDlDlg::~CAutoFwDlDlg() = default;

// OnInitDialog works out the bar's range and texts from these values, so later calls would not
// change a dialog that is already shown.
void CAutoFwDlDlg::setParameters(int displayMode, int programmingSeconds, int calibrationSeconds, std::string model,
                                 PrinterConnection connection) {
  log_->Write("AutoFwDlg::setParameters model[%s] displayMode[%d] programming time(sec)[%d] calibration time(sec) [%d]",
              model, displayMode, programmingSeconds, calibrationSeconds);
  displayMode_ = displayMode;
  // Negative times make no sense for a bar; they count as none.
  programmingTime_ = static_cast<uint32_t>(std::max(programmingSeconds, 0)) * 1000u;
  calibrationTime_ = static_cast<uint32_t>(std::max(calibrationSeconds, 0)) * 1000u;
  model_ = std::move(model);
  connection_ = std::move(connection);
}

void CAutoFwDlDlg::HoldShutdownInhibitor(std::unique_ptr<platform::ShutdownInhibitor> inhibitor) {
  inhibitor_ = std::move(inhibitor);
}

int CAutoFwDlDlg::DoModal() {
  platform::MessageLoop& loop = *app_.Platform().loop;
  window_ = loop.RegisterWindow([this](const platform::Message& message) { return WindowProcedure(message); });
  view_ = app_.Platform().ui->CreateDialog(platform::kFirmwareProgressDialog, window_, loop);
  if (!view_) {
    log_->Write("AutoFwDlg::DoModal - the dialog cannot be shown");
    loop.UnregisterWindow(window_);
    return -1;
  }
  OnInitDialog();
  // A download that failed at once leaves nothing to show.
  if (!ended_) view_->Show();
  platform::RunModalLoop(loop, ended_);
  log_->Write("AutoFwDlg::OnDestroy()");
  loop.KillTimer(window_, kTimerId);
  view_->Close();
  loop.UnregisterWindow(window_);
  view_.reset();
  return result_;
}

bool CAutoFwDlDlg::WindowProcedure(const platform::Message& message) {
  switch (message.type) {
    case platform::MessageType::Timer:
      OnTimer(message.id);
      return true;
    case platform::MessageType::QueryEndSession:
      // The result is the answer to the session: false asks it not to end yet.
      return OnQueryEndSession();
    case platform::MessageType::EndSession:
      OnEndSession(message.flag);
      return true;
    case platform::MessageType::Command:
      // Close counts only after the bar is full. The cancel command below has no such condition
      // and ends the dialog at any time.
      if (message.id == static_cast<unsigned>(kCloseButton) && closeEnabled_) {
        log_->Write("AutoFwDlg::OnOK()");
        EndDialog(kClosed);
      } else if (message.id == static_cast<unsigned>(platform::kIdCancel)) {
        EndDialog(kEscaped);
      }
      return true;
    case platform::MessageType::SysCommand:
      if (message.id == kAboutCommand) view_->ShowAboutBox();
      return true;
    case platform::MessageType::Help:
      OnHelp();
      return true;
    case platform::MessageType::Paint:
      OnPaint();
      return true;
    case platform::MessageType::Quit:
      return true;
  }
  return true;
}

void CAutoFwDlDlg::OnInitDialog() {
  log_->Write("AutoFwDlg::OnInitDialog");
  if (const std::string about = app_.LoadText(text::kAboutMenuItem); !about.empty()) {
    view_->AddMenuItem(kAboutCommand, about);
  }
  title_ = app_.LoadText(text::kPrinterUpdateTitle);
  view_->SetTitle(title_);

  if (displayMode_ >= 1 && displayMode_ <= 6) {
    const ModeTexts& texts = kModeTexts[displayMode_ - 1];
    view_->SetControlText(kWhatText, app_.LoadText(texts.what));
    view_->SetControlText(kPrinterText, app_.LoadText(texts.printer));
  } else {
    log_->Write("AutoFwDlg::OnInitDialog unknown displayMode %d", displayMode_);
    log_->Write("AutoFwDlg::OnInitDialog unknown displayMode %d", displayMode_);
  }
  view_->SetControlText(kWarningText, app_.LoadText(text::kDoNotTouch));
  view_->SetControlBold(kWarningText, true);
  // The duration shows the times as given, before the minimum below.
  view_->SetControlText(kDurationText, DurationText(calibrationTime_ + programmingTime_));
  view_->SetControlText(kClosingText, app_.LoadText(text::kThankYou));
  view_->ShowControl(kClosingText, false);

  if (programmingTime_ < kMinimumProgrammingMs) {
    log_->Write("AutoFwDlg::OnInitDialog Minimum time is %lu ms", static_cast<unsigned long>(kMinimumProgrammingMs));
    programmingTime_ = kMinimumProgrammingMs;
  }
  log_->Write("AutoFwDlg::OnInitDialog original tickCount %lu",
              static_cast<unsigned long>(app_.Platform().loop->TickCount()));
  upperBound_ = calibrationTime_ + programmingTime_;
  view_->SetProgressRange(kProgressBar, 1, upperBound_);
  SetPosition(kProgressStep);
  log_->Write("AutoFwDlg::OnInitDialog progressBar upper range %lu", static_cast<unsigned long>(upperBound_));
  app_.Platform().loop->SetTimer(window_, kTimerId, kTimerPeriodMs);

  if (calibrationTime_ != 0) {
    log_->Write("AutoFwDlg::OnInitDialog device is calibrating.");
    downloadCalled_ = false;
  } else {
    downloadCalled_ = true;
    CallJobDownload();
  }
  view_->SetControlText(kCloseButton, app_.LoadText(text::kClose));
  view_->EnableControl(kCloseButton, false);
  closeEnabled_ = false;
  BringToForeground();
}

// From one minute on, the time is given in minutes and rounded up only when more than 10 seconds
// are left over: 125000 gives 2 minutes, 150000 gives 3. Below that, whole seconds are shown, so
// 45500 gives 45.
std::string CAutoFwDlDlg::DurationText(uint32_t totalMs) const {
  if (totalMs >= 60000) {
    uint32_t minutes = totalMs / 60000;
    if (totalMs % 60000 > 10000) ++minutes;
    return FillValuePlaceholder(app_.LoadText(text::kTakesMinutes), std::to_string(minutes));
  }
  return FillValuePlaceholder(app_.LoadText(text::kTakesSeconds), std::to_string(totalMs / 1000));
}

void CAutoFwDlDlg::SetPosition(uint32_t position) {
  // Never passes the end of the bar. A bound of 0 means that the range is not set yet, so the
  // position is taken as it is.
  position_ = std::min(position, upperBound_ == 0 ? position : upperBound_);
  view_->SetProgressPosition(kProgressBar, position_);
}

void CAutoFwDlDlg::OnTimer(unsigned id) {
  if (id != kTimerId) return;
  ++sharedTickCounter;
  if (position_ + 1 >= upperBound_) {
    log_->Write(" - AutoFwDlg::OnTimer(), progressbar complete with tick %lu",
                static_cast<unsigned long>(app_.Platform().loop->TickCount()));
    app_.Platform().loop->KillTimer(window_, kTimerId);
    BringToForeground();
    SetPosition(upperBound_);
    for (int control : {kWhatText, kWarningText, kPrinterText, kDurationText}) view_->EnableControl(control, false);
    view_->ShowControl(kClosingText, true);
    view_->EnableControl(kCloseButton, true);
    closeEnabled_ = true;
    view_->SetFocus(kCloseButton);
    // The printer is done: the machine may shut down again.
    inhibitor_.reset();
    if (app_.rebootRequested) {
      log_->Write(" - AutoFwDlg::OnTimer(), noted forwarded Reboot Request");
      app_.rebootRequested = false;
      Restart();
    }
    return;
  }
  SetPosition(position_ + kProgressStep);
  if (downloadCalled_ || sharedTickCounter % kStatusReadingTicks != 0) return;

  log_->Write("AutoFwDlDlg - AutoFwDlg::OnTimer() - Reading ProductStatusDyn.");
  // A fresh document for every reading: a page without a status element
  // reads as no status, not as the one of the reading before.
  ProductStatusDyn document;
  if (!app_.ReadXMLFile(connection_, "/DevMgmt/ProductStatusDyn.xml", &document)) {
    log_->Write("AutoFwDlDlg - AutoFwDlg::OnTimer() - ReadXMLFile failed.");
    CallDownload();
    return;
  }
  const std::string& status = document.statusCategory;
  log_->Write("AutoFwDlDlg - AutoFwDlg::OnTimer() - Printer status %s.", status);
  processingCount_ = status == kStatusProcessing ? processingCount_ + 1 : 0;
  const bool calibrating =
      status == kStatusCalibrating || (status == kStatusProcessing && processingCount_ < kProcessingReadingsBeforeDone);
  if (!calibrating) {
    log_->Write("AutoFwDlDlg - AutoFwDlg::OnTimer() - Device is no longer calibrating. Setting Progress Bar to "
                "position %d",
                static_cast<int>(calibrationTime_));
    CallDownload();
    return;
  }
  log_->Write("AutoFwDlDlg - AutoFwDlg::OnTimer() - Device is still calibrating.");
  if (position_ + 1 >= calibrationTime_) {
    log_->Write("AutoFwDlDlg - AutoFwDlg::OnTimer() - Device calibrationTime expired.");
    CallDownload();
  }
}

void CAutoFwDlDlg::CallDownload() {
  SetPosition(calibrationTime_);
  log_->Write("AutoFwDlDlg - AutoFwDlg::callDownload - Calling download...");
  downloadCalled_ = true;
  CallJobDownload();
}

void CAutoFwDlDlg::CallJobDownload() {
  if (job_ == nullptr) return;
  const int result = job_->download();
  if (result == 0) return;
  // The printer did not get its data: the bar must not run to its thanks.
  log_->Write("AutoFwDlg - download failed with code %d, the dialog ends", result);
  downloadResult_ = result;
  EndDialog(kDownloadFailed);
}

// While the bar is not full, the session is asked to wait and the request is remembered; OnTimer
// restarts the machine once the bar is complete.
bool CAutoFwDlDlg::OnQueryEndSession() {
  if (position_ < upperBound_) {
    log_->Write("AutoFwDlg::OnQueryEndSession(), timer not expired, not ok to End Session");
    app_.rebootRequested = true;
    return false;
  }
  log_->Write("AutoFwDlg::OnQueryEndSession(), timer expired, Ok to End Session");
  return true;
}

void CAutoFwDlDlg::OnEndSession(bool ending) {
  log_->Write("AutoFwDlg::OnEndSession(), session %s ending, dialog timer %s expired",
              std::string(ending ? "is" : "is NOT"), std::string(position_ < upperBound_ ? "is NOT" : "is"));
}

void CAutoFwDlDlg::OnHelp() {
  const std::string text = FillValuePlaceholder(app_.LoadText(text::kVersion), kApplicationVersion) + "\r\n\r\n" +
                           app_.LoadText(text::kLegalNotice);
  app_.ShowMessageBox(text, app_.LoadText(text::kPrinterUpdateTitle));
}

void CAutoFwDlDlg::OnPaint() {
  // Each repaint brings the dialog to the front again, except when the user has minimized it.
  if (!view_->IsMinimized()) BringToForeground();
}

// Only marks the end: the modal loop sees ended_ and returns, and DoModal then takes the window
// down.
void CAutoFwDlDlg::EndDialog(int result) {
  result_ = result;
  ended_ = true;
}

void CAutoFwDlDlg::BringToForeground() { view_->BringToForeground(); }

bool CAutoFwDlDlg::EnableShutdownPrivilege() {
  // Asking logind to restart needs no privilege of the process's own.
  return true;
}

void CAutoFwDlDlg::Restart() {
  EnableShutdownPrivilege();
  platform::SessionServices* session = app_.Platform().session;
  // This text is logged when there are no session services; otherwise Reboot can put its own
  // reason here. A failed restart is only logged, and the dialog stays open.
  std::string problem = "no session services";
  if (session == nullptr || !session->Reboot(problem)) {
    log_->Write(" - AutoFwDlg::OnTimer(), the machine cannot be restarted: %s", problem);
  }
}
