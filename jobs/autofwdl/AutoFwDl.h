#pragma once
// The automatic firmware update: finds the installed printer, reads its model
// and firmware datecode, and when the manifest offers newer firmware for that
// model and the printer is ready, sends the firmware file and shows the
// progress dialog while the printer programs itself and restarts. It asks the
// user nothing.
#include <memory>
#include <string>

#include "app/DownloaderTool.h"
#include "discovery/PrinterConnection.h"
#include "xml/AutoFwDl_PrintJob.h"

class CDebug;
class CDownloaderApp;

namespace platform {
class ShutdownInhibitor;
}

class AutoFwDl : public DownloaderTool {
 public:
  explicit AutoFwDl(CDownloaderApp& app);
  ~AutoFwDl() override;

  bool start(std::string xml) override;
  // The firmware is sent before the dialog opens: nothing to do here.
  int download() override { return 0; }

  // The job's steps; ending_ tells how they ended.
  bool startImpl(std::string xml);
  bool EvaluateProductInformation();
  bool EvaluateProductStatus();
  // Waits up to about five minutes for a ready printer, reading its status
  // every 15 seconds.
  bool EvaluateDeviceStatus();
  bool DisplayDialog();

  const tag_AutoFwDl_Model* CurrentRecord() const { return current_; }

 private:
  CDebug* log_;
  AutoFwDl_PrintJob section_;
  CDownloaderApp* app_;
  const tag_AutoFwDl_Model* current_ = nullptr;
  int ending_ = 0;  // a code of AutoFwDlCodes.h
  PrinterConnection connection_;
  std::string productName_;
  std::unique_ptr<platform::ShutdownInhibitor> inhibitor_;
};
