#include "jobs/fwlocdl/SelectLangLocDlg.h"

#include <set>
#include <string_view>

#include "app/CDownloaderApp.h"
#include "app/SharedTexts.h"
#include "app/TextNumbers.h"
#include "app/TextPlaceholders.h"
#include "jobs/fwlocdl/FwLocDl.h"
#include "platform/loop/ModalLoop.h"
#include "platform/ui/DialogView.h"
#include "platform/ui/Ui.h"

namespace {

// Catalogue texts of this dialog.
constexpr int kLanguageLabelText = 116;
constexpr int kLocationLabelText = 117;
constexpr int kCurrentSettingsText = 120;
constexpr int kCancelText = 221;
constexpr int kMakeChangesText = 258;
constexpr int kNextText = 265;
constexpr int kBackText = 266;
constexpr int kPrinterFirmwareVersionText = 273;
constexpr int kBundleFirmwareVersionText = 274;

constexpr unsigned kFirstTimerPeriodMs = 100;
constexpr unsigned kTimerPeriodMs = 1000;
constexpr uint32_t kWhite = 0xFFFFFF;

struct TableEntry {
  std::string_view key;
  int text;
};

// The keys must be spelled as in the printer's capabilities document, because FillList leaves out
// a language that has no entry here.
constexpr TableEntry kLanguageTable[] = {
    {"en", 111}, {"fr", 112}, {"de", 113}, {"it", 114}, {"es", 115}, {"sv", 134}, {"da", 135}, {"no", 136},
    {"nl", 137}, {"fi", 138}, {"pt", 139}, {"tr", 140}, {"pl", 141}, {"ru", 142}, {"cs", 143}, {"hu", 144},
    {"zt", 145}, {"zs", 146}, {"ko", 147}, {"th", 148}, {"ar", 223}, {"bg", 224}, {"ca", 225}, {"el", 226},
    {"et", 227}, {"he", 228}, {"hr", 229}, {"id", 230}, {"ja", 235}, {"kk", 236}, {"lt", 237}, {"lv", 238},
    {"ro", 239}, {"sk", 241}, {"sl", 242}, {"uk", 243}, {"vi", 244}, {"sr", 245},
};

// The order here does not reach the user: the entries go into a sorted map, and the list follows
// the order of the printer's capabilities document.
constexpr TableEntry kCountryTable[] = {
    {"argentina", 149},      {"australia", 150},   {"austria", 151},       {"belarus", 152},
    {"belgium", 153},        {"brazil", 154},      {"brunei", 155},        {"bulgaria", 156},
    {"cambodia", 157},       {"canada", 158},      {"chile", 159},         {"china", 160},
    {"croatia", 161},        {"cyprus", 162},      {"czechRepublic", 163}, {"denmark", 164},
    {"egypt", 165},          {"estonia", 166},     {"finland", 167},       {"france", 168},
    {"germany", 169},        {"greece", 170},      {"hongKongSAR", 171},   {"hungary", 172},
    {"iceland", 173},        {"india", 174},       {"indonesia", 175},     {"ireland", 176},
    {"israel", 177},         {"italy", 178},       {"jordan", 179},        {"korea", 180},
    {"latvia", 181},         {"lebanon", 182},     {"liechtenstein", 183}, {"lithuania", 184},
    {"luxembourg", 185},     {"malaysia", 186},    {"malta", 187},         {"mexico", 188},
    {"morocco", 189},        {"netherlandsThe", 190}, {"newZealand", 191}, {"northAfrica", 192},
    {"norway", 193},         {"pakistan", 194},    {"philippines", 195},   {"peru", 196},
    {"poland", 197},         {"portugal", 198},    {"romania", 199},       {"russia", 200},
    {"saudiArabia", 201},    {"singapore", 202},   {"slovakia", 203},      {"slovenia", 204},
    {"southAfrica", 205},    {"spain", 206},       {"sriLanka", 207},      {"sweden", 208},
    {"switzerland", 209},    {"taiwan", 210},      {"thailand", 211},      {"tunisia", 212},
    {"turkey", 213},         {"unitedArabEmirates", 214}, {"unitedKingdom", 215}, {"ukraine", 216},
    {"unitedStates", 217},   {"vietnam", 218},     {"afghanistan", 219},
};

constexpr std::string_view kUnknownKey = "unk";

// The array's length is deduced, so a new entry needs no count changed. If a key came twice,
// emplace would keep the first.
template <std::size_t N>
std::map<std::string, std::string> BuildTable(const CDownloaderApp& app, const TableEntry (&entries)[N]) {
  std::map<std::string, std::string> table;
  for (const TableEntry& entry : entries) table.emplace(entry.key, app.LoadText(entry.text));
  // Gives "unk" an empty text, so that a lookup finds it and the country list can offer a blank
  // line.
  table.emplace(kUnknownKey, std::string());
  return table;
}

struct FirmwarePageTexts {
  int first;
  int second;
};

// The texts of the firmware page for dialog modes 0 to 2.
constexpr FirmwarePageTexts kFirmwarePageTexts[] = {
    {267, 268},  // the printer's firmware is older: Next updates it
    {269, 270},  // both are equal
    {281, 270},  // the printer's firmware is newer
};

}  // namespace

