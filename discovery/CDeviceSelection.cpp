/*
 * Shows the installed printers in a modal list and lets the user leave with one only after it
 * could be reached. DoModal registers a window, builds the dialog and runs the message loop, whose
 * messages come to WindowProcedure. OnOK copies the chosen row into the m_str fields and tries to
 * read a status page from that printer before the dialog may end. EndDialog only records the
 * result and sets ended_, the flag handed to the modal loop. The rows come from the application's
 * installedDevices, which must be filled before DoModal.
 */
#include "discovery/CDeviceSelection.h"

#include "app/CDownloaderApp.h"
#include "app/ModalLoop.h"
#include "app/SharedTexts.h"
#include "app/TextNumbers.h"
#include "app/TextPlaceholders.h"
#include "platform/ui/DialogView.h"
#include "platform/ui/Ui.h"
#include "xml/ProductStatusDyn.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;  // 0xRRGGBB

// The position in kColumns becomes the column number, so its order must agree with the cells of
// each row in OnInitDialog and with the column numbers read in OnOK. Hidden columns still carry
// data that OnOK needs.
struct Column {
  int heading;
  int width;  // pixels; 0 hides the column
};

// The device list's columns: name, address, device id, host name.
constexpr Column kColumns[] = {
    {text::kDeviceHeading, 300},
    {text::kPortOrAddressHeading, 200},
    {text::kDeviceIdHeading, 0},
    {text::kHostnameHeading, 0},
};

// Blank text gives an empty string. In "  USB001 " the first kept character is at 2 and the last
// at 7, so 7 - 2 + 1 = 6 characters are taken.
std::string Trimmed(const std::string& text) {
  constexpr const char* kWhiteSpace = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

}  // namespace

CDeviceSelection::CDeviceSelection(CDownloaderApp& app) : m_pApp(&app), log_(app.Log()) {}

CDeviceSelection::~CDeviceSelection() = default;

// GetInstalledPrinter puts the word USB or FILE in place of a device id for such ports; anything
// else, an empty id included, counts as a network printer.
eIoType CDeviceSelection::IoTypeOfDeviceId(const std::string& deviceId) {
  if (deviceId == "USB") return IO_USB;
  if (deviceId == "FILE") return IO_FILE;
  return IO_NETWORK;
}

int CDeviceSelection::DoModal() {
  platform::MessageLoop& loop = *m_pApp->Platform().loop;
  window_ = loop.RegisterWindow([this](const platform::Message& message) { return WindowProcedure(message); });
  view_ = m_pApp->Platform().ui->CreateDialog(platform::kDeviceSelectionDialog, window_, loop);
  // The window is registered first because the dialog is created with it, so it has to be given
  // back when no dialog can be made.
  if (!view_) {
    log_->Write("DeviceSelectionDlg- DoModal: the dialog cannot be shown");
    loop.UnregisterWindow(window_);
    return -1;
  }
  OnInitDialog();
  view_->Show();
  RunModalLoop(loop, ended_);
  view_->Close();
  loop.UnregisterWindow(window_);
  view_.reset();
  return result_;
}

bool CDeviceSelection::WindowProcedure(const platform::Message& message) {
  switch (message.type) {
    case platform::MessageType::Command:
      if (message.id == static_cast<unsigned>(kOkButton)) {
        if (message.flag) LogImpliedCommand("OK");
        OnOK();
      } else if (message.id == static_cast<unsigned>(kCancelButton)) {
        if (message.flag) LogImpliedCommand("Cancel");
        EndDialog(kCancelled);
      }
      return true;
    case platform::MessageType::Help:
      OnHelp();
      return true;
    case platform::MessageType::QueryEndSession:
      return true;  // a selection holds nothing that the end of the session could harm
    case platform::MessageType::Timer:
    case platform::MessageType::EndSession:
    case platform::MessageType::Quit:
    case platform::MessageType::SysCommand:
    case platform::MessageType::Paint:
      return true;
  }
  return true;
}

