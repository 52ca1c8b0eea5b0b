#pragma once
// The modal dialog in which the user picks one of the installed printers of
// a driver (the application's device table). OK checks that the chosen
// printer answers by reading its status document, falling back to its host
// name and hardware address; a printer that does not answer leaves the
// dialog open for another choice. Cancel ends it.
#include <memory>
#include <string>

#include "discovery/PrinterConnection.h"
#include "platform/loop/MessageLoop.h"

class CDebug;
class CDownloaderApp;

namespace platform {
class DialogView;
}  // namespace platform

class CDeviceSelection {
 public:
  // Control ids of dialog template 235.
  static constexpr int kOkButton = 1;
  static constexpr int kCancelButton = 2;
  static constexpr int kDeviceList = 1022;
  static constexpr int kPromptText = 1024;
  // Columns of the device list.
  static constexpr int kNameColumn = 0;
  static constexpr int kAddressColumn = 1;
  static constexpr int kDeviceIdColumn = 2;
  static constexpr int kHostnameColumn = 3;

  // Results of DoModal.
  static constexpr int kOk = 1;
  static constexpr int kCancelled = 2;

  // The dialog has no parent window.
  explicit CDeviceSelection(CDownloaderApp& app);
  ~CDeviceSelection();
  CDeviceSelection(const CDeviceSelection&) = delete;
  CDeviceSelection& operator=(const CDeviceSelection&) = delete;

  // Runs the dialog: 1 for OK, 2 for Cancel, -1 when it could not be shown
  // or the program is quitting.
  int DoModal();

  // The connection kind that a row's device id ("USB", "FILE" or a hardware
  // address) stands for.
  static eIoType IoTypeOfDeviceId(const std::string& deviceId);

  // The chosen row: its address (after a successful check, the address that
  // answered), device id, printer name and host name.
  std::string m_strAddress;
  std::string m_strDeviceID;
  std::string m_strModel;
  std::string m_strHostname;
  // The row chosen at the last press of OK; -1 until one was chosen.
  int m_nSelected = -1;

 private:
  bool WindowProcedure(const platform::Message& message);
  void OnInitDialog();
  void OnOK();
  void OnHelp();
  // A command that the view answered itself because nobody can.
  void LogImpliedCommand(const char* command);
  void EndDialog(int result);

  CDownloaderApp* m_pApp;
  CDebug* log_;
  platform::WindowId window_ = 0;
  std::unique_ptr<platform::DialogView> view_;
  bool ended_ = false;
  int result_ = -1;
};
