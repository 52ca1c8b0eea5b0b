// "UI_TESTING": every message and dialog of the job, one after another, with
// the printer's documents taken from files and a made-up printer, so that
// each can be looked at without a printer.
#include "app/CDownloaderApp.h"
#include "discovery/CDeviceSelection.h"
#include "jobs/autofwdl/CAutoFwDlDlg.h"
#include "jobs/fwlocdl/FwLocDl.h"
#include "jobs/fwlocdl/SelectLangLocDlg.h"

namespace {

struct ProgressForm {
  int displayMode;
  int programmingSeconds;
  int calibrationSeconds;
};

}  // namespace

// The steps run in a fixed order because the later ones show what the earlier ones loaded. Return
// values are not looked at, so cancelling one dialog just leads to the next.
void FwLocDl::RunTestWalkThrough() {
  // A made-up bundle date, which the help box of SelectLangLocDlg shows as the update's firmware
  // version.
  fileDateCode = 20100101;
  connection.ioType = IO_FILE;
  application_->ReadXMLFile(connection, "/DevMgmt/ProductConfigDyn.xml", &configuration);
  application_->ReadXMLFile(connection, "/DevMgmt/ProductConfigCap.xml", &capabilities);
  application_->ReadXMLFile(connection, "/DevMgmt/ProductStatusDyn.xml", &status);

  // Comes after the reads, since the message for newer firmware quotes the configuration's date.
  // Code 12 stands in for 6 to 10 as well, which share its text.
  for (int code : {97, 95, 94, 98, 20, 13, 17, 12, 21, 2}) showErrorMsg(code);

  // Overwrites the first installed device in place, and the count of 1 below makes it the whole
  // list.
  InstalledDevice& placeholder = application_->installedDevices[0];
  placeholder.friendlyName = "Corvane Color Brivora XXXXYYYYZZZZ";
  placeholder.ipAddress = "255.255.255.255";
  placeholder.mac = "1:1:1:1:1";
  application_->installedDeviceCount = 1;
  {
    CDeviceSelection selection(*application_);
    selection.DoModal();
  }

  for (int dialogMode : {SelectLangLocDlg::kSettingsOnly, SelectLangLocDlg::kFirmwareOlder,
                         SelectLangLocDlg::kFirmwareEqual, SelectLangLocDlg::kFirmwareNewer}) {
    // Confirming here runs the job's real SetLanguageAndCountrySelected, which writes through the
    // file connection set above.
    SelectLangLocDlg dialog(*application_, *this, dialogMode);
    dialog.DoModal();
  }

  for (const ProgressForm& form : {ProgressForm{3, 20, 200}, ProgressForm{4, 2, 0}, ProgressForm{6, 2, 0},
                                   ProgressForm{5, 61, 0}}) {
    CAutoFwDlDlg dialog(*application_, this);
    dialog.setParameters(form.displayMode, form.programmingSeconds, form.calibrationSeconds, manifest.printerFamily,
                         connection);
    dialog.DoModal();
  }
}