void CDeviceSelection::OnInitDialog() {
  view_->SetControlText(kOkButton, m_pApp->LoadText(text::kNext));
  view_->SetControlText(kCancelButton, m_pApp->LoadText(text::kCancel));
  view_->SetTitle(m_pApp->LoadText(text::kPrinterUpdateTitle));
  view_->SetControlText(kPromptText, m_pApp->LoadText(text::kSelectAPrinter));
  view_->SetBackgroundColour(kWhite);  // the window and every control
  m_nSelected = -1;

  int column = 0;
  for (const Column& each : kColumns) {
    view_->InsertListColumn(kDeviceList, column++, m_pApp->LoadText(each.heading), each.width);
  }
  // The count says how many slots are in use; the table's size caps it as well, so no slot beyond
  // the table is read.
  for (uint32_t i = 0; i < m_pApp->installedDeviceCount && i < m_pApp->installedDevices.size(); ++i) {
    const InstalledDevice& device = m_pApp->installedDevices[i];
    view_->InsertListRow(kDeviceList, static_cast<int>(i),
                         {device.friendlyName, device.ipAddress, device.mac, device.hostname});
  }
  view_->SetListStyle(kDeviceList, /*fullRowSelect=*/true, /*gridLines=*/true);
}

void CDeviceSelection::OnOK() {
  // The last of the selected rows; with none selected, the row chosen before.
  for (int row : view_->SelectedListRows(kDeviceList)) m_nSelected = row;
  // A value of -1 here means that no row has been chosen since the dialog opened; it stays open
  // after the warning.
  if (m_nSelected == -1) {
    m_pApp->ShowFrameworkMessageBox(text::kSelectAPrinter, platform::MessageBoxIcon::Warning);
    return;
  }
  m_strModel = view_->ListCellText(kDeviceList, m_nSelected, kNameColumn);
  m_strAddress = Trimmed(view_->ListCellText(kDeviceList, m_nSelected, kAddressColumn));
  m_strDeviceID = view_->ListCellText(kDeviceList, m_nSelected, kDeviceIdColumn);
  m_strHostname = Trimmed(view_->ListCellText(kDeviceList, m_nSelected, kHostnameColumn));

  PrinterConnection printer;
  printer.printerName = m_strModel;
  printer.macAddress = m_strDeviceID;
  printer.ipAddress = m_strAddress;
  // For USB and FILE ports the address column holds the port name, so one value fills both fields,
  // and HostOf later picks between them by ioType.
  printer.port = m_strAddress;
  printer.hostName = m_strHostname;
  printer.ioType = IoTypeOfDeviceId(m_strDeviceID);

  view_->SetWaitCursor(true);
  log_->Write("DeviceSelectionDlg- OnOK: Attempt to read ProductStatusDyn from printer");
  ProductStatusDyn status;
  const int result = m_pApp->TryToCommunicateWithDevice(printer, "/DevMgmt/ProductStatusDyn.xml", &status);
  view_->SetWaitCursor(false);

  // Both 0 and 93 accept the printer, and 93 also marks it as rediscovered. The address is read
  // back from printer as it stands after the call.
  if (result == 0 || result == 93) {
    if (result == 93) m_pApp->printerRediscovered = true;
    m_strAddress = printer.ipAddress;
    EndDialog(kOk);
    return;
  }
  // Any other result leaves the dialog open, so that another printer can be chosen. A FILE port
  // gets the USB message.
  const int message = printer.ioType == IO_NETWORK ? text::kNetworkPrinterNotFound : text::kUsbPrinterNotReachable;
  m_pApp->ShowMessageBox(m_pApp->LoadText(message), m_pApp->LoadText(text::kPrinterUpdateTitle));
}

void CDeviceSelection::OnHelp() {
  const std::string text = FillValuePlaceholder(m_pApp->LoadText(text::kVersion), kApplicationVersion) + "\r\n\r\n" +
                           m_pApp->LoadText(text::kLegalNotice);
  m_pApp->ShowMessageBox(text, m_pApp->LoadText(text::kPrinterUpdateTitle));
}

void CDeviceSelection::LogImpliedCommand(const char* command) {
  log_->Write("DeviceSelectionDlg- no one can answer the dialog here: %s implied with %u printer(s) listed",
              std::string(command), static_cast<unsigned>(m_pApp->installedDeviceCount));
}

void CDeviceSelection::EndDialog(int result) {
  result_ = result;
  ended_ = true;
}
