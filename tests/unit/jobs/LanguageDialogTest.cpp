// The language and location dialog on the virtual clock, with the scripted UI
// and a localization job whose printer documents the test fills in.
#include "jobs/fwlocdl/SelectLangLocDlg.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include "DeliveryFixture.h"
#include "app/TextSource.h"
#include "jobs/fwlocdl/FwLocDl.h"
#include "platform/ui/ConsoleUi.h"
#include "tests/support/platform/ui/ConsoleFiles.h"
#include "tests/support/printer/LanguageDialogPrinter.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using platform::Message;
using platform::MessageType;

namespace {

constexpr int kNext = SelectLangLocDlg::kNextButton;
constexpr int kBack = SelectLangLocDlg::kBackButton;
constexpr int kCancel = SelectLangLocDlg::kCancelButton;
constexpr int kLanguages = SelectLangLocDlg::kLanguageList;
constexpr int kCountries = SelectLangLocDlg::kCountryList;
constexpr int kFirst = SelectLangLocDlg::kFirstText;
constexpr int kSecond = SelectLangLocDlg::kSecondText;
// The four controls that come and go together with the list page. Tests loop over them to tell
// which page is showing: all visible on the lists, none on the firmware page.
constexpr int kListControls[] = {SelectLangLocDlg::kLanguageLabel, SelectLangLocDlg::kCountryLabel, kLanguages,
                                 kCountries};

// The English catalogue with some numbers replaced.
class PatchedTexts : public TextSource {
 public:
  // The texts are copied here, while the app still answers from its earlier source. Lookups
  // afterwards need no app, so this object can itself be installed as the app's source without
  // asking itself. The range bounds what is copied: a number outside 101 to 283 has a text only if
  // it is patched.
  PatchedTexts(const CDownloaderApp& app, std::map<int, std::string> patches) : patches_(std::move(patches)) {
    for (int number = 101; number <= 283; ++number) texts_[number] = app.LoadText(number);
  }
  // A patch wins even when it is empty. A number that is in neither map gives an empty string
  // instead of an exception.
  std::string Text(int number) const override {
    if (const auto patch = patches_.find(number); patch != patches_.end()) return patch->second;
    const auto text = texts_.find(number);
    return text == texts_.end() ? std::string() : text->second;
  }

 private:
  std::map<int, std::string> patches_;
  std::map<int, std::string> texts_;
};

// Tests first queue the user's actions on the fake loop and call Run() last, since DoModal()
// blocks while the loop delivers them. What the dialog did is then read from the snapshots, the
// scripted dialog state and the log.
class LanguageDialogTest : public DeliveryFixture {
 protected:
  LanguageDialogTest() : job(app) {
    SetUpLanguageDialogPrinter(job);
  }

  // What the user does, at a virtual time (ms after the start).
  void At(uint64_t time, std::function<void()> action) { fake.loop.CallAt(time, std::move(action)); }
  // The dialog is looked up when the action runs, not when it is queued, because no dialog exists
  // yet while the test is still scheduling. The button arrives as a posted command message, so the
  // dialog handles it after this action has returned.
  void Click(uint64_t time, int button) {
    At(time, [this, button] { fake.loop.PostMessage(Message{MessageType::Command, Dialog().window, unsigned(button)}); });
  }
  // Sets the selection directly in the scripted state, without posting a message. The entry is
  // found by its shown text, so the list must be filled by then, and the first of several equal
  // texts is taken. A failed assertion leaves just this lambda: the selection stays as it was and
  // the run goes on.
  void Choose(uint64_t time, int list, const std::string& text) {
    At(time, [this, list, text] {
      platform::ScriptedDialogState& dialog = Dialog();
      const std::vector<std::string> entries = dialog.Entries(list);
      const auto entry = std::find(entries.begin(), entries.end(), text);
      ASSERT_NE(entry, entries.end()) << text;
      dialog.selectedEntry[list] = static_cast<int>(entry - entries.begin());
    });
  }
  // A copy of the window as it is at the time.
  void Snapshot(uint64_t time) {
    // Stores a copy, because the live state keeps changing until the dialog closes. Snapshots are
    // numbered by the virtual time at which they run.
    At(time, [this] { snapshots.push_back(Dialog()); });
  }