// Modes 0 to 2 open on the firmware page, and another mode, such as 3, opens on the language page.
// The catalogue texts are loaded here once, so the names do not change while the dialog is open.
SelectLangLocDlg::SelectLangLocDlg(CDownloaderApp& app, FwLocDl& fwLocDl, int mode)
    : application(app),
      job(fwLocDl),
      page(mode >= kFirmwareOlder && mode <= kFirmwareNewer ? kFirmwarePage : kLanguagePage),
      dialogMode(mode),
      backgroundBrush(kWhite),
      languageNames(BuildTable(app, kLanguageTable)),
      countryNames(BuildTable(app, kCountryTable)),
      log_(app.Log()) {}

// Defined here and not in the header, where DialogView is only declared: the unique_ptr needs the
// full type to destroy it.
SelectLangLocDlg::~SelectLangLocDlg() = default;

// An object serves one run, since the end and hidden flags are not reset. The window is registered
// first because the view is created for its id, and the failure path takes that registration back.
int SelectLangLocDlg::DoModal() {
  platform::MessageLoop& loop = *application.Platform().loop;
  window_ = loop.RegisterWindow([this](const platform::Message& message) { return WindowProcedure(message); });
  view_ = application.Platform().ui->CreateDialog(platform::kLanguageLocationDialog, window_, loop);
  if (!view_) {
    log_->Write("SelectLangLocDlg::DoModal - the dialog cannot be shown");
    loop.UnregisterWindow(window_);
    return -1;
  }
  // The lists need their view before OnInitDialog, which fills them through it.
  languageList.Attach(view_.get());
  countryList.Attach(view_.get());
  view_->SetBackgroundColour(backgroundBrush);
  OnInitDialog();
  view_->Show();
  // Blocks until EndDialog sets the flag. If the loop stops for another reason, the end code is
  // still its initial -1.
  platform::RunModalLoop(loop, ended_);
  // The window goes: the program has no main window any more.
  loop.KillTimer(window_, kTimerId);
  view_->Close();
  loop.UnregisterWindow(window_);
  // The lists were given a plain pointer to the view, so they let go of it before the view is
  // destroyed.
  languageList.Attach(nullptr);
  countryList.Attach(nullptr);
  view_.reset();
  return endCode_;
}

// Reports every message as handled, including the types it does nothing about.
bool SelectLangLocDlg::WindowProcedure(const platform::Message& message) {
  switch (message.type) {
    case platform::MessageType::Command:
      if (message.id == static_cast<unsigned>(kNextButton)) {
        OnNext();
      } else if (message.id == static_cast<unsigned>(kBackButton)) {
        OnBack();
      } else if (message.id == static_cast<unsigned>(kCancelButton)) {
        // Cancel, Escape or the close box; in dialog mode 3 only the last two.
        EndDialog(kIdCancel);
      }
      return true;
    case platform::MessageType::Timer:
      OnTimer(message.id);
      return true;
    case platform::MessageType::Help:
      OnHelp();
      return true;
    default:
      return true;
  }
}

