#pragma once
// The modal dialog in which the user sees the printer's firmware situation
// and chooses the printer's user-interface language and its country. Two
// pages share one window: the firmware page explains how the printer's
// firmware compares with the update's, the language and location page holds
// the two drop-down lists. Confirming the second page hands the choice to
// the job's SetLanguageAndCountrySelected and closes the dialog.
//
// While it is open the dialog is the program's main window: its title is
// text 253, and it keeps itself in front once the lists have been shown.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/MessageLoop.h"
#include "platform/ui/DropDownList.h"

class CDownloaderApp;
class CDebug;
class FwLocDl;

namespace platform {
class DialogView;
}

class SelectLangLocDlg {
 public:
  // Control ids of dialog template 130.
  static constexpr int kNextButton = 1;
  static constexpr int kCancelButton = 2;
  static constexpr int kBackButton = 1025;
  static constexpr int kLanguageList = 1010;
  static constexpr int kCountryList = 1011;
  static constexpr int kFirstText = 1006;
  static constexpr int kSecondText = 1021;
  static constexpr int kLanguageLabel = 1016;
  static constexpr int kCountryLabel = 1017;
  static constexpr unsigned kTimerId = 16;

  // Dialog modes: how the printer's firmware compares with the update's.
  static constexpr int kFirmwareOlder = 0;
  static constexpr int kFirmwareEqual = 1;
  static constexpr int kFirmwareNewer = 2;
  static constexpr int kSettingsOnly = 3;  // no firmware page, no Back or Cancel

  // Pages.
  static constexpr int kFirmwarePage = 0;
  static constexpr int kLanguagePage = 1;

  // End codes of DoModal.
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;

  SelectLangLocDlg(CDownloaderApp& app, FwLocDl& job, int dialogMode);
  ~SelectLangLocDlg();
  SelectLangLocDlg(const SelectLangLocDlg&) = delete;
  SelectLangLocDlg& operator=(const SelectLangLocDlg&) = delete;

  // Runs the dialog: 1 after the language and location page was confirmed,
  // 2 after Cancel, Escape or the close box, -1 when it could not be shown
  // or the program is quitting.
  int DoModal();

 private:
  CDownloaderApp& application;
  FwLocDl& job;

 public:
  // What SetLanguageAndCountrySelected returned; read by the job once the
  // dialog has closed.
  int resultCode = 0;

 private:
  int page;
  int dialogMode;
  bool listsFilled = false;
  uint32_t backgroundBrush;  // 0xRRGGBB of the window and all its controls
  std::map<std::string, std::string> languageNames;  // language code -> display text
  std::map<std::string, std::string> countryNames;   // country key -> display text
  platform::DropDownList languageList{kLanguageList};
  platform::DropDownList countryList{kCountryList};

  bool WindowProcedure(const platform::Message& message);
  void OnInitDialog();
  void FillLists();
  void FillList(platform::DropDownList& list, const std::map<std::string, std::string>& names,
                const std::vector<std::string>& supported, bool skipUnknown);
  void OnNext();
  void OnBack();
  void OnTimer(unsigned id);
  void OnHelp();
  void EndDialog(int endCode);
  void SelectCurrent(platform::DropDownList& list, std::map<std::string, std::string>& names,
                     const std::string& current);
  std::string SelectedKey(const platform::DropDownList& list, const std::map<std::string, std::string>& names,
                          const std::string& current) const;

  CDebug* log_;
  platform::WindowId window_ = 0;
  std::unique_ptr<platform::DialogView> view_;
  bool helpBoxOpen_ = false;
  bool hidden_ = false;
  bool ended_ = false;
  int endCode_ = -1;
};
