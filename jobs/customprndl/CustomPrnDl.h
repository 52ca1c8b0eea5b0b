#pragma once
// The custom print download: sends ready-made print files (a test page) that
// match the user's language and the printer's default paper size, once the
// printer is in no state that forbids it, and tells the user the outcome in
// one message box. It never runs while a firmware download is in progress.
#include <string>
#include <vector>

#include "app/DownloaderTool.h"
#include "discovery/PrinterConnection.h"
#include "xml/CustomPrnDl_PrintJob.h"

class CDebug;
class CDownloaderApp;

class CustomPrnDl : public DownloaderTool {
 public:
  explicit CustomPrnDl(CDownloaderApp& app);
  ~CustomPrnDl() override;

  // Runs the job and shows its message; true only when the files were sent
  // to a ready printer.
  bool start(std::string xml) override;
  int download() override { return 0; }

  // The job's steps; returns the code that selects the final message.
  int startImpl(std::string xml);
  bool showErrorMsg(int code);
  bool DetermineDownloadFiles(std::string language, std::string paperSize);
  int DownloadFilesToPrinter(PrinterConnection connection);

  const std::vector<std::string>& FilesToSend() const { return files_; }

 private:
  CustomPrnDl_PrintJob section_;
  CDownloaderApp* app_;
  CDebug* log_;
  PrinterConnection connection_;
  std::vector<std::string> files_;
  std::string mode_ = "REGULAR";
};
