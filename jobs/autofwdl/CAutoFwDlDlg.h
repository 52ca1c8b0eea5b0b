#pragma once
// The modal dialog the user sees while a printer takes new firmware or new
// language settings. It has no Cancel button: its one button, Close, stays
// disabled until the bar has run through the time the printer needs. With a
// calibration time the dialog first reads the printer's status until it
// stops calibrating and only then calls the job's download. While the bar
// runs it refuses to let the session end; a request to end it, here or in a
// wait before, makes the dialog restart the machine once the bar completes.
#include <cstdint>
#include <memory>
#include <string>

#include "discovery/PrinterConnection.h"
#include "platform/loop/MessageLoop.h"

class CDebug;
class CDownloaderApp;
class DownloaderTool;

namespace platform {
class DialogView;
class ShutdownInhibitor;
}  // namespace platform

class CAutoFwDlDlg {
 public:
  // Control ids of dialog template 102.
  static constexpr int kCloseButton = 1;
  static constexpr int kProgressBar = 1000;
  static constexpr int kWhatText = 1001;
  static constexpr int kWarningText = 1002;
  static constexpr int kPrinterText = 1003;
  static constexpr int kDurationText = 1004;
  static constexpr int kClosingText = 1005;
  static constexpr unsigned kTimerId = 5;
  static constexpr unsigned kAboutCommand = 16;

  // Results of DoModal.
  static constexpr int kClosed = 1;
  static constexpr int kEscaped = 2;
  // The job's download, called by the dialog, failed: the dialog ended at
  // once (before it was shown when the download came first) and
  // DownloadResult() has the job's code.
  static constexpr int kDownloadFailed = 3;

  CAutoFwDlDlg(CDownloaderApp& app, DownloaderTool* job);
  ~CAutoFwDlDlg();
  CAutoFwDlDlg(const CAutoFwDlDlg&) = delete;
  CAutoFwDlDlg& operator=(const CAutoFwDlDlg&) = delete;

  void setParameters(int displayMode, int programmingSeconds, int calibrationSeconds, std::string model,
                     PrinterConnection connection);
  // Keeps the machine from shutting down until the bar completes.
  void HoldShutdownInhibitor(std::unique_ptr<platform::ShutdownInhibitor> inhibitor);
  // Runs the dialog: 1 when Close ended it, 2 for Escape, -1 when it could
  // not be shown or the program is quitting.
  int DoModal();

  // What the job's download returned, 0 until it failed.
  int DownloadResult() const { return downloadResult_; }

  // The tick counter shared by every dialog of the run; it starts at 4.
  static uint32_t TickCounter();

 private:
  bool WindowProcedure(const platform::Message& message);
  void OnInitDialog();
  void OnTimer(unsigned id);
  bool OnQueryEndSession();
  void OnEndSession(bool ending);
  void OnHelp();
  void OnPaint();
  void EndDialog(int result);
  void CallDownload();
  // The job's download; a failure ends the dialog.
  void CallJobDownload();
  void SetPosition(uint32_t position);
  void BringToForeground();
  bool EnableShutdownPrivilege();
  void Restart();
  std::string DurationText(uint32_t totalMs) const;

  CDownloaderApp& app_;
  CDebug* log_;
  DownloaderTool* job_;
  int downloadResult_ = 0;
  uint32_t programmingTime_ = 0;  // ms
  uint32_t calibrationTime_ = 0;  // ms
  uint32_t upperBound_ = 0;       // ms
  int displayMode_ = 0;
  bool downloadCalled_ = false;
  int processingCount_ = 0;
  std::string model_;
  std::string title_;
  PrinterConnection connection_;
  uint32_t position_ = 0;
  platform::WindowId window_ = 0;
  std::unique_ptr<platform::DialogView> view_;
  std::unique_ptr<platform::ShutdownInhibitor> inhibitor_;
  bool closeEnabled_ = false;
  bool ended_ = false;
  int result_ = -1;
};