// Runs at the start and after each page change. It first sets up the language page in full and
// then lets the firmware page override parts of it, so that moving forward again restores the
// texts and the Back button.
void SelectLangLocDlg::OnInitDialog() {
  const ProductConfigDyn& configuration = job.configuration;
  view_->SetTitle(application.LoadText(text::kPrinterUpdateTitle));

  view_->SetControlText(kNextButton, application.LoadText(kNextText));
  view_->ShowControl(kNextButton, true);
  view_->SetControlText(kBackButton, application.LoadText(kBackText));
  view_->ShowControl(kBackButton, true);
  view_->EnableControl(kBackButton, true);
  view_->SetControlText(kCancelButton, application.LoadText(kCancelText));
  view_->ShowControl(kCancelButton, true);

  view_->SetControlText(kFirstText,
                        FillValuePlaceholder(application.LoadText(kCurrentSettingsText), configuration.makeAndModel));
  view_->SetControlText(kSecondText, application.LoadText(kMakeChangesText));
  view_->SetControlText(kLanguageLabel, application.LoadText(kLanguageLabelText));
  view_->SetControlText(kCountryLabel, application.LoadText(kLocationLabelText));

  // Filled once, so going back to the firmware page and forward again keeps what the user has
  // picked.
  if (!listsFilled) FillLists();

  if (page == kFirmwarePage) {
    // The mode is used directly as the index into the three pairs, hence the range check. Mode 2
    // takes texts 281 and 270.
    if (dialogMode >= kFirmwareOlder && dialogMode <= kFirmwareNewer) {
      const FirmwarePageTexts& texts = kFirmwarePageTexts[dialogMode];
      view_->SetControlText(kFirstText,
                            FillValuePlaceholder(application.LoadText(texts.first), configuration.firmwareDate));
      view_->SetControlText(kSecondText,
                            FillValuePlaceholder(application.LoadText(texts.second), configuration.firmwareDate));
    }
    for (int control : {kLanguageLabel, kCountryLabel, kLanguageList, kCountryList}) view_->ShowControl(control, false);
    // Back stays visible but disabled here, as there is no earlier page.
    view_->EnableControl(kBackButton, false);
  } else {
    if (page == kLanguagePage) {
      for (int control : {kLanguageLabel, kCountryLabel, kLanguageList, kCountryList}) {
        view_->ShowControl(control, true);
      }
      // Must follow the general setup above, which has just shown both buttons.
      if (dialogMode == kSettingsOnly) {
        view_->ShowControl(kBackButton, false);
        view_->ShowControl(kCancelButton, false);
      }
    }
    // The timer starts with the language page, so the dialog does not push itself forward before
    // that. The first tick is asked for after 100 ms, and OnTimer asks for the later ones at 1000
    // ms.
    application.Platform().loop->SetTimer(window_, kTimerId, kFirstTimerPeriodMs);
  }
  // The focus stays where the view puts it by default.
}

void SelectLangLocDlg::FillLists() {
  const ProductConfigDyn& configuration = job.configuration;
  const ProductConfigCap& capabilities = job.capabilities;
  languageList.ShowWindow(true);
  // "unk" is no language to offer; as a country it is an empty entry.
  FillList(languageList, languageNames, capabilities.supportedLanguages, true);
  SelectCurrent(languageList, languageNames, configuration.currentLanguage);
  FillList(countryList, countryNames, capabilities.supportedCountries, false);
  SelectCurrent(countryList, countryNames, configuration.currentCountry);
  listsFilled = true;
}

void SelectLangLocDlg::FillList(platform::DropDownList& list, const std::map<std::string, std::string>& names,
                                const std::vector<std::string>& supported, bool skipUnknown) {
  int result = 0;
  // A code the printer lists again is in the list already: each entry comes
  // once, however long the printer's list (a sorted list takes each added
  // entry in time that grows with its length).
  std::set<std::string_view> added;
  for (const std::string& key : supported) {
    if (skipUnknown && key == kUnknownKey) continue;
    const auto name = names.find(key);
    if (name == names.end() || !added.insert(name->first).second) continue;
    result = list.AddString(name->second);
    if (result < 0) log_->Write("SelectLangDlgAddString return %d", result);
  }
  if (result < 0) log_->Write("SelectLangDlgAddString return %d", result);
}

