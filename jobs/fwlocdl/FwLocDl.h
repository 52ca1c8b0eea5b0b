#pragma once
// The firmware and localization download: finds the installed printer, reads
// its configuration, capabilities and status, decides whether its firmware
// must be replaced by the manifest's, lets the user choose the printer's
// language and country, writes that choice back to the printer, and sends
// the localization file, the firmware or both as one bundle (or only
// restarts the printer) while the progress dialog follows it. When the job
// ends in an unattended mode it starts the manifest's follow-up program.
//
// The job's state is open to the language and location dialog, which reads
// the printer's documents and hands the user's choice back through
// SetLanguageAndCountrySelected.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/DownloaderTool.h"
#include "delivery/ByteStream.h"
#include "discovery/PrinterConnection.h"
#include "xml/FwLocDl_PrintJob.h"
#include "xml/ProductConfigCap.h"
#include "xml/ProductConfigDyn.h"
#include "xml/ProductStatusDyn.h"

class CDebug;
class CDownloaderApp;

class FwLocDl : public DownloaderTool {
 public:
  explicit FwLocDl(CDownloaderApp& app);
  // Starts the manifest's follow-up program, except in "STANDALONE".
  ~FwLocDl() override;
  FwLocDl(const FwLocDl&) = delete;
  FwLocDl& operator=(const FwLocDl&) = delete;

  // Runs the job and shows the message for its result (in the interactive
  // modes); true when no message was shown.
  bool start(std::string xml) override;
  // Sends the prepared bytes to the printer; called by the progress dialog.
  // 0, or 8 when the spooler did not take them.
  int download() override;

  // The job from the manifest text to the hand-over to SendPrintJob; returns
  // the result code that showErrorMsg turns into a message.
  int startImpl(std::string xml);
  // The manifest's Download entry for the printer's make and model (trimmed
  // in the configuration document on the way) into chosenDownload.
  bool FindDownloadNode();
  // Packages what must be sent, waits for a ready printer and opens the
  // progress dialog (or says that there is nothing to do).
  int SendPrintJob();
  // The chosen Download entry's localization for the language, or none.
  void FindLocalization(std::string language);
  // The user's choice from the language and location dialog: decides how the
  // printer takes it over and writes the settings document to it. 0, 9 when
  // the configuration could not be read again, 10 when the write failed.
  int SetLanguageAndCountrySelected(std::string language, std::string country);
  // Shows the message for a result code in "STANDALONE" and "UI_TESTING";
  // true when nothing was shown.
  bool showErrorMsg(int code);

  // ---- The job's state, in the order it is built.
  ProductConfigDyn configuration;
  ProductConfigCap capabilities;
  ProductStatusDyn status;

 private:
  CDebug* log_;

 public:
  FwLocDl_PrintJob manifest;
  tag_Download chosenDownload;
  const tag_Firmware* firmwareToSend = nullptr;          // into chosenDownload
  const tag_Localization* localizationToSend = nullptr;  // into chosenDownload
  bool settingsChanged = false;

 private:
  CDownloaderApp* application_;

 public:
  PrinterConnection connection;
  std::string mode = "AUTO_ALWAYS_PROMPT";
  uint32_t deviceDateCode = 0;
  uint32_t fileDateCode = 0;
  ByteStream bundleStream;

 private:
  // "UI_TESTING": every message and dialog of the job, one after another,
  // without a printer.
  void RunTestWalkThrough();
  // "FWLOC_MUTEX": 1 when this process holds it now, else the job's result.
  int TakeInstanceMutex();
  // The printer from the user's selection or the registry; a value when the
  // job ends there.
  std::optional<int> FindPrinter();
  bool ShowLanguageDialog() const;
  // A value when the job ends with the dialog.
  std::optional<int> OpenLanguageDialog();
  // SendPrintJob from the wait for a ready printer to the progress dialog.
  int SendPrepared(const std::vector<std::string>& waitStates, const std::vector<std::string>& exitStates,
                   int displayMode, int64_t time);
  // What download() handed to the spooler, for the report.
  void RecordSent();
  bool firmwareSent_ = false;
};