  // The dialog object is gone when this returns, so its result code is copied out first. The end
  // code says how the user left the dialog, the result code how the work went, and the two can
  // differ. The scripted state stays in the fake UI and can still be checked.
  int Run(int dialogMode) {
    SelectLangLocDlg dialog(app, job, dialogMode);
    const int endCode = dialog.DoModal();
    resultCode = dialog.resultCode;
    return endCode;
  }

  // The most recently opened dialog. At least one must have been opened, so call this from a
  // queued action or after Run().
  platform::ScriptedDialogState& Dialog() { return *fake.ui.dialogs.back(); }
  // The keys the dialog handed to the job, from the job's log line.
  std::vector<std::string> WriteBacks() const {
    std::vector<std::string> lines;
    for (const std::string& line : fake.LogLines()) {
      // Searching backwards from position 0 can match only at the start of the line, which makes
      // this a prefix test.
      if (line.rfind("FwLocDl -SetLanguageAndCountrySelected language", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  // Must match the job's log line character for character, since the tests compare whole lines.
  static std::string WriteBack(const std::string& language, const std::string& country) {
    return "FwLocDl -SetLanguageAndCountrySelected language [" + language + "] country [" + country + "]";
  }

  FwLocDl job;
  std::vector<platform::ScriptedDialogState> snapshots;
  // Starts at -1 so that a test expecting 0 cannot pass without a run.
  int resultCode = -1;
};

struct FirmwarePageCase {
  const char* name;
  int dialogMode;
  std::string first;
  std::string second;
};

class FirmwarePageTest : public LanguageDialogTest, public ::testing::WithParamInterface<FirmwarePageCase> {};

TEST_P(FirmwarePageTest, OpensOnTheFirmwarePageWithTheModesTexts) {
  // Late on purpose. Once the lists are showing, the foreground timer first fires after 100 ms and
  // then every second, so a timer started at opening would have made five requests by now (100,
  // 1100, 2100, 3100 and 4100). The expected count of 0 therefore proves that it has not started.
  Snapshot(5000);
  Click(6000, kCancel);
  EXPECT_EQ(Run(GetParam().dialogMode), SelectLangLocDlg::kIdCancel);
  const platform::ScriptedDialogState& page = snapshots.at(0);
  EXPECT_EQ(page.dialogTemplate, 130);
  EXPECT_EQ(page.title, "Corvane Printer Update");
  EXPECT_EQ(page.texts.at(kFirst), GetParam().first);
  EXPECT_EQ(page.texts.at(kSecond), GetParam().second);
  for (int control : kListControls) EXPECT_FALSE(page.IsVisible(control)) << control;
  EXPECT_EQ(page.texts.at(kNext), "&Next >");
  EXPECT_EQ(page.texts.at(kBack), "< &Back");
  EXPECT_EQ(page.texts.at(kCancel), "&Cancel");
  EXPECT_TRUE(page.IsVisible(kBack));
  EXPECT_FALSE(page.IsEnabled(kBack));
  EXPECT_TRUE(page.IsVisible(kCancel));
  EXPECT_EQ(page.background, 0xFFFFFFu);
  EXPECT_TRUE(page.shown);
  // The lists are filled at once, hidden; the timer waits for the second page.
  EXPECT_THAT(page.Entries(kLanguages), Not(IsEmpty()));
  EXPECT_EQ(page.foregroundRequests, 0);
  EXPECT_EQ(resultCode, 0);
  EXPECT_THAT(WriteBacks(), IsEmpty());
  // Reads the live state after the run, unlike the checks above, which use the copy taken while
  // the page was open.
  EXPECT_TRUE(Dialog().closed);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FirmwarePageTest,
    ::testing::Values(
        FirmwarePageCase{"OlderOnThePrinter", 0,
                         "To update the firmware to the latest version, click Next. Firmware datecode on the printer = "
                         "20240603.",
                         "Click Cancel to keep the current firmware version."},
        FirmwarePageCase{"SameAsTheBundle", 1,
                         "The firmware on the printer matches the firmware in this update bundle. Firmware datecode = "
                         "20240603.",
                         "Click Next to make changes to the other printer settings, if needed. Click Cancel to exit."},
        FirmwarePageCase{"NewerOnThePrinter", 2,
                         "The firmware on the printer is newer than the firmware in this update bundle. Firmware "
                         "datecode on the printer = 20240603.",
                         "Click Next to make changes to the other printer settings, if needed. Click Cancel to exit."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguageDialogTest, SettingsOnlyOpensOnTheListsWithoutBackAndCancel) {
  Snapshot(50);
  Click(60, kBack);  // not there: nothing happens
  Snapshot(70);
  // Cancel is hidden in this mode, yet command 2, the standard dialog cancel id, still ends the
  // dialog with the cancel code.
  At(80, [this] { fake.loop.PostMessage(Message{MessageType::Command, Dialog().window, 2}); });  // Escape
  EXPECT_EQ(Run(SelectLangLocDlg::kSettingsOnly), SelectLangLocDlg::kIdCancel);
  // Both copies must pass the same checks. The second was taken after the click on the hidden Back
  // button, so this also proves that the click changed nothing.
  for (const platform::ScriptedDialogState& page : snapshots) {
    EXPECT_EQ(page.texts.at(kFirst),
              "The current language and location settings on the Corvane Brivora 500 printer are selected below.");
    EXPECT_EQ(page.texts.at(kSecond), "Please make changes to the settings, if needed, and then click Next.");
    EXPECT_EQ(page.texts.at(SelectLangLocDlg::kLanguageLabel), "Language:");
    EXPECT_EQ(page.texts.at(SelectLangLocDlg::kCountryLabel), "Location:");
    for (int control : kListControls) EXPECT_TRUE(page.IsVisible(control)) << control;
    EXPECT_FALSE(page.IsVisible(kBack));
    EXPECT_FALSE(page.IsVisible(kCancel));
    EXPECT_TRUE(page.IsVisible(kNext));
    EXPECT_EQ(page.SelectedText(kLanguages), "English");
    EXPECT_EQ(page.SelectedText(kCountries), "United States");
  }
  EXPECT_THAT(WriteBacks(), IsEmpty());
}

// Next at 1000 opens the lists, Back at 2000 returns to the firmware page, and Next at 3000 opens
// the lists again. Only the Next at 4000, pressed on the lists, confirms.
TEST_F(LanguageDialogTest, NextBackAndNextAgainWalkThePagesAndConfirm) {
  Click(1000, kNext);
  Snapshot(1050);
  Click(2000, kBack);
  Snapshot(2050);
  Click(3000, kNext);
  Choose(3500, kLanguages, "Chinese (Simplified)");
  Choose(3600, kCountries, "Germany");
  Click(4000, kNext);
  EXPECT_EQ(Run(SelectLangLocDlg::kFirmwareEqual), SelectLangLocDlg::kIdOk);

  const platform::ScriptedDialogState& lists = snapshots.at(0);
  for (int control : kListControls) EXPECT_TRUE(lists.IsVisible(control)) << control;
  EXPECT_TRUE(lists.IsEnabled(kBack));
  EXPECT_TRUE(lists.IsVisible(kCancel));
  EXPECT_EQ(lists.texts.at(kFirst),
            "The current language and location settings on the Corvane Brivora 500 printer are selected below.");
  EXPECT_EQ(lists.SelectedText(kLanguages), "English");
  EXPECT_EQ(lists.SelectedText(kCountries), "United States");
  // Each page change redraws once: 1 after the first Next, 2 after Back.
  EXPECT_EQ(lists.redraws, 1);

  const platform::ScriptedDialogState& back = snapshots.at(1);
  EXPECT_THAT(back.texts.at(kFirst), HasSubstr("matches the firmware in this update bundle"));
  for (int control : kListControls) EXPECT_FALSE(back.IsVisible(control)) << control;
  EXPECT_FALSE(back.IsEnabled(kBack));
  EXPECT_EQ(back.redraws, 2);

  // Filled once: the lists were not filled again on the way back and forth.
  EXPECT_THAT(Dialog().Entries(kLanguages),
              ElementsAre("Chinese (Simplified)", "Chinese (Traditional)", "English", "French", "German"));
  // Three clicks on Next give a single write-back, because the first two merely turn the page. It
  // carries the keys "zs" and "germany", not the texts the user picked.
  EXPECT_THAT(WriteBacks(), ElementsAre(WriteBack("zs", "germany")));
  EXPECT_TRUE(Dialog().hidden);
  EXPECT_TRUE(Dialog().closed);
}

// The choice of French is dropped: no write-back is logged and the result code stays 0. The window
// closes without being hidden first, as hiding belongs to the path through Next.
TEST_F(LanguageDialogTest, CancelOnTheListsEndsWithoutWriting) {
  Click(1000, kNext);
  Choose(1500, kLanguages, "French");
  Click(2000, kCancel);
  EXPECT_EQ(Run(SelectLangLocDlg::kFirmwareOlder), SelectLangLocDlg::kIdCancel);
  EXPECT_THAT(WriteBacks(), IsEmpty());
  EXPECT_FALSE(Dialog().hidden);
  EXPECT_EQ(resultCode, 0);
}

TEST_F(LanguageDialogTest, ListsHoldTheSupportedEntriesInTextOrder) {
  // Offered out of text order, so the sorted result below cannot come from simply keeping this
  // order.
  job.capabilities.supportedLanguages = {"fr", "xx", "unk", "en"};
  job.capabilities.supportedCountries = {"unitedStates", "unk", "atlantis"};
  Snapshot(50);
  Click(100, kCancel);
  Run(SelectLangLocDlg::kSettingsOnly);
  platform::ScriptedDialogState& page = snapshots.at(0);
  // "unk" and a code without a name add nothing to the languages; a
  // supported country "unk" is an empty entry.
  EXPECT_THAT(page.Entries(kLanguages), ElementsAre("English", "French"));
  EXPECT_THAT(page.Entries(kCountries), ElementsAre("", "United States"));
  // The blank entry sorts first, so the printer's country sits at index 1. The selection has to be
  // found by text and cannot default to the first entry.
  EXPECT_EQ(page.SelectedText(kCountries), "United States");
}

// A printer may list a code many times (100,000 entries of a few codes): the
// list offers each once, in the place of its first mention.
TEST_F(LanguageDialogTest, ACodeListedAgainIsOfferedOnce) {
  job.capabilities.supportedLanguages = {"fr", "en", "fr", "xx", "en", "fr"};
  job.capabilities.supportedCountries = {"france", "unk", "france", "unk", "unitedStates"};
  Snapshot(50);
  Click(100, kCancel);
  Run(SelectLangLocDlg::kSettingsOnly);
  platform::ScriptedDialogState& page = snapshots.at(0);
  EXPECT_THAT(page.Entries(kLanguages), ElementsAre("English", "French"));
  EXPECT_THAT(page.Entries(kCountries), ElementsAre("", "France", "United States"));
  EXPECT_EQ(page.SelectedText(kLanguages), "English");
}

TEST_F(LanguageDialogTest, AFailedAddIsLoggedAndTheEntryIsMissing) {
  // French refused once in the middle and once as the last add, which is
  // logged a second time after the loop.
  fake.ui.refusedEntries = {"French"};
  for (const std::vector<std::string>& languages : {std::vector<std::string>{"fr", "en"}, {"en", "fr"}}) {
    job.capabilities.supportedLanguages = languages;
    // The virtual clock runs on from one dialog to the next, so the click is set relative to the
    // present time. A fixed time would already have passed in the second round.
    Click(fake.loop.Elapsed() + 10, kCancel);
    Run(SelectLangLocDlg::kSettingsOnly);
    EXPECT_THAT(Dialog().Entries(kLanguages), ElementsAre("English"));
  }
  std::vector<std::string> lines;
  for (const std::string& line : fake.LogLines()) {
    if (line.find("SelectLangDlgAddString") != std::string::npos) lines.push_back(line);
  }
  // The order "fr", "en" logs one failure, as the last add succeeds. The order "en", "fr" logs
  // two, one in the loop and one after it, which makes three lines.
  EXPECT_THAT(lines, ElementsAre("SelectLangDlgAddString return -2", "SelectLangDlgAddString return -2",
                                 "SelectLangDlgAddString return -2"));
}

// One run of the list page: what the printer offers and reports, what the user picks, and the keys
// that must be passed on.
struct NextCase {
  std::string name;
  std::vector<std::string> languages;
  std::vector<std::string> countries;
  std::string currentLanguage;
  std::string currentCountry;
  std::map<int, std::string> texts;  // catalogue texts replaced
  std::optional<std::string> chooseLanguage;
  // No value means the user leaves the list alone. An empty string is a real choice, that of the
  // blank entry.
  std::optional<std::string> chooseCountry;
  std::string selectedLanguage;  // what the list shows first ("": nothing)
  std::string passedLanguage;
  std::string passedCountry;
};

class NextTest : public LanguageDialogTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextTest, SelectsTheCurrentEntryAndPassesKeys) {
  const NextCase& c = GetParam();
  // The argument is built before the app switches sources, so the copy is taken from the unpatched
  // catalogue. This must also precede Run(), because the dialog takes its texts from the app.
  if (!c.texts.empty()) app.SetTextSource(std::make_unique<PatchedTexts>(app, c.texts), "patched");
  job.capabilities.supportedLanguages = c.languages;
  job.capabilities.supportedCountries = c.countries;
  job.configuration.currentLanguage = c.currentLanguage;
  job.configuration.currentCountry = c.currentCountry;
  // Taken before the choices at 60, so it shows the selection the dialog made by itself.
  Snapshot(50);
  if (c.chooseLanguage) Choose(60, kLanguages, *c.chooseLanguage);
  if (c.chooseCountry) Choose(60, kCountries, *c.chooseCountry);
  Click(100, kNext);
  EXPECT_EQ(Run(SelectLangLocDlg::kSettingsOnly), SelectLangLocDlg::kIdOk);
  const platform::ScriptedDialogState& page = snapshots.at(0);
  EXPECT_EQ(page.SelectedText(kLanguages), c.selectedLanguage);
  if (c.selectedLanguage.empty()) {
    // An empty selected text could also be a selected blank entry. The index -1 rules that out.
    EXPECT_EQ(page.selectedEntry.at(kLanguages), -1);
  }
  EXPECT_THAT(WriteBacks(), ElementsAre(WriteBack(c.passedLanguage, c.passedCountry)));
}

const std::vector<std::string> kLanguagesOffered = {"en", "fr", "de", "zs", "zt", "unk"};
const std::vector<std::string> kCountriesOffered = {"unitedStates", "germany", "france", "unk"};

// In the blank country cases, "atlantis" sorts before "unk" and is passed when it is the printer's
// own value. With "germany" as the current value, which has a text, "unk" is the first key with an
// empty one. In PrefixIgnoringCase, "de" is not offered, but its text "Deutsch" begins the entry
// "deutsch (Schweiz)", so that entry is selected and "it" is passed. In
// SameTextTwiceGoesToTheFirstKey, both languages read "English", and "en" comes before "fr" in key
// order, so an untouched Next passes "en".
INSTANTIATE_TEST_SUITE_P(
    Cases, NextTest,
    ::testing::Values(
        NextCase{"Untouched", kLanguagesOffered, kCountriesOffered, "en", "unitedStates", {}, {}, {}, "English",
                 "en", "unitedStates"},
        NextCase{"Chosen", kLanguagesOffered, kCountriesOffered, "en", "unitedStates", {}, "Chinese (Simplified)",
                 "France", "English", "zs", "france"},
        // The printer's value has no entry: nothing is selected, and Next
        // keeps the printer's value rather than the list's first entry.
        NextCase{"UnknownCurrentLanguage", kLanguagesOffered, kCountriesOffered, "xx", "unitedStates", {}, {}, {}, "",
                 "xx", "unitedStates"},
        NextCase{"CurrentLanguageNotOffered", kLanguagesOffered, kCountriesOffered, "it", "unitedStates", {}, {}, {},
                 "", "it", "unitedStates"},
        NextCase{"EmptyLists", {}, {}, "en", "unitedStates", {}, {}, {}, "", "en", "unitedStates"},
        // The blank country entry goes back to the first key, in key order,
        // whose text is empty: the printer's own unknown key, or "unk".
        NextCase{"BlankCountryWithUnknownCurrent", kLanguagesOffered, {"unk", "unitedStates"}, "en", "atlantis", {},
                 {}, "", "English", "en", "atlantis"},
        NextCase{"BlankCountry", kLanguagesOffered, {"unk", "unitedStates"}, "en", "germany", {}, {}, "", "English",
                 "en", "unk"},
        // An entry that equals the text wins over one that only begins with
        // it in another case.
        NextCase{"ExactEntryFirst", {"en", "fr"}, kCountriesOffered, "fr", "unitedStates",
                 {{111, "English"}, {112, "english"}}, {}, {}, "english", "fr", "unitedStates"},
        NextCase{"PrefixIgnoringCase", {"it", "en"}, kCountriesOffered, "de", "unitedStates",
                 {{113, "Deutsch"}, {114, "deutsch (Schweiz)"}}, {}, {}, "deutsch (Schweiz)", "it", "unitedStates"},
        NextCase{"SameTextTwiceGoesToTheFirstKey", {"fr", "en"}, kCountriesOffered, "fr", "unitedStates",
                 {{112, "English"}}, {}, {}, "English", "en", "unitedStates"}),
    [](const ::testing::TestParamInfo<NextCase>& info) { return info.param.name; });

TEST_F(LanguageDialogTest, HidesItselfBeforeTheWriteBack) {
  // A count no run would reach. If the window were never hidden, the value would stay 99 and the
  // check for 0 would fail.
  std::size_t writeBacksWhenHidden = 99;
  // Installed from a queued action because the dialog state must exist first, and well before the
  // Next at 30 that triggers the hiding.
  At(10, [&] { Dialog().whenHidden = [&] { writeBacksWhenHidden = WriteBacks().size(); }; });
  Choose(20, kLanguages, "German");
  Click(30, kNext);
  EXPECT_EQ(Run(SelectLangLocDlg::kSettingsOnly), SelectLangLocDlg::kIdOk);
  EXPECT_EQ(writeBacksWhenHidden, 0u);
  EXPECT_THAT(WriteBacks(), ElementsAre(WriteBack("de", "unitedStates")));
}

// The end code still reports that the user confirmed. The failure shows only in the result code,
// so a caller has to look at both.
TEST_F(LanguageDialogTest, AFailedWriteBackStillEndsWithOk) {
  // The printer cannot be read again: the write-back gives up with 9.
  job.connection.ioType = IO_NETWORK;
  job.connection.ipAddress = "10.0.0.5";
  Choose(20, kLanguages, "German");
  Click(30, kNext);
  EXPECT_EQ(Run(SelectLangLocDlg::kSettingsOnly), SelectLangLocDlg::kIdOk);
  EXPECT_EQ(resultCode, 9);
  EXPECT_TRUE(Dialog().closed);
}

TEST_F(LanguageDialogTest, KeepsComingToTheFrontFromTheListsOnUntilItCloses) {
  std::vector<int> requests;
  // The probes lie between the expected requests at 200, 1200, 2200 and so on. By 2101 two have
  // been made, by 6101 six and by 7101 seven. The last two also cover the time after Back at 5000,
  // which must not stop the timer.
  for (uint64_t time : {99, 101, 1099, 1101, 2101, 6101, 7101}) {
    At(time, [&] { requests.push_back(Dialog().foregroundRequests); });
  }
  Click(100, kNext);  // the lists from 100 ms on
  Click(5000, kBack);  // the timer goes on on the firmware page
  Click(7500, kCancel);
  EXPECT_EQ(Run(SelectLangLocDlg::kFirmwareOlder), SelectLangLocDlg::kIdCancel);
  // Next at 100: at 200, then every second.
  EXPECT_THAT(requests, ElementsAre(0, 0, 1, 1, 2, 6, 7));
  // The timer died with the window: nothing is left that could arrive.
  EXPECT_EQ(fake.loop.GetMessage().type, MessageType::Quit);
}

TEST_F(LanguageDialogTest, F1ShowsTheVersionsAndTheDialogStaysOpen) {
  // The second request proves that the dialog still handles messages after the first box.
  for (uint64_t time : {100, 3000}) {
    At(time, [this] { fake.loop.PostMessage(Message{MessageType::Help, Dialog().window}); });
  }
  Click(4000, kCancel);
  EXPECT_EQ(Run(SelectLangLocDlg::kFirmwareNewer), SelectLangLocDlg::kIdCancel);
  // A fatal check, because the lines below index into the boxes.
  ASSERT_EQ(fake.ui.boxes.size(), 2u);
  EXPECT_EQ(fake.ui.boxes[0].caption, "Corvane Printer Update");
  EXPECT_EQ(fake.ui.boxes[0].text,
            "Version 0.1.0.15\r\n\r\nPrinter FW version 20240603\r\nUpdate bundle FW version 20100101\r\n\r\n" +
                app.LoadText(272));
}

// With standard input not a terminal, the console implies Next on both pages:
// the printer keeps its settings.
TEST(LanguageDialogWithoutTerminalTest, EveryPageTakesItsDefaultButton) {
  File out(std::tmpfile()), in(std::tmpfile());
  FakePlatform fake;
  platform::ConsoleUi console(out.get(), in.get());
  platform::Platform services = fake.services;
  services.ui = &console;
  CDownloaderApp app(services, {"downloader"});
  app.InitInstance();
  FwLocDl job(app);
  job.configuration.currentLanguage = "de";
  job.configuration.currentCountry = "germany";
  job.capabilities.supportedLanguages = {"en", "de"};
  job.capabilities.supportedCountries = {"germany", "france"};
  SelectLangLocDlg dialog(app, job, SelectLangLocDlg::kFirmwareOlder);
  EXPECT_EQ(dialog.DoModal(), SelectLangLocDlg::kIdOk);
  EXPECT_THAT(fake.LogLines(), Contains("FwLocDl -SetLanguageAndCountrySelected language [de] country [germany]"));
  std::rewind(out.get());
  std::string screen;
  for (int c = std::fgetc(out.get()); c != EOF; c = std::fgetc(out.get())) screen += static_cast<char>(c);
  EXPECT_THAT(screen, HasSubstr("Click Cancel to keep the current firmware version.\n  [ Next > ]\n"));
  EXPECT_THAT(screen, HasSubstr("      1  English\n     *2  German\n  Location:\n      1  France\n     *2  Germany\n  [ Next > ]\n"));
}

}  // namespace