// The map is not const because the lookup may insert the printer's current code.
void SelectLangLocDlg::SelectCurrent(platform::DropDownList& list, std::map<std::string, std::string>& names,
                                     const std::string& current) {
  // A code the table lacks is added with an empty text.
  const std::string& text = names[current];
  // An empty text would begin every entry: rather than offer the first
  // entry as the printer's setting, the list then shows no selection, and
  // Next keeps the printer's value.
  if (text.empty()) {
    list.SetCurSel(-1);
    return;
  }
  // The entry that is the text itself, before any that only begins with it
  // in another case, so that Next alone never changes the setting.
  for (int index = 0, count = list.GetCount(); index < count; ++index) {
    if (list.GetLBText(index) == text) {
      list.SetCurSel(index);
      return;
    }
  }
  list.SelectString(text);
}

// Turns the selected text back into its key by searching the map: with text 112 selected in the
// language list, the result is "fr". Were two keys to share a text, the first in key order would
// win.
std::string SelectLangLocDlg::SelectedKey(const platform::DropDownList& list,
                                          const std::map<std::string, std::string>& names,
                                          const std::string& current) const {
  const int selected = list.GetCurSel();
  // Nothing selected (an empty list, or the printer's value is not in it):
  // the printer's setting stays as it is.
  if (selected < 0) return current;
  const std::string text = list.GetLBText(selected);
  for (const auto& [key, name] : names) {
    if (name == text) return key;
  }
  return text;
}

// On the firmware page Next only turns the page. On the language page it hands the choice to the
// job and ends the dialog.
void SelectLangLocDlg::OnNext() {
  if (page == kFirmwarePage) {
    page = kLanguagePage;
    OnInitDialog();
    view_->Redraw();
    return;
  }
  const ProductConfigDyn& configuration = job.configuration;
  // Copies: the job re-reads its configuration document while it writes.
  const std::string language = SelectedKey(languageList, languageNames, configuration.currentLanguage);
  const std::string country = SelectedKey(countryList, countryNames, configuration.currentCountry);
  // Hidden before the job starts, so the user cannot press Next again while it writes. The flag
  // keeps a timer tick from bringing the window back.
  view_->Hide();
  hidden_ = true;
  // Stored before the dialog ends, so the job finds it as soon as DoModal returns. A failed write
  // still ends with kIdOk, and only this value tells the difference.
  resultCode = job.SetLanguageAndCountrySelected(language, country);
  EndDialog(kIdOk);
  application.Platform().loop->KillTimer(window_, kTimerId);
}

void SelectLangLocDlg::OnBack() {
  // Back is disabled on the firmware page and hidden in dialog mode 3.
  if (page == kFirmwarePage || dialogMode == kSettingsOnly) return;
  // The selection in the lists survives, and the timer is left running.
  page = kFirmwarePage;
  OnInitDialog();
  view_->Redraw();
}

void SelectLangLocDlg::OnTimer(unsigned id) {
  if (id != kTimerId) return;
  // The dialog is the window titled text 253. It does not come in front of
  // its own help box, nor show itself again once hidden.
  if (!helpBoxOpen_ && !hidden_) view_->BringToForeground();
  // Asked for again even when the window was not raised, so that the dialog resumes coming to the
  // front after its help box has closed.
  application.Platform().loop->SetTimer(window_, kTimerId, kTimerPeriodMs);
}

// Shows the program's version, the printer's firmware date and the update's date code, then the
// legal notice. A date code of 20100101 appears as just those digits.
void SelectLangLocDlg::OnHelp() {
  const std::string& firmwareDate = job.configuration.firmwareDate;
  const std::string text =
      FillValuePlaceholder(application.LoadText(text::kVersion), kApplicationVersion) + "\r\n\r\n" +
      FillValuePlaceholder(application.LoadText(kPrinterFirmwareVersionText), firmwareDate) + "\r\n" +
      FillValuePlaceholder(application.LoadText(kBundleFirmwareVersionText), std::to_string(job.fileDateCode)) +
      "\r\n\r\n" + application.LoadText(text::kLegalNotice);
  // Set around the box because the timer can still fire while it is open, and OnTimer would put
  // the dialog over it.
  helpBoxOpen_ = true;
  application.ShowMessageBox(text, application.LoadText(text::kPrinterUpdateTitle));
  helpBoxOpen_ = false;
}

// Closes nothing itself: it records the code and raises the flag, and DoModal takes the window
// down once its loop has returned. Callers may therefore still use the window afterwards, as
// OnNext does for its timer.
void SelectLangLocDlg::EndDialog(int endCode) {
  endCode_ = endCode;
  ended_ = true;
}
