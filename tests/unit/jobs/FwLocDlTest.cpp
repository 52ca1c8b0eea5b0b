// The firmware and localization download against the platform doubles, on
// the virtual clock: display modes, the printer's documents, the firmware
// decision, what is sent, the write-back, the messages and the follow-up
// program.
#include "jobs/fwlocdl/FwLocDl.h"

#include <gmock/gmock.h>

#include <deque>
#include <map>
#include <tuple>

#include "DeliveryFixture.h"
#include "delivery/RFUPackager.h"
#include "discovery/CDeviceSelection.h"
#include "jobs/fwlocdl/SelectLangLocDlg.h"
#include "platform/http/HttpClient.h"
#include "tests/support/printer/FileConnection.h"
#include "tests/support/printer/PrinterDocumentTexts.h"
#if !defined(_WIN32)
#include "platform/spooler/SpoolerKeysRegistry.h"
#include "tests/support/platform/spooler/FixedPrintQueues.h"
#endif
#include "platform/spooler/SpoolerKeys.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using platform::Message;
using platform::MessageType;

namespace {

// The three page paths serve as keys of the double's answer lists and are matched exactly against
// the path of each request. The configuration page is also the one the job writes back to, so its
// reads and its PUTs share this path and are told apart by the verb.
const char kConfigPage[] = "/DevMgmt/ProductConfigDyn.xml";
const char kCapabilitiesPage[] = "/DevMgmt/ProductConfigCap.xml";
const char kStatusPage[] = "/DevMgmt/ProductStatusDyn.xml";

// The opening tag of the configuration document, with both namespace prefixes that Config uses
// below. Config closes the element itself, so the two have to change together.
const char kRoot[] = "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\" xmlns:dd=\"urn:d\">";

// An answer that is no answer: the request fails as if nobody listened.
const char kNoAnswer[] = "(no answer)";

// A printer's web server: every page answers from its own list, one answer
// per request, the last one again and again; a page without answers, or one
// set to fail, does not answer. PUTs are kept.
class PagedPrinter : public platform::HttpClient {
 public:
  // Replaces the page's whole list, so answers left over from an earlier call are forgotten. With
  // two bodies the first GET gets the first one and every later GET the second.
  void Serve(const std::string& page, std::vector<std::string> bodies) {
    pages_[page] = std::deque<std::string>(bodies.begin(), bodies.end());
  }
  // Leaves the page with an empty list, which Send treats like a page that was never served: each
  // GET fails until Serve is called for it again. PUTs to the page are not affected.
  void Fail(const std::string& page) { pages_[page].clear(); }

  // Gives the path once for each GET of the page, so callers look at the size. Send records a
  // request before it decides on the answer, so failed reads are counted too.
  std::vector<std::string> Gets(const std::string& page) const {
    std::vector<std::string> gets;
    for (const auto& request : requests) {
      if (request.verb == "GET" && request.path == page) gets.push_back(request.path);
    }
    return gets;
  }
  // The bodies of the PUTs in the order they came, including those that were refused, because they
  // are recorded before the refusal.
  std::vector<std::string> Puts() const {
    std::vector<std::string> puts;
    for (const auto& request : requests) {
      if (request.verb == "PUT") puts.push_back(request.body);
    }
    return puts;
  }

  // Requests and hosts grow over the whole test and are not emptied by a new run; a test that
  // counts per case clears them itself or takes a difference.
  std::vector<platform::HttpRequest> requests;
  std::vector<std::string> hosts;
  bool refusePuts = false;

  // Connecting succeeds for any host and port; a printer that does not answer shows itself only
  // when a request is sent. The host is therefore recorded even when no request follows, which is
  // what the firewall test looks at.
  std::unique_ptr<platform::HttpConnection> Connect(const std::string&, const std::string& host, unsigned,
                                                    platform::ConnectFailure&) override {
    hosts.push_back(host);
    return std::make_unique<Connection>(*this);
  }

 private:
  // Keeps only a reference to the printer, so that requests and used-up answers outlast a single
  // connection: a job that connects anew for each document still moves along the same list. The
  // printer must outlive its connections.
  class Connection : public platform::HttpConnection {
   public:
    explicit Connection(PagedPrinter& printer) : printer_(printer) {}
    platform::HttpResponse Send(const platform::HttpRequest& request) override {
      printer_.requests.push_back(request);
      platform::HttpResponse response;
      // Looking up an unknown path creates an empty list for it, so a page nobody served fails
      // exactly like one set to fail.
      std::deque<std::string>& answers = printer_.pages_[request.path];
      const bool put = request.verb == "PUT";
      // A PUT fails only through refusePuts, whatever the page's answers are; a GET fails on an
      // empty list or when the marker is next in line. Reads and writes can so be made to fail
      // independently of each other.
      if ((put && printer_.refusePuts) || (!put && (answers.empty() || answers.front() == kNoAnswer))) {
        // A failure marker with answers behind it is used up by one failed read, while a marker in
        // last place stays and fails every later read. The list is never emptied here, as an empty
        // one would already mean failure.
        if (!put && !answers.empty() && answers.size() > 1) answers.pop_front();
        response.failure = platform::HttpResponse::Failure::Send;
        response.errorCode = 7;
        response.errorText = "Couldn't connect to server";
        return response;
      }
      response.rawHeaders = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n";
      // An accepted PUT returns without a body and without touching the list, so a write never
      // uses up an answer meant for a later read.
      if (put) return response;
      response.body = answers.front();
      // The last answer is kept and repeated. With "ready", "jammed" the reads give ready, jammed,
      // jammed and so on.
      if (answers.size() > 1) answers.pop_front();
      return response;
    }

   private:
    PagedPrinter& printer_;
  };

  std::map<std::string, std::deque<std::string>> pages_;
};

// The values a test can vary in the configuration document. With the defaults the printer is in
// need of firmware, has "en" set and lists "fr" last, so an unchanged Printer leads to a bundle of
// firmware and the French localization.
struct Printer {
  std::string model = "Corvane Brivora 500 series";
  // Written with dashes here, while the manifest and the messages use the same date without them:
  // "2024-06-03" shows up as 20240603. It is older than the manifest's 20260101, so an update is
  // due unless a test sets another date.
  std::string date = "2024-06-03";
  std::string language = "en";
  std::string country = "unitedStates";
  // The order matters: the job takes the default localization from the last language in this list.
  // {"en", "fr"} gives loc-fr.bin, {"fr", "en"} gives loc-en.bin, and {"it"} gives none, which is
  // how tests get firmware alone.
  std::vector<std::string> available = {"en", "fr"};
  std::vector<std::string> features = {"wirelessDirect"};
};

// Puts the values into the XML text as they are, without escaping, so they must not contain markup
// characters. Spaces around the model are kept, which the trimming test relies on.
std::string Config(const Printer& printer) {
  std::string text = std::string(kRoot) + "<prdcfgdyn:ProductInformation><dd:MakeAndModel>" + printer.model +
                     "</dd:MakeAndModel><dd:Version><dd:Date>" + printer.date +
                     "</dd:Date></dd:Version><dd:AvailableLanguages>";
  for (const std::string& language : printer.available) text += "<dd:Language>" + language + "</dd:Language>";
  text += "</dd:AvailableLanguages></prdcfgdyn:ProductInformation><prdcfgdyn:ProductSettings>"
          "<prdcfgdyn:ProductLanguage><dd:DeviceLanguage>" +
          printer.language + "</dd:DeviceLanguage></prdcfgdyn:ProductLanguage><prdcfgdyn:CountryAndRegionName>" +
          printer.country + "</prdcfgdyn:CountryAndRegionName><dd:EnabledFeatures>";
  for (const std::string& feature : printer.features) {
    text += "<dd:ProductFeatures>" + feature + "</dd:ProductFeatures>";
  }
  return text + "</dd:EnabledFeatures></prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>";
}

// The printer supports three languages and two countries, but "de" is missing from the default
// list of available ones. Choosing "de" is thus a valid choice that needs a localization file,
// while "fr" is there already.
const char kCapabilities[] =
    "<prdcfgcap:ProductConfigCap xmlns:prdcfgcap=\"urn:c\" xmlns:prdcfgdyn=\"urn:p\" xmlns:dd=\"urn:d\">"
    "<prdcfgcap:ProductSettingsCap><prdcfgcap:LanguageSupport><dd:Language>en</dd:Language>"
    "<dd:Language>fr</dd:Language><dd:Language>de</dd:Language></prdcfgcap:LanguageSupport>"
    "<prdcfgcap:CountryAndRegionNameSupport><prdcfgdyn:CountryAndRegionName>unitedStates"
    "</prdcfgdyn:CountryAndRegionName><prdcfgdyn:CountryAndRegionName>france</prdcfgdyn:CountryAndRegionName>"
    "</prdcfgcap:CountryAndRegionNameSupport></prdcfgcap:ProductSettingsCap></prdcfgcap:ProductConfigCap>";

// The attributes a test can vary in the job's section. They are pasted into attribute values
// unescaped, which is why the quotation marks in the command line are written as entities.
struct Manifest {
  std::string mode = "QUIET";  // no dialog, no message
  std::string allowDowngrade = "false";
  // The default printer's model is the second name of the list, so a match shows that the names
  // are compared one by one and not just the first of them.
  std::string models = "Corvane Brivora 520 series,Corvane Brivora 500 series";
  std::string dateCode = "20260101";
  // Names the printer states in which the firmware has to wait. As "processing" is not the status
  // the tests serve, one reading of the status is enough and the wait ends at once; the
  // localizations have no such list and cause no reading.
  std::string firmwareWaitStates = "processing";
  // After XML parsing this reads "setup helper" -finish with real quotation marks, which the start
  // of the program splits into the two arguments setup helper and -finish.
  std::string cmdLine = "&quot;setup helper&quot; -finish";
};

// Builds the section with a first Download entry for another model that carries a newer date and
// other.rfu; a job that skipped the model check would take that one. The progress times the tests
// expect are sums from the second entry: restart 90, firmware 240, French 60, so 390 for the
// bundle, 330 for firmware alone, 150 for the French localization alone and 90 for a bare restart.
std::string Section(const Manifest& m) {
  return "<FwLocDl name=\"Language and firmware\" printerFamily=\"Corvane Brivora 500\" driverName=\"Corvane "
         "Brivora 500 PCL\" mode=\"" +
         m.mode + "\" allowDowngrade=\"" + m.allowDowngrade +
         "\"><Download rebootTime=\"90\" calibrationTime=\"120\" models=\"Other\"><Firmware fileName=\"other.rfu\" "
         "dateCode=\"20300101\"/></Download><Download rebootTime=\"90\" calibrationTime=\"120\" models=\"" +
         m.models + "\"><Firmware programmingTime=\"240\" dateCode=\"" + m.dateCode +
         "\" fileName=\"fw.rfu\" exitStates=\"jammed\" waitStates=\"" + m.firmwareWaitStates +
         "\"/><Localization programmingTime=\"60\" fileName=\"loc-fr.bin\" languages=\"fr,de\" "
         "exitStates=\"doorOpen\"/><Localization programmingTime=\"45\" fileName=\"loc-en.bin\" languages=\"en\" "
         "exitStates=\"jammed\"/></Download><LaunchApp cmdLine=\"" +
         m.cmdLine + "\"/></FwLocDl>";
}

// The three files have different contents, so the bytes that reach the spooler tell which file was
// sent and, in a bundle, in which order.
const std::string kFirmware = "@PJL COMMENT DATECODE=20260101\r\nfirmware bytes";
const std::string kFrench = "french localization";
const std::string kEnglish = "english localization";

// Sets up one installed printer that needs an update and lets each test change what it needs. Log
// lines, spooler jobs, message boxes and the virtual clock carry on over the runs within a test,
// so tests with several cases clear them or compare with the count before the run.
class FwLocDlTest : public DeliveryFixture {
 protected:
  FwLocDlTest() {
    fake.services.http = &printer;
#if !defined(_WIN32)
    // The spooler's printer keys come from its queues.
    fake.services.registry = &spoolerKeys;
#endif
    fake.WriteRegistry(kNetworkPrinterRegistry);
    fake.spooler.SetPrinters({"Brivora"});
    File("fw.rfu", kFirmware);
    File("loc-fr.bin", kFrench);
    File("loc-en.bin", kEnglish);
    Serve(Printer{}, "ready");
    // The user closes the progress dialog whenever it shows.
    fake.loop.CallAt(3'600'000, [this] {
      // The test is needed since many runs show no dialog at all, and back() on an empty list is
      // undefined. The command goes to the newest dialog, as in Click.
      if (!fake.ui.dialogs.empty()) {
        fake.loop.PostMessage(Message{MessageType::Command, fake.ui.dialogs.back()->window, 1, false});
      }
    });
  }

  // Resets the three pages together, so a test that wants a special answer for one page has to
  // call printer.Serve or printer.Fail after this, not before. It leaves refusePuts and the
  // recorded requests as they are.
  void Serve(const Printer& config, const std::string& status) {
    printer.Serve(kConfigPage, {Config(config)});
    printer.Serve(kCapabilitiesPage, {kCapabilities});
    printer.Serve(kStatusPage, {StatusDocument(status)});
  }

  // A new run of the program: "FWLOC_MUTEX" and "FWLOC_DNLD_MUTEX" are held
  // by a process until it ends.
  std::unique_ptr<CDownloaderApp> NewRun(std::vector<std::string> arguments = {"downloader"}) {
    // Only the mutexes of this process are let go. Those in heldElsewhere stay, so another
    // instance keeps its hold over several runs until the test removes it.
    fake.mutexes.heldHere.clear();
    auto run = std::make_unique<CDownloaderApp>(fake.services, std::move(arguments));
    // The run is initialized before a job is built on it. Callers keep the returned pointer in a
    // variable declared ahead of the job, so that the job is destroyed first.
    run->InitInstance();
    return run;
  }

  // Runs a whole job as the dispatcher does; the result of its start.
  bool Run(const std::string& section, std::vector<std::string> arguments = {"downloader"}) {
    const auto jobApp = NewRun(std::move(arguments));
    bool started = false;
    {
      FwLocDl job(*jobApp);
      started = job.start(section);
      // The mode is copied out while the job still exists; the block then ends the job before
      // ExitInstance, so its destructor still finds a live application. The returned value is no
      // proof of success: a job ending with code 10 in an unattended mode also returns true.
      mode = job.mode;
    }
    jobApp->ExitInstance();
    return started;
  }

  // The data of every finished spooler job as text, oldest first. A cancelled job is among them as
  // well, so tests about failed transfers look at the job's own fields instead.
  std::vector<std::string> Sent() const {
    std::vector<std::string> sent;
    for (const auto& job : fake.spooler.FinishedJobs()) sent.emplace_back(job.data.begin(), job.data.end());
    return sent;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : fake.ui.boxes) texts.push_back(box.text);
    return texts;
  }
  // Compares whole lines, so an expected line must be complete; for a part of a line the tests use
  // HasSubstr. A line logged by an earlier run of the same test also counts, which is why some
  // cases compare Count before and after.
  bool Logged(const std::string& line) const { return Count(line) > 0; }
  std::size_t Count(const std::string& line) const {
    const auto lines = fake.LogLines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }
  // Makes the expected bytes with the packager itself, so the tests check which files were bundled
  // and that nothing was added, without repeating the bundle's layout. The localization comes
  // first in the arguments, the firmware second.
  std::string Bundle(const std::string& localization, const std::string& firmware) {
    RFUPackager packager(&app);
    ByteStream stream;
    EXPECT_TRUE(packager.package(stream, Path(localization), Path(firmware)));
    return std::string(stream.begin(), stream.end());
  }

  // What the user does in the dialog that shows at the virtual time.
  void Click(uint64_t time, int button) {
    // The message is posted to the dialog that is newest when the time comes, not when Click is
    // called, so clicks can be planned before the job starts. A failed assertion ends just this
    // callback and marks the test as failed.
    fake.loop.CallAt(time, [this, button] {
      ASSERT_FALSE(fake.ui.dialogs.empty());
      fake.loop.PostMessage(Message{MessageType::Command, fake.ui.dialogs.back()->window, unsigned(button), false});
    });
  }
  // Sets the selection in the list without telling the dialog, so it must be planned for a time
  // before the click that makes the dialog read it. The text is the shown name, such as "France",
  // not the value "france" that goes to the printer.
  void Choose(uint64_t time, int list, const std::string& text) {
    fake.loop.CallAt(time, [this, list, text] {
      platform::ScriptedDialogState& dialog = *fake.ui.dialogs.back();
      const std::vector<std::string> entries = dialog.Entries(list);
      const auto entry = std::find(entries.begin(), entries.end(), text);
      ASSERT_NE(entry, entries.end()) << text;
      dialog.selectedEntry[list] = static_cast<int>(entry - entries.begin());
    });
  }
  // The templates in the order the dialogs were opened: 235 is the printer selection, 130 the
  // language and location dialog and 102 the progress dialog. Comparing the list also proves that
  // no further dialog appeared.
  std::vector<int> Templates() const {
    std::vector<int> templates;
    for (const auto& dialog : fake.ui.dialogs) templates.push_back(dialog->dialogTemplate);
    return templates;
  }

  // The spooler's one installed printer, on the standard monitor's TCP/IP
  // port of its address: a CUPS queue on Linux, the keys themselves on Windows.
  void InstallNetworkPrinter(const std::string& name, const std::string& driver, const std::string& address) {
#if defined(_WIN32)
    const std::string printerKey = std::string(platform::kSpoolerPrintersKey) + "\\" + name;
    const std::string portKey = std::string(platform::kStandardPortMonitorPortsKey) + "IP_" + address;
    for (const auto& [key, value, text] : {std::tuple{printerKey, "Name", name},
                                           std::tuple{printerKey, "Printer Driver", driver},
                                           std::tuple{printerKey, "Port", "IP_" + address},
                                           std::tuple{portKey, "IPAddress", address}}) {
      ASSERT_EQ(fake.registry.CreateKey(key, nullptr), platform::RegStatus::Ok);
      ASSERT_EQ(fake.registry.SetString(key, value, text), platform::RegStatus::Ok);
    }
#else
    // Replaces the whole set of queues, so there is exactly one printer afterwards.
    queues.SetQueues({{name, driver, "socket://" + address + ":9100"}});
#endif
  }

  PagedPrinter printer;
  // The display mode the last Run ended with; the job itself is gone by the time a test can look.
  std::string mode;
#if !defined(_WIN32)
  platform::FixedPrintQueues queues;
  // Must be declared after queues, to which it keeps a link from its construction on. The USB
  // folder is a name of its own under the test's temporary folder, so that printers connected to
  // the machine running the tests do not turn up.
  platform::SpoolerKeysRegistry spoolerKeys{fake.registry, queues,
                                            platform::UsbPrinterDirectory(::testing::TempDir() + "no-usb-printers")};
#endif
};

// ---- Display modes and the ways the job ends early.

TEST_F(FwLocDlTest, TheModeComesFromTheManifestOrTheCommandLineInUpperCase) {
  struct Case {
    std::string manifest;
    std::vector<std::string> arguments;
    std::string mode;
  };
  // A mode from the command line wins and is turned into upper case, while the manifest's mode is
  // kept as written, so "firewall" stays in lower case. An empty value after -mode counts as no
  // value, and the manifest's mode remains.
  const Case cases[] = {
      {"FIREWALL", {"downloader"}, "FIREWALL"},
      {"firewall", {"downloader"}, "firewall"},
      {"", {"downloader"}, ""},
      {"AUTO_SMART_PROMPT", {"downloader", "-mode", "firewall"}, "FIREWALL"},
      {"FIREWALL", {"downloader", "-mode", "Ui_Testing"}, "UI_TESTING"},
      {"FIREWALL", {"downloader", "-mode", ""}, "FIREWALL"},
  };
  for (const Case& c : cases) {
    Manifest manifest;
    manifest.mode = c.manifest;
    Run(Section(manifest), c.arguments);
    EXPECT_EQ(mode, c.mode) << c.manifest;
  }
}

// The section is cut off before its tag ends. The mode therefore keeps its default, an unattended
// one, so code 2 is logged without a message box and start returns true. No mutex has been asked
// for, since loading comes first.
TEST_F(FwLocDlTest, ATextThatDoesNotLoadKeepsTheDefaultModeAndStartsNothing) {
  EXPECT_TRUE(Run("<FwLocDl mode=\"STANDALONE\""));
  EXPECT_EQ(mode, "AUTO_ALWAYS_PROMPT");
  EXPECT_TRUE(Logged("FwLocDl -startImpl - Loading of XML buffer failed."));
  EXPECT_TRUE(Logged("FwLocDl ********  FwLocDl startImpl exited  *******"));
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 2, mode AUTO_ALWAYS_PROMPT."));
  EXPECT_TRUE(Logged("FwLocDl -Destructor"));
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_THAT(fake.processes.requests, IsEmpty());
  EXPECT_THAT(fake.mutexes.createCalls, IsEmpty());
}

// A mutex held elsewhere gives code 96, which shows no message even in "STANDALONE"; the other
// instance's window is brought forward instead. The printer is not contacted.
TEST_F(FwLocDlTest, AnotherInstanceHoldsTheJob) {
  fake.mutexes.heldElsewhere.insert("FWLOC_MUTEX");
  Manifest manifest;
  manifest.mode = "STANDALONE";
  EXPECT_TRUE(Run(Section(manifest)));
  EXPECT_TRUE(Logged("FwLocDl -startImpl FWLOC_MUTEX mutex exists."));
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 96, mode STANDALONE."));
  EXPECT_THAT(Boxes(), IsEmpty());
  // The first instance's window is looked for once more when it is not found.
  EXPECT_THAT(fake.ui.windowSearches, ElementsAre("Corvane Printer Update", "Corvane Printer Update"));
  EXPECT_TRUE(Logged(
      "FwLocDl -startImpl - window [Corvane Printer Update] of the other instance not found or not brought to the "
      "foreground."));
  EXPECT_TRUE(printer.requests.empty());

  // The searches are cleared because they add up over both runs. With the window found at the
  // first try there must be no second search.
  fake.ui.windowSearches.clear();
  fake.ui.otherInstanceWindow = true;
  Run(Section(manifest));
  EXPECT_THAT(fake.ui.windowSearches, ElementsAre("Corvane Printer Update"));
  EXPECT_TRUE(Logged("FwLocDl -startImpl - window [Corvane Printer Update] of the other instance brought to the "
                     "foreground."));
}

// A mutex that cannot be created is kept apart from one that is held: code 16 instead of 96, with
// the cause in the log and a message box in "STANDALONE", for which start returns false.
TEST_F(FwLocDlTest, AMutexThatCannotBeMadeEndsTheJobWithItsCode) {
  fake.mutexes.failCreate = true;
  fake.mutexes.failureText = "the lock folder /run/user/1000 belongs to another user";
  Manifest manifest;
  manifest.mode = "STANDALONE";
  EXPECT_FALSE(Run(Section(manifest)));
  EXPECT_TRUE(Logged("FwLocDl -startImpl FWLOC_MUTEX mutex cannot be created: the lock folder /run/user/1000 "
                     "belongs to another user"));
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 16, mode STANDALONE."));
  EXPECT_THAT(Boxes(), ElementsAre("An error occurred during the printer update. Please try again.\n\nIf this problem "
                                   "persists, please turn your PC off and then on again."));
}

// Lets the first mutex and a whole firmware download succeed, then makes creation fail and calls
// SendPrintJob directly, so that the failure can only come from the download mutex. Its code is
// 16, unlike the 18 for a mutex another process holds.
TEST_F(FwLocDlTest, ADownloadMutexThatCannotBeMadeIsLoggedWithItsCause) {
  Printer p;
  p.available = {"it"};
  Serve(p, "ready");
  const auto jobApp = NewRun();
  {
    FwLocDl job(*jobApp);
    job.startImpl(Section(Manifest{}));
    // The first sending left the download mutex with this process; it has to be given up so that
    // the next call must create it again and meets the failure.
    fake.mutexes.heldHere.clear();
    fake.mutexes.failCreate = true;
    fake.mutexes.failureText = "the lock file FWLOC_DNLD_MUTEX.lock cannot be opened (Permission denied)";
    EXPECT_EQ(job.SendPrintJob(), 16);
  }
  EXPECT_TRUE(Logged("FwLocDl -SendPrintJob FWLOC_DNLD_MUTEX mutex cannot be created: the lock file "
                     "FWLOC_DNLD_MUTEX.lock cannot be opened (Permission denied)"));
}

// In this mode a single connection to "localhost" is opened and the job ends without reading the
// registry. The mutex is taken all the same and is still held after the run, and the command line
// arrives split into its arguments.
TEST_F(FwLocDlTest, FirewallOpensTheFirstConnectionAndStartsTheFollowUp) {
  Manifest manifest;
  manifest.mode = "FIREWALL";
  EXPECT_TRUE(Run(Section(manifest)));
  EXPECT_THAT(fake.mutexes.heldHere, Contains("FWLOC_MUTEX"));
  ASSERT_EQ(printer.hosts.size(), 1u);
  EXPECT_EQ(printer.hosts[0], "localhost");
  EXPECT_THAT(fake.LogLines(), Not(Contains(HasSubstr("GetRegistryString"))));
  ASSERT_EQ(fake.processes.requests.size(), 1u);
  EXPECT_THAT(fake.processes.requests[0].arguments, ElementsAre("setup helper", "-finish"));
  EXPECT_EQ(fake.processes.requests[0].programFolder, (folder / "").string());
}

// The follow-up depends on the mode and on a command line being present, not on how the job went:
// each job here ends at once because the mutex is held elsewhere. The comparison is exact, so
// "standalone" in lower case does start the program.
TEST_F(FwLocDlTest, TheFollowUpStartsInEveryModeButStandalone) {
  struct Case {
    std::string mode;
    std::string cmdLine;
    bool started;
  };
  const Case cases[] = {
      {"STANDALONE", "helper", false},  {"FIREWALL", "", false},        {"FIREWALL", "helper", true},
      {"AUTO_ALWAYS_PROMPT", "helper", true}, {"", "helper", true},   {"standalone", "helper", true},
  };
  for (const Case& c : cases) {
    fake.processes.requests.clear();
    Manifest manifest;
    manifest.mode = c.mode;
    manifest.cmdLine = c.cmdLine;
    fake.mutexes.heldElsewhere.insert("FWLOC_MUTEX");  // ends every job at once
    Run(Section(manifest));
    EXPECT_EQ(fake.processes.requests.size(), c.started ? 1u : 0u) << c.mode << " " << c.cmdLine;
  }
  // A program that cannot be started is logged; nothing else changes.
  fake.processes.answer = 2;
  Manifest manifest;
  manifest.mode = "FIREWALL";
  manifest.cmdLine = "nosuchprogram -x";
  Run(Section(manifest));
  EXPECT_THAT(fake.LogText(), HasSubstr("DownloaderCreateProcess nosuchprogram -x failed (2)\n"));
  EXPECT_TRUE(Logged("FwLocDl -Destructor"));
}

// No printer is installed in the spooler keys, so the selection ends with code 17. Its message
// names the manifest's printer family, and the registry entries that the other modes use are not
// read.
TEST_F(FwLocDlTest, StandaloneTakesThePrinterFromTheSelection) {
  Manifest manifest;
  manifest.mode = "STANDALONE";
  EXPECT_FALSE(Run(Section(manifest)));
  EXPECT_TRUE(Logged("FwLocDl -startImpl - Calling GetSelectedPrinterData with driver name [Corvane Brivora 500 PCL]."));
  EXPECT_TRUE(Logged("FwLocDl -startImpl - GetSelectedPrinterData failed with code 17."));
  EXPECT_THAT(Boxes(), ElementsAre("Unable to find the correct printer on your system. \n\rThis bundle is specific to "
                                   "the Corvane Brivora 500.\n\nInstall the software and try again, or verify the "
                                   "printer \n\rupdate bundle is correct for your printer."));
  EXPECT_THAT(fake.LogLines(), Not(Contains(HasSubstr("GetRegistryString"))));
}

// Each case spoils one thing the job needs, and the codes show which step noticed it. The codes
// are taken from startImpl directly, as start gives back only true or false.
TEST_F(FwLocDlTest, EarlyEndingsAndTheirCodes) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    int code;
    std::string line;
  };
  // Several of these values are near misses. "brivora" and the model in lower case show that names
  // are compared with their case, and "2024-6-3" shows that month and day need two digits. The
  // calibrating case is no ending: outside "STANDALONE" the job goes on and returns 0.
  const Case cases[] = {
      {"no registry", [this] { fake.WriteRegistry(""); }, 3, "FwLocDl -startImpl - ReadRegistryEntries failed"},
      {"not in the spooler", [this] { fake.spooler.SetPrinters({"brivora"}); }, 4,
       "FwLocDl -startImpl - EnumeratePrinters failed"},
      {"not answering", [this] { printer.Fail(kConfigPage); }, 13, "FwLocDl -startImpl - Discovery failure 13"},
      {"password", [this] { Printer p; p.features = {"scan", "passwordSetMode"}; Serve(p, "ready"); }, 98,
       "FwLocDl -startImpl Password set!"},
      {"model in other case", [this] { Printer p; p.model = "corvane brivora 500 series"; Serve(p, "ready"); }, 21,
       "FwLocDl -startImpl - No matching Download node for makeAndModel found corvane brivora 500 series."},
      {"bad date", [this] { Printer p; p.date = "2024-6-3"; Serve(p, "ready"); }, 19,
       "FwLocDl -startImpl - Unable to get FW date codes."},
      {"no capabilities", [this] { printer.Fail(kCapabilitiesPage); }, 9,
       "FwLocDl -startImpl - ReadXMLFile ProductConfgCap failed"},
      {"no status", [this] { printer.Fail(kStatusPage); }, 9, "FwLocDl -startImpl - ReadXMLFile failed"},
      {"calibrating goes on outside stand-alone", [this] { Serve(Printer{}, "calibrating"); }, 0,
       "FwLocDl -startImpl - Device is calibrating"},
  };
  for (const Case& c : cases) {
    // Everything is put back before each case, so that the damage done by one case does not reach
    // the next.
    fake.WriteRegistry(kNetworkPrinterRegistry);
    fake.spooler.SetPrinters({"Brivora"});
    Serve(Printer{}, "ready");
    c.arrange();
    const auto jobApp = NewRun();
    FwLocDl job(*jobApp);
    EXPECT_EQ(job.startImpl(Section(Manifest{})), c.code) << c.name;
    EXPECT_TRUE(Logged(c.line)) << c.name;
  }
  EXPECT_THAT(Boxes(), IsEmpty());
}

// A printer unknown to the spooler ends the job with code 4 for a network connection, but here it
// is just logged, and the three documents are still read, from files instead of pages.
TEST_F(FwLocDlTest, AFilePrinterThatTheSpoolerDoesNotKnowGoesOn) {
  fake.WriteRegistry(kFileConnectionRegistry);
  // The documents are found by name in the current folder, so the test moves there; the object
  // puts the former folder back at the end of the test.
  const ScopedCurrentFolder current(folder);
  File("ProductConfigDyn.xml", Config(Printer{}));
  File("ProductConfigCap.xml", kCapabilities);
  File("ProductStatusDyn.xml", StatusDocument("ready"));
  const auto jobApp = NewRun();
  FwLocDl job(*jobApp);
  job.startImpl(Section(Manifest{}));
  EXPECT_TRUE(Logged("FwLocDl -startImpl - EnumeratePrinters failed"));
  EXPECT_EQ(job.configuration.makeAndModel, "Corvane Brivora 500 series");
  EXPECT_EQ(job.capabilities.supportedLanguages.size(), 3u);
  EXPECT_EQ(job.status.statusCategory, "ready");
}

// ---- The printer's documents and the firmware decision.

TEST_F(FwLocDlTest, DocumentsAreReadAndLogged) {
  const auto jobApp = NewRun();
  FwLocDl job(*jobApp);
  job.startImpl(Section(Manifest{}));
  // The expected lines are built from the job's own documents, so the test checks that each one
  // was logged after it was read, whatever the form of its summary.
  EXPECT_TRUE(Logged("FwLocDl -startImpl " + job.configuration.Summary()));
  EXPECT_TRUE(Logged("FwLocDl -startImpl " + job.capabilities.Summary()));
  EXPECT_TRUE(Logged("FwLocDl -startImpl " + job.status.Summary()));
  EXPECT_THAT(printer.hosts, Contains("10.0.0.5"));
}

// The model matches only after the spaces and the tab around it are removed. The trimmed text is
// then kept in the configuration, and the entry with other.rfu in front is passed over.
TEST_F(FwLocDlTest, TheModelIsTrimmedAndTheFirstMatchingEntryChosen) {
  Printer p;
  p.model = "  Corvane Brivora 500 series \t";
  Serve(p, "ready");
  const auto jobApp = NewRun();
  FwLocDl job(*jobApp);
  job.startImpl(Section(Manifest{}));
  EXPECT_EQ(job.configuration.makeAndModel, "Corvane Brivora 500 series");
  EXPECT_EQ(job.chosenDownload.firmware.fileName, "fw.rfu");

  // Without any Download entry the model stays as the printer gave it.
  const auto secondApp = NewRun();
  FwLocDl bare(*secondApp);
  Serve(p, "ready");
  EXPECT_EQ(bare.startImpl("<FwLocDl mode=\"QUIET\"/>"), 21);
  EXPECT_EQ(bare.configuration.makeAndModel, "  Corvane Brivora 500 series \t");
}

TEST_F(FwLocDlTest, FirmwareDecision) {
  struct Case {
    std::string printerDate;
    std::string allowDowngrade;
    bool firmware;
  };
  // An older printer date leads to an update, an equal one never does, and a newer one does only
  // when downgrading is allowed. The attribute must be exactly "true": with "TRUE" the newer
  // firmware 20270101 on the printer is left alone.
  const Case cases[] = {
      {"2024-06-03", "false", true},  {"2024-06-03", "true", true},   {"2026-01-01", "false", false},
      {"2026-01-01", "true", false},  {"2027-01-01", "false", false}, {"2027-01-01", "true", true},
      {"2027-01-01", "TRUE", false},
  };
  for (const Case& c : cases) {
    Printer p;
    p.date = c.printerDate;
    // Turns the default order round, so that the last language is "en" and the default
    // localization must be loc-en.bin. With the usual order a job that took a fixed entry could
    // pass unnoticed.
    p.available = {"fr", "en"};
    Serve(p, "ready");
    Manifest manifest;
    manifest.allowDowngrade = c.allowDowngrade;
    const auto jobApp = NewRun();
    FwLocDl job(*jobApp);
    job.startImpl(Section(manifest));
    EXPECT_EQ(job.firmwareToSend != nullptr, c.firmware) << c.printerDate << " " << c.allowDowngrade;
    if (c.firmware) {
      // The pointer refers to the chosen entry inside the job and is no copy, so it holds only as
      // long as that entry is neither replaced nor destroyed with the job.
      EXPECT_EQ(job.firmwareToSend, &job.chosenDownload.firmware);
      // The default localization is that of the printer's last language.
      ASSERT_NE(job.localizationToSend, nullptr);
      EXPECT_EQ(job.localizationToSend->fileName, "loc-en.bin");
      EXPECT_TRUE(Logged("FwLocDl -startImpl - Firmware needs to be updated with file [fw.rfu]."));
      EXPECT_TRUE(Logged("FwLocDl -startImpl - Setting default localization."));
    } else {
      EXPECT_EQ(job.localizationToSend, nullptr);
    }
  }
}

// With an empty list there is no last language to take, so the search is not even started, as the
// missing log line shows. The firmware is still due and goes out without a localization.
TEST_F(FwLocDlTest, FirmwareWithoutAnyLanguageOnThePrinterHasNoDefaultLocalization) {
  Printer p;
  p.available = {};
  Serve(p, "ready");
  const auto jobApp = NewRun();
  FwLocDl job(*jobApp);
  job.startImpl(Section(Manifest{}));
  EXPECT_NE(job.firmwareToSend, nullptr);
  EXPECT_EQ(job.localizationToSend, nullptr);
  EXPECT_THAT(fake.LogLines(), Not(Contains(HasSubstr("FindLocalization"))));
}

TEST_F(FwLocDlTest, FindLocalization) {
  const auto jobApp = NewRun();
  FwLocDl job(*jobApp);
  job.startImpl(Section(Manifest{}));
  job.FindLocalization("de");
  ASSERT_NE(job.localizationToSend, nullptr);
  EXPECT_EQ(job.localizationToSend->fileName, "loc-fr.bin");
  EXPECT_TRUE(Logged("FwLocDl -FindLocalization - Localization file for language [de] found"));
  // A search without a result clears the localization found before it, so a stale file cannot be
  // sent. The upper-case code finds nothing because case counts.
  job.FindLocalization("DE");
  EXPECT_EQ(job.localizationToSend, nullptr);
  EXPECT_TRUE(Logged("FwLocDl -FindLocalization - No localization file for language [DE] found"));
}

// ---- What is sent.

TEST_F(FwLocDlTest, FirmwareAndLocalizationGoAsOneBundle) {
  Printer p;
  // "fr" is last in the list, so the French file becomes the default localization that goes with
  // the firmware, although the printer's own language is "en".
  p.available = {"en", "fr"};
  Serve(p, "ready");
  printer.Serve(kStatusPage, {StatusDocument("ready")});
  Run(Section(Manifest{}));
  EXPECT_TRUE(Logged("FwLocDl -SendPrintJob - download FW and localization bundle"));
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], Bundle("loc-fr.bin", "fw.rfu"));
  // Inside the bundle the localization comes before the firmware.
  EXPECT_LT(Sent()[0].find(kFrench), Sent()[0].find(kFirmware));
  EXPECT_EQ(fake.spooler.FinishedJobs()[0].documentName, "Corvane Printer Update");
  EXPECT_EQ(fake.spooler.FinishedJobs()[0].printer, "Brivora");
  // 60 + 90 + 240 seconds.
  EXPECT_TRUE(Logged("AutoFwDlg::setParameters model[Corvane Brivora 500] displayMode[6] programming time(sec)[390] "
                     "calibration time(sec) [0]"));
  // The download mutex is not given back when the job is done; it stays with the process until
  // that ends.
  EXPECT_THAT(fake.mutexes.heldHere, Contains("FWLOC_DNLD_MUTEX"));
  EXPECT_TRUE(Logged("FwLocDl -download - Entry"));
  EXPECT_TRUE(Logged("FwLocDl -download - Exit"));
  EXPECT_THAT(fake.loop.Sleeps(), Contains(2000u));
  // The machine was kept from shutting down until the bar completed.
  EXPECT_EQ(fake.session.inhibitRequests.size(), 1u);
  EXPECT_EQ(fake.session.InhibitorsHeld(), 0);
}

// The printer's firmware is up to date, so the first pass has nothing to send. The choice of "de",
// which the printer does not have, then makes the French file pending, and SendPrintJob sends its
// bytes as they are, without a bundle around them.
TEST_F(FwLocDlTest, LocalizationAloneAfterTheUserChoseANewLanguage) {
  Printer p;
  p.date = "2026-01-01";
  Serve(p, "ready");
  const auto jobApp = NewRun();
  {
    FwLocDl job(*jobApp);
    job.startImpl(Section(Manifest{}));
    ASSERT_EQ(job.SetLanguageAndCountrySelected("de", "unitedStates"), 0);
    EXPECT_EQ(job.SendPrintJob(), 0);
  }
  EXPECT_TRUE(Logged("FwLocDl -SendPrintJob - download localization only"));
  EXPECT_TRUE(Logged("FwLocDl -SendPrintJob - Packaging loc file [loc-fr.bin]"));
  EXPECT_THAT(Sent(), ElementsAre(kFrench));
  // 60 + 90 seconds; the localization's wait states are none, so no reading.
  EXPECT_TRUE(Logged("AutoFwDlg::setParameters model[Corvane Brivora 500] displayMode[6] programming time(sec)[150] "
                     "calibration time(sec) [0]"));
  EXPECT_TRUE(Logged("Downloader -WaitFor. No wait states defined. Return true."));
}

// A firmware or localization file of no bytes sends nothing: the job ends
// as for a failed send (code 8), before the wait, the download mutex and
// the progress dialog, which would tell of an update that never happened.
struct EmptyFileCase {
  // Becomes the last part of the test's name, so it must be unique in the table and may hold only
  // letters and digits.
  const char* name;
  std::vector<std::string> available;  // the printer's languages
  const char* date;                    // the printer's firmware date
  const char* language;                // the user's choice, or none
  const char* emptyFile;
  // Compared as a part of a line, as the line for a bundle is given here without its beginning.
  const char* line;
};

// Each row leads to another kind of sending. "it" has no localization, so the firmware goes alone;
// an equal date and the choice of "de" leave the localization alone; "en", "fr" with an old date
// make a bundle.
const EmptyFileCase kEmptyFileCases[] = {
    {"FirmwareAlone", {"it"}, "2024-06-03", "", "fw.rfu", "FwLocDl -SendPrintJob - File [fw.rfu] is empty, nothing to send"},
    {"LocalizationAlone", {"en"}, "2026-01-01", "de", "loc-fr.bin",
     "FwLocDl -SendPrintJob - File [loc-fr.bin] is empty, nothing to send"},
    {"FirmwareOfABundle", {"en", "fr"}, "2024-06-03", "", "fw.rfu", "] is empty, no bundle"},
};

// Joins the job's fixture with the table, so the parameterized tests have the same printer and
// helpers as the others.
class EmptyFileTest : public FwLocDlTest, public ::testing::WithParamInterface<EmptyFileCase> {};

TEST_P(EmptyFileTest, IsAFailedSend) {
  const EmptyFileCase& c = GetParam();
  File(c.emptyFile, "");
  Printer p;
  p.available = c.available;
  p.date = c.date;
  Serve(p, "ready");
  const auto jobApp = NewRun();
  // In the firmware cases the code comes from startImpl, which sends by itself. In the
  // localization case that first pass sends nothing, and the code that counts is the one of the
  // second SendPrintJob after the user's choice.
  int code = -1;
  {
    FwLocDl job(*jobApp);
    code = job.startImpl(Section(Manifest{}));
    if (*c.language != '\0') {
      ASSERT_EQ(job.SetLanguageAndCountrySelected(c.language, "unitedStates"), 0);
      code = job.SendPrintJob();
    }
  }
  EXPECT_EQ(code, 8);
  EXPECT_THAT(fake.LogLines(), Contains(HasSubstr(c.line)));
  EXPECT_TRUE(fake.spooler.FinishedJobs().empty());
  EXPECT_THAT(fake.LogLines(), Not(Contains("Downloader: RawDataToPrinter()")));
  EXPECT_THAT(fake.mutexes.heldHere, Not(Contains("FWLOC_DNLD_MUTEX")));
  EXPECT_THAT(fake.LogLines(), Not(Contains("AutoFwDlg::OnInitDialog")));
}

// Names each test after its row, so a failure shows the case instead of a number.
INSTANTIATE_TEST_SUITE_P(Files, EmptyFileTest, ::testing::ValuesIn(kEmptyFileCases),
                         [](const ::testing::TestParamInfo<EmptyFileCase>& info) { return info.param.name; });

// With no firmware due and no setting changed the job stops before the download mutex and without
// any dialog. Code 95 stands for equal firmware or nothing to do, 97 for a printer that is newer
// than the update when downgrading is not allowed.
TEST_F(FwLocDlTest, NothingToSendAndNothingChanged) {
  struct Case {
    std::string printerDate;
    std::string allowDowngrade;
    int code;
  };
  const Case cases[] = {
      {"2026-01-01", "false", 95},
      {"2026-01-01", "true", 95},
      {"2027-01-01", "false", 97},
  };
  for (const Case& c : cases) {
    Printer p;
    p.date = c.printerDate;
    Serve(p, "ready");
    Manifest manifest;
    manifest.allowDowngrade = c.allowDowngrade;
    EXPECT_TRUE(Run(Section(manifest)));
    EXPECT_TRUE(Logged("FwLocDl -SendPrintJob - Neither language nor country changed and we are NOT in generic "
                       "prompt. No download or Reboot."));
    EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode " + std::to_string(c.code) + ", mode QUIET."));
    // Two codes are reported in one run: first the reason nothing was done, then 0 for the job as
    // a whole. The 95 or 97 is thus a notice, and startImpl itself returns 0.
    EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 0, mode QUIET."));
  }
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_TRUE(fake.ui.dialogs.empty());
  EXPECT_THAT(fake.mutexes.heldHere, Not(Contains("FWLOC_DNLD_MUTEX")));
}

TEST_F(FwLocDlTest, OnlyARestart) {
  struct Case {
    std::string status;
    bool changeCountry;
    std::string line;
  };
  // A restart without a download has two possible reasons: the user changed a setting, or the
  // printer is still in its generic prompt, where it restarts even without a change. Both give
  // display mode 4 and the bare restart time of 90.
  const Case cases[] = {
      {"ready", true, "FwLocDl -SendPrintJob - language or country changed. Reboot necessary."},
      {"genericProductPrompt", false,
       "FwLocDl -SendPrintJob - Neither language nor country changed, but we are in generic prompt. Reboot "
       "necessary."},
  };
  for (const Case& c : cases) {
    Printer p;
    p.date = "2026-01-01";
    Serve(p, c.status);
    const auto jobApp = NewRun();
    // A rediscovered printer adds 30 seconds to a download. Setting it here shows that the
    // addition is tied to something being sent: the time stays at 90.
    jobApp->printerRediscovered = true;  // adds nothing when nothing is sent
    {
      FwLocDl job(*jobApp);
      // Without a dialog the job goes straight on to SendPrintJob; here the
      // user's choice is handed in afterwards, as the dialog would have.
      EXPECT_EQ(job.startImpl(Section(Manifest{})), 0);
      if (c.changeCountry) {
        ASSERT_EQ(job.SetLanguageAndCountrySelected("en", "france"), 0);
        EXPECT_EQ(job.SendPrintJob(), 0);
      }
    }
    EXPECT_TRUE(Logged(c.line)) << c.status;
    EXPECT_TRUE(Logged("AutoFwDlg::setParameters model[Corvane Brivora 500] displayMode[4] programming time(sec)[90] "
                       "calibration time(sec) [0]"))
        << c.status;
    EXPECT_THAT(Sent(), IsEmpty());
    EXPECT_FALSE(Logged("FwLocDl -startImpl - adding 30sec for Corvane Port monitor discovery"));
    EXPECT_THAT(fake.loop.Sleeps(), Not(Contains(2000u)));
    EXPECT_EQ(fake.session.inhibitRequests.size(), 0u);
  }
}

// The firmware's bytes go out unchanged, with no packaging around them, when no localization fits.
TEST_F(FwLocDlTest, FirmwareAlone) {
  Printer p;
  p.available = {"it"};  // no localization for the printer's last language
  Serve(p, "ready");
  Run(Section(Manifest{}));
  EXPECT_TRUE(Logged("FwLocDl -FindLocalization - No localization file for language [it] found"));
  EXPECT_TRUE(Logged("FwLocDl -SendPrintJob - download firmware only"));
  EXPECT_TRUE(Logged("FwLocDl -SendPrintJob - Packaging FW file [fw.rfu]"));
  EXPECT_THAT(Sent(), ElementsAre(kFirmware));
  // 240 + 90 seconds, after the firmware's wait states were read once.
  EXPECT_TRUE(Logged("AutoFwDlg::setParameters model[Corvane Brivora 500] displayMode[6] programming time(sec)[330] "
                     "calibration time(sec) [0]"));
  EXPECT_TRUE(Logged("Downloader -WaitFor() device status read: [ready]"));
}

// Follows the steps shared by each kind of sending, in their order: waiting for the printer, the
// download mutex, one more reading of the status and the progress dialog. A failure at one of the
// first three must leave nothing sent.
TEST_F(FwLocDlTest, CommonTailOfTheSending) {
  struct Case {
    std::string name;
    std::function<void(CDownloaderApp&)> arrange;
    int code;
    std::string line;
    std::string parameters;  // programming and calibration time of the dialog
  };
  // The base time is 240 + 90 = 330. A rediscovered printer makes it 360, and a calibrating one
  // leaves 330 but passes on the manifest's calibration time of 120.
  const Case cases[] = {
      {"exit state", [this](CDownloaderApp&) { printer.Serve(kStatusPage, {StatusDocument("jammed")}); }, 12,
       "FwLocDl -SendPrintJob - WaitFor failed", ""},
      {"download running", [this](CDownloaderApp&) { fake.mutexes.heldElsewhere.insert("FWLOC_DNLD_MUTEX"); }, 18,
       "FwLocDl -SendPrintJob FWLOC_DNLD_MUTEX mutex exists.", ""},
      {"status gone before the dialog",
       [this](CDownloaderApp&) {
         // The first "ready" is read by startImpl and the second by the wait; the third reading,
         // just before the dialog, fails. One answer more or fewer would move the failure to
         // another step.
         printer.Serve(kStatusPage, {StatusDocument("ready"), StatusDocument("ready"), kNoAnswer});
       },
       9, "FwLocDl -SendPrintJob - ReadXMLFile failed", ""},
      {"rediscovered", [](CDownloaderApp& a) { a.printerRediscovered = true; }, 0,
       "FwLocDl -startImpl - adding 30sec for Corvane Port monitor discovery", "[360] calibration time(sec) [0]"},
      {"calibrating", [this](CDownloaderApp&) { printer.Serve(kStatusPage, {StatusDocument("calibrating")}); }, 0,
       "FwLocDl -startImpl - Device is calibrating", "[330] calibration time(sec) [120]"},
  };
  for (const Case& c : cases) {
    // The case with the running download puts a name in here, and NewRun does not remove it, so
    // without this every later case would end with code 18.
    fake.mutexes.heldElsewhere.clear();
    fake.mutexes.heldHere.clear();
    const std::size_t sentBefore = Sent().size();
    Printer p;
    p.available = {"it"};  // firmware alone, with its wait state "processing"
    Serve(p, "ready");
    const auto jobApp = NewRun();
    // Comes after Serve, which would overwrite a status set earlier, and after NewRun, because the
    // rediscovery flag belongs to the run just created.
    c.arrange(*jobApp);
    FwLocDl job(*jobApp);
    EXPECT_EQ(job.startImpl(Section(Manifest{})), c.code) << c.name;
    EXPECT_TRUE(Logged(c.line)) << c.name;
    if (c.code != 0) {
      // Nothing was sent; the bundle waits until the job ends.
      EXPECT_FALSE(job.bundleStream.empty()) << c.name;
      EXPECT_EQ(Sent().size(), sentBefore) << c.name;
      continue;
    }
    EXPECT_TRUE(Logged("AutoFwDlg::setParameters model[Corvane Brivora 500] displayMode[6] programming time(sec)" +
                       c.parameters))
        << c.name;
    ASSERT_EQ(Sent().size(), sentBefore + 1) << c.name;
    EXPECT_EQ(Sent().back(), kFirmware) << c.name;
    EXPECT_TRUE(job.bundleStream.empty()) << c.name;
  }
}

TEST_F(FwLocDlTest, AFirmwareThePrinterDidNotTakeShowsNoProgress) {
  // The spooler took every byte, but the job ends held in its queue: the
  // printer never got it, so the bar must not run to its thanks.
  platform::SpoolStatus idle;
  idle.queue = platform::SpoolStatus::Queue::Idle;
  platform::SpoolStatus held = idle;
  held.job = platform::SpoolStatus::Job::Held;
  // The statuses are handed out in this order: the queue is idle at first, and later the job turns
  // out to be held.
  fake.spooler.AnswerStatus({idle, held});
  Printer p;
  p.available = {"it"};  // firmware alone
  Serve(p, "ready");
  const auto jobApp = NewRun();
  FwLocDl job(*jobApp);
  EXPECT_EQ(job.startImpl(Section(Manifest{})), 8);
  EXPECT_TRUE(Logged("FwLocDl -download - RawDataToPrinter failed"));
  EXPECT_TRUE(Logged("AutoFwDlg - download failed with code 8, the dialog ends"));
  // The dialog object may exist already when the transfer fails, so the test asks whether it was
  // shown, not whether it was created.
  for (const auto& dialog : fake.ui.dialogs) {
    if (dialog->dialogTemplate == platform::kFirmwareProgressDialog) {
      EXPECT_FALSE(dialog->shown);
    }
  }
  ASSERT_EQ(fake.spooler.FinishedJobs().size(), 1u);
  EXPECT_TRUE(fake.spooler.FinishedJobs()[0].cancelled);
}

// Calls download directly, without startImpl, so the connection is filled in by hand and the bytes
// are put into the stream by the test. The steps build on each other: nothing to send, a refused
// transfer, then a good one.
TEST_F(FwLocDlTest, Download) {
  const auto jobApp = NewRun();
  FwLocDl job(*jobApp);
  job.connection.printerName = "Brivora";
  job.connection.ioType = IO_NETWORK;
  job.connection.ipAddress = "10.0.0.5";

  // Nothing prepared: a restart only, no wait, nothing read.
  EXPECT_EQ(job.download(), 0);
  EXPECT_TRUE(printer.requests.empty());
  EXPECT_TRUE(fake.loop.Sleeps().empty());

  // The spooler refuses: 8, the bytes are kept for another try.
  job.bundleStream.assign({'a', 'b', 'c'});
  // Reading the configuration before a transfer is not essential: when it fails, that is logged
  // and the sending goes on. Both failures are set at once here to show that the code 8 comes from
  // the spooler.
  printer.Fail(kConfigPage);
  fake.spooler.FailAt(platform::RecordingSpooler::Step::OpenPrinter);
  EXPECT_EQ(job.download(), 8);
  EXPECT_TRUE(Logged("FwLocDl - download - Waiting 2s for FW to finish saving all information before starting "
                     "FW/FW loc download."));
  EXPECT_TRUE(Logged("FwLocDl - download - ReadXMLFile ProductConfgDyn failed. We still continue with the download."));
  EXPECT_TRUE(Logged("FwLocDl -download - RawDataToPrinter failed"));
  EXPECT_EQ(job.bundleStream.size(), 3u);

  // Sent once; a second call sends nothing. The printer's configuration is
  // read but the job's own document does not change.
  fake.spooler.SucceedAt(platform::RecordingSpooler::Step::OpenPrinter);
  Printer other;
  other.language = "fr";
  printer.Serve(kConfigPage, {Config(other)});
  EXPECT_EQ(job.download(), 0);
  EXPECT_EQ(job.download(), 0);
  EXPECT_THAT(Sent(), ElementsAre("abc"));
  // The configuration is read for this step into something other than the job's own document,
  // which still has the empty language it began with although the printer now answers "fr".
  EXPECT_EQ(job.configuration.currentLanguage, "");
  // Four calls were made, but only the refused and the successful one had bytes to send, so there
  // are two readings and, below, two waits of 2000. The failed reading counts as well.
  EXPECT_EQ(printer.Gets(kConfigPage).size(), 2u);
  EXPECT_THAT(fake.loop.Sleeps(), ElementsAre(2000u, 2000u));
}

// ---- The language and country written back.

TEST_F(FwLocDlTest, WriteBackDecision) {
  struct Case {
    std::string name;
    std::string status;
    bool firmware;
    std::string pendingLocalization;  // a language with a localization, or ""
    std::string language, country;
    // Handed on to BuildLanguageAndCountryXML to build the expected document. In the table 0 goes
    // with a new language or a pending localization, 1 with a change the printer can make by a
    // restart, and 3 and 2 with the generic prompt, without and with something to send.
    int kind;  // -1: nothing written
    bool changed;
    std::string localizationAfter;  // file name, or ""
    std::string line;
  };
  // Some rows also change what will be sent. For the country alone the pending French file is
  // dropped, as "fr" is on the printer and no firmware is due. With firmware pending, "fr" needs
  // its file again although it is available, so loc-en.bin is replaced by loc-fr.bin.
  const Case cases[] = {
      {"no change, no prompt, nothing pending", "ready", false, "", "en", "unitedStates", -1, false, "",
       "FwLocDl -SetLanguageAndCountrySelected - user made no changes. Not in generic prompt mode."},
      {"no change, no prompt, localization pending", "ready", true, "en", "en", "unitedStates", 0, false,
       "loc-en.bin", "FwLocDl -SetLanguageAndCountrySelected - Set preferred language"},
      {"no change, prompt, nothing to send", "genericProductPrompt", false, "", "en", "unitedStates", 3, false, "",
       "FwLocDl -SetLanguageAndCountrySelected - user made no changes. We are in generic prompt mode. No firmware or "
       "loc update."},
      {"no change, prompt, firmware to send", "genericProductPrompt", true, "", "en", "unitedStates", 2, false, "",
       "FwLocDl -SetLanguageAndCountrySelected - user made no changes. We are in generic prompt mode. Firmware or "
       "loc update necessary."},
      {"country only, language available", "ready", false, "fr", "en", "france", 1, true, "",
       "FwLocDl -SetLanguageAndCountrySelected - Set cold reboot language (no update of loc partition needed)"},
      {"new language not on the printer", "ready", false, "", "de", "unitedStates", 0, true, "loc-fr.bin",
       "FwLocDl -SetLanguageAndCountrySelected - Set preferred language (update of loc partition needed)"},
      {"new language without a localization", "ready", false, "", "ja", "unitedStates", 0, true, "",
       "FwLocDl -FindLocalization - No localization file for language [ja] found"},
      {"firmware pending, available language", "genericProductPrompt", true, "en", "fr", "unitedStates", 0, true,
       "loc-fr.bin",
       "FwLocDl -SetLanguageAndCountrySelected - Set preferred language (update of loc partition needed)"},
      {"the case of a value counts", "ready", false, "", "EN", "unitedStates", 0, true, "",
       "FwLocDl -SetLanguageAndCountrySelected - user changed language from [en] to [EN]."},
  };
  for (const Case& c : cases) {
    printer.requests.clear();
    Printer p;
    p.date = c.firmware ? "2024-06-03" : "2026-01-01";
    p.available = {"en", "fr"};
    p.features = {"genericLanguagePrompt", "scan", "passwordSetModeX"};
    const auto jobApp = NewRun();
    FwLocDl job(*jobApp);
    // The job is put together by hand instead of by startImpl, which would decide and send on its
    // own and so disturb the state a row asks for.
    job.manifest.Load_XML_Buffer(Section(Manifest{}));
    job.configuration.Load_XML_Buffer(Config(p));
    // Has to come before the next steps: the firmware pointer refers to the entry chosen here, and
    // FindLocalization searches its list.
    ASSERT_TRUE(job.FindDownloadNode());
    job.status.statusCategory = c.status;
    job.connection.ioType = IO_NETWORK;
    job.connection.ipAddress = "10.0.0.5";
    if (c.firmware) job.firmwareToSend = &job.chosenDownload.firmware;
    if (!c.pendingLocalization.empty()) job.FindLocalization(c.pendingLocalization);
    // The printer's configuration, read again, now lists one language more.
    Printer later = p;
    // The second reading lists "de", yet the choice of "de" must still count as new to the printer
    // and keep loc-fr.bin pending. The decision thus rests on the list from before the second
    // reading.
    later.available = {"en", "fr", "de"};
    printer.Serve(kConfigPage, {Config(later)});

    EXPECT_EQ(job.SetLanguageAndCountrySelected(c.language, c.country), 0) << c.name;
    EXPECT_TRUE(Logged("FwLocDl -SetLanguageAndCountrySelected language [" + c.language + "] country [" + c.country +
                       "]"))
        << c.name;
    EXPECT_TRUE(Logged(c.line)) << c.name;
    EXPECT_EQ(job.settingsChanged, c.changed) << c.name;
    // The configuration is read again only when the user changed something; without a change the
    // document already loaded is the base of what is written.
    EXPECT_EQ(printer.Gets(kConfigPage).size(), c.changed ? 1u : 0u) << c.name;
    EXPECT_EQ(job.localizationToSend == nullptr ? "" : job.localizationToSend->fileName, c.localizationAfter)
        << c.name;
    if (c.kind < 0) {
      EXPECT_THAT(printer.Puts(), IsEmpty()) << c.name;
      continue;
    }
    // The expected text starts from the same document the job should have used, the later one
    // after a change and the first one otherwise. A job that built its PUT on the wrong reading
    // would differ in the result.
    ProductConfigDyn expected;
    expected.Load_XML_Buffer(Config(c.changed ? later : p));
    expected.BuildLanguageAndCountryXML(c.language, c.country, c.kind);
    EXPECT_THAT(printer.Puts(), ElementsAre(expected.outgoingText)) << c.name;
    EXPECT_EQ(printer.requests.back().path, kConfigPage) << c.name;
  }
}

TEST_F(FwLocDlTest, WriteBackFailures) {
  const auto jobApp = NewRun();
  FwLocDl job(*jobApp);
  job.manifest.Load_XML_Buffer(Section(Manifest{}));
  job.configuration.Load_XML_Buffer(Config(Printer{}));
  ASSERT_TRUE(job.FindDownloadNode());
  job.connection.ioType = IO_NETWORK;
  job.connection.ipAddress = "10.0.0.5";
  job.FindLocalization("fr");

  // The new reading fails before anything is written, so the code is 9 and no PUT is seen. The
  // change itself is still remembered.
  printer.Fail(kConfigPage);
  EXPECT_EQ(job.SetLanguageAndCountrySelected("de", "germany"), 9);
  EXPECT_TRUE(Logged("FwLocDl -SetLanguageAndCountrySelected - ReadXMLFile failed"));
  EXPECT_TRUE(job.settingsChanged);
  EXPECT_THAT(printer.Puts(), IsEmpty());

  // Now the reading works and the PUT is refused, which gives code 10. The pending localization
  // has already been settled at that point and is not restored by the failure.
  printer.Serve(kConfigPage, {Config(Printer{})});
  printer.refusePuts = true;
  EXPECT_EQ(job.SetLanguageAndCountrySelected("fr", "unitedStates"), 10);
  EXPECT_TRUE(Logged("FwLocDl -SetLanguageAndCountrySelected - WriteXMLFile failed"));
  EXPECT_TRUE(job.settingsChanged);
  EXPECT_EQ(job.localizationToSend, nullptr);  // "fr" is on the printer: cold reset, nothing to send
}

// ---- Messages.

TEST_F(FwLocDlTest, MessagesForTheCodes) {
  const std::string turnOff =
      "An error occurred during the printer update process.\nPlease turn your printer off and then on again.";
  const std::string tryAgain = "An error occurred during the printer update. Please try again.\n\nIf this problem "
                               "persists, please turn your PC off and then on again.";
  // Codes without a message of their own, such as 1 and -5, fall back to the general "try again"
  // text. Code 97 is checked separately since its text contains the printer's date, and 17 is
  // covered by the tests of the printer selection.
  const std::map<int, std::string> texts = {
      {94, "The printer is currently calibrating.\n\nPlease try again after the printer finishes calibrating."},
      {95, "No updates were applied to your device."},
      {98, "Your printer is password protected. No changes will be made."},
      {21, "The selected printer is incompatible with this update bundle.\n\nYou must select an Corvane Brivora 500 "
           "printer.  "},
      {6, turnOff}, {7, turnOff}, {8, turnOff}, {9, turnOff}, {10, turnOff}, {12, turnOff},
      {13, "Unable to find the printer on the network.\n\nVerify the printer is turned on\n\rand the network cable is "
           "plugged in."},
      {20, "Unable to communicate with printer.\n\nVerify the printer is turned on\n\rand the USB cable is plugged "
           "in."},
      {2, tryAgain}, {3, tryAgain}, {4, tryAgain}, {11, tryAgain}, {14, tryAgain}, {16, tryAgain}, {18, tryAgain},
      {19, tryAgain}, {1, tryAgain}, {-5, tryAgain},
  };
  const auto jobApp = NewRun();
  FwLocDl job(*jobApp);
  job.manifest.Load_XML_Buffer(Section(Manifest{}));
  job.configuration.firmwareDate = "20270101";
  // The two modes that show messages. In them showErrorMsg returns false once a box was shown; 0
  // and 96 are the exceptions below, with no box and true.
  for (const char* mode : {"STANDALONE", "UI_TESTING"}) {
    job.mode = mode;
    for (const auto& [code, text] : texts) {
      fake.ui.boxes.clear();
      EXPECT_FALSE(job.showErrorMsg(code)) << code;
      ASSERT_EQ(fake.ui.boxes.size(), 1u) << code;
      EXPECT_EQ(fake.ui.boxes[0].text, text) << code;
      EXPECT_EQ(fake.ui.boxes[0].caption, "Corvane Printer Update");
    }
    fake.ui.boxes.clear();
    EXPECT_FALSE(job.showErrorMsg(97));
    ASSERT_EQ(fake.ui.boxes.size(), 1u);
    EXPECT_THAT(fake.ui.boxes[0].text, HasSubstr("Firmware datecode on the printer = 20270101."));
    // The date takes the place of this marker in the text, so the marker must not be left over.
    EXPECT_THAT(fake.ui.boxes[0].text, Not(HasSubstr("[#s]")));
    fake.ui.boxes.clear();
    EXPECT_TRUE(job.showErrorMsg(0));
    EXPECT_TRUE(job.showErrorMsg(96));
    EXPECT_THAT(Boxes(), IsEmpty());
  }
  // In the unattended modes nothing is ever shown.
  for (const char* mode : {"AUTO_ALWAYS_PROMPT", "AUTO_SMART_PROMPT", "FIREWALL", "", "standalone"}) {
    job.mode = mode;
    // Returns true for real failures as well, because in these modes the outcome is only logged.
    // "standalone" is among them: the modes are compared with their case.
    for (int code : {12, 17, 95, 97}) EXPECT_TRUE(job.showErrorMsg(code)) << mode;
  }
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 17, mode AUTO_ALWAYS_PROMPT."));
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 12, mode STANDALONE."));
}

// ---- The language and location dialog within the job.

TEST_F(FwLocDlTest, TheDialogShowsOnlyInThePromptingModes) {
  struct Case {
    std::string mode;
    std::string status;
    bool dialog;
  };
  // "AUTO_ALWAYS_PROMPT" asks whatever the status is, "AUTO_SMART_PROMPT" only while the printer
  // is in its generic prompt. An empty mode and one in lower case do not ask at all, not even in
  // the generic prompt.
  const Case cases[] = {
      {"AUTO_ALWAYS_PROMPT", "ready", true},
      {"AUTO_SMART_PROMPT", "genericProductPrompt", true},
      {"AUTO_SMART_PROMPT", "ready", false},
      {"", "genericProductPrompt", false},
      {"auto_always_prompt", "ready", false},
  };
  for (const Case& c : cases) {
    fake.ui.dialogs.clear();
    Printer p;
    p.date = "2027-01-01";  // nothing to send
    Serve(p, c.status);
    Manifest manifest;
    manifest.mode = c.mode;
    // The virtual clock runs on from case to case, so the click is planned relative to the present
    // time and not as a fixed one.
    Click(fake.loop.Elapsed() + 10, SelectLangLocDlg::kNextButton);  // keeps the printer's settings
    // The log keeps the lines of the earlier cases, so only the difference tells whether this run
    // opened the dialog.
    const std::size_t before = Count("FwLocDl -startImpl Open SelectLangLocDlg");
    Run(Section(manifest));
    EXPECT_EQ(Count("FwLocDl -startImpl Open SelectLangLocDlg") - before, c.dialog ? 1u : 0u)
        << c.mode << " " << c.status;
    if (c.dialog) {
      ASSERT_FALSE(fake.ui.dialogs.empty());
      // Takes the first dialog, as a progress dialog can follow it when the printer has to
      // restart. The list was cleared for this case, so the first one belongs to this run.
      const platform::ScriptedDialogState& dialog = *fake.ui.dialogs.front();
      EXPECT_EQ(dialog.dialogTemplate, 130);
      // Settings only: no Back, no Cancel.
      EXPECT_FALSE(dialog.IsVisible(SelectLangLocDlg::kBackButton));
      EXPECT_FALSE(dialog.IsVisible(SelectLangLocDlg::kCancelButton));
      EXPECT_TRUE(Logged("FwLocDl -startImpl SelectLangLocDlg IDOK"));
    }
  }
}

// Follows a change of the country from the dialog to the restart: the choice is written in one
// PUT, nothing goes to the spooler, and the progress dialog runs for the restart time alone.
TEST_F(FwLocDlTest, TheUsersCountryGoesToThePrinterAndItRestarts) {
  Printer p;
  p.date = "2026-01-01";
  Serve(p, "ready");
  Manifest manifest;
  manifest.mode = "AUTO_ALWAYS_PROMPT";
  Choose(10, SelectLangLocDlg::kCountryList, "France");
  Click(20, SelectLangLocDlg::kNextButton);
  EXPECT_TRUE(Run(Section(manifest)));
  EXPECT_TRUE(Logged("FwLocDl -SetLanguageAndCountrySelected language [en] country [france]"));
  EXPECT_TRUE(Logged("FwLocDl -SetLanguageAndCountrySelected - user changed country from [unitedStates] to [france]."));
  ASSERT_EQ(printer.Puts().size(), 1u);
  EXPECT_THAT(printer.Puts()[0], HasSubstr("<prdcfgdyn:CountryAndRegionNameReboot>france<"));
  EXPECT_TRUE(Logged("FwLocDl -startImpl SelectLangLocDlg IDOK"));
  EXPECT_THAT(Templates(), ElementsAre(130, 102));
  EXPECT_TRUE(Logged("AutoFwDlg::setParameters model[Corvane Brivora 500] displayMode[4] programming time(sec)[90] "
                     "calibration time(sec) [0]"));
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_THAT(fake.processes.requests.size(), 1u);
}

// In this mode the code 10 is just logged, so start returns true and no box appears. A choice that
// could not be written must not be followed by a restart or a progress dialog.
TEST_F(FwLocDlTest, ARefusedWriteBackEndsTheJobWithItsCode) {
  Printer p;
  p.date = "2026-01-01";
  Serve(p, "ready");
  printer.refusePuts = true;
  Manifest manifest;
  manifest.mode = "AUTO_ALWAYS_PROMPT";
  Choose(10, SelectLangLocDlg::kLanguageList, "French");
  Click(20, SelectLangLocDlg::kNextButton);
  EXPECT_TRUE(Run(Section(manifest)));
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 10, mode AUTO_ALWAYS_PROMPT."));
  EXPECT_THAT(Templates(), ElementsAre(130));  // no progress dialog
  // The line is logged after the write-back succeeded, so its absence shows that the job stopped
  // in between.
  EXPECT_FALSE(Logged("FwLocDl -startImpl SelectLangLocDlg IDOK"));
}

// Cancel means here that the settings stay as they are: nothing is written, but the update that
// was due is still sent as a bundle. In "STANDALONE" the same button ends the job.
TEST_F(FwLocDlTest, CancelOutsideStandaloneStillSends) {
  Printer p;
  p.available = {"en", "fr"};
  Serve(p, "ready");
  Manifest manifest;
  manifest.mode = "AUTO_ALWAYS_PROMPT";
  Click(10, SelectLangLocDlg::kCancelButton);  // Escape: settings-only pages have no Cancel button
  Run(Section(manifest));
  EXPECT_TRUE(Logged("FwLocDl -startImpl SelectLangLocDlg IDCANCEL"));
  EXPECT_FALSE(Logged("FwLocDl -startImpl SelectLangLocDlg IDCANCEL in stand alone. Application exit."));
  EXPECT_THAT(printer.Puts(), IsEmpty());
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], Bundle("loc-fr.bin", "fw.rfu"));
}

// The command line turns the manifest's "FIREWALL" into "UI_TESTING", and the job shows each
// message and dialog one after the other. The documents come from files in the current folder, so
// no printer is asked and nothing is locked or sent.
TEST_F(FwLocDlTest, UiTestingWalksThroughEveryMessageAndDialog) {
  const ScopedCurrentFolder current(folder);
  File("ProductConfigDyn.xml", Config(Printer{}));
  File("ProductConfigCap.xml", kCapabilities);
  File("ProductStatusDyn.xml", StatusDocument("ready"));
  // Every dialog is closed with Escape soon after it shows.
  for (uint64_t minute = 1; minute <= 60; ++minute) {
    fake.loop.CallAt(minute * 600'000, [this] {
      // The check for closed keeps a planned Escape from going to a dialog that has already ended
      // while the next one is not yet open.
      if (!fake.ui.dialogs.empty() && !fake.ui.dialogs.back()->closed) {
        fake.loop.PostMessage(Message{MessageType::Command, fake.ui.dialogs.back()->window, 2, false});
      }
    });
  }
  Manifest manifest;
  manifest.mode = "FIREWALL";
  EXPECT_TRUE(Run(Section(manifest), {"downloader", "-mode", "ui_testing"}));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 10u);
  EXPECT_THAT(boxes[0], HasSubstr("Firmware datecode on the printer = 20240603."));
  EXPECT_EQ(boxes[1], "No updates were applied to your device.");
  EXPECT_THAT(boxes[2], HasSubstr("calibrating"));
  EXPECT_THAT(boxes[3], HasSubstr("password protected"));
  EXPECT_THAT(boxes[4], HasSubstr("USB cable"));
  EXPECT_THAT(boxes[5], HasSubstr("network cable"));
  EXPECT_THAT(boxes[6], HasSubstr("specific to the Corvane Brivora 500."));
  EXPECT_THAT(boxes[7], HasSubstr("turn your printer off"));
  EXPECT_THAT(boxes[8], HasSubstr("You must select an Corvane Brivora 500 printer."));
  EXPECT_THAT(boxes[9], HasSubstr("turn your PC off"));
  // The printer selection with its placeholder printer, four language dialogs
  // (settings only, then older, equal, newer firmware) and four progress
  // dialogs.
  std::vector<int> languageDialogs;
  for (const auto& dialog : fake.ui.dialogs) {
    // Stores 0 or 1 for the Back button. Settings alone have a single page and nothing to go back
    // to, while the three dialogs with a firmware page do show the button.
    if (dialog->dialogTemplate == 130) languageDialogs.push_back(dialog->IsVisible(SelectLangLocDlg::kBackButton));
  }
  EXPECT_THAT(languageDialogs, ElementsAre(0, 1, 1, 1));
  EXPECT_THAT(Templates(), ElementsAre(235, 130, 130, 130, 130, 102, 102, 102, 102));
  const auto& rows = fake.ui.dialogs[0]->lists[CDeviceSelection::kDeviceList].rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Corvane Color Brivora XXXXYYYYZZZZ");
  for (const char* parameters :
       {"displayMode[3] programming time(sec)[20] calibration time(sec) [200]",
        "displayMode[4] programming time(sec)[2] calibration time(sec) [0]",
        "displayMode[6] programming time(sec)[2] calibration time(sec) [0]",
        "displayMode[5] programming time(sec)[61] calibration time(sec) [0]"}) {
    EXPECT_TRUE(Logged(std::string("AutoFwDlg::setParameters model[Corvane Brivora 500] ") + parameters))
        << parameters;
  }
  // Nothing was asked of a printer, nothing taken or sent.
  EXPECT_TRUE(printer.requests.empty());
  EXPECT_THAT(fake.mutexes.createCalls, IsEmpty());
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 0, mode UI_TESTING."));
  EXPECT_EQ(fake.processes.requests.size(), 1u);
}

// ---- "STANDALONE": the user chooses the printer and sees every outcome.

TEST_F(FwLocDlTest, Standalone) {
  constexpr int kNext = SelectLangLocDlg::kNextButton;
  constexpr int kCancel = SelectLangLocDlg::kCancelButton;
  struct Case {
    std::string name;
    std::string printerDate;
    std::string status;
    std::vector<int> clicks;  // in the language and location dialog
    bool refusePut;
    std::string firmwarePage;  // a part of the firmware page's first text, or "" for no dialog
    std::vector<std::string> boxes;
    std::size_t sent;
  };
  const std::string tryLater =
      "The printer is currently calibrating.\n\nPlease try again after the printer finishes calibrating.";
  // Two clicks on Next go through the firmware page and the language page. Equal and newer
  // firmware end with the notices of codes 95 and 97, older firmware is sent once, and Cancel on
  // either page ends without a box. In the refused case the generic prompt causes a write although
  // nothing was changed. Calibrating stops the job right after the selection, unlike in the other
  // modes.
  const Case cases[] = {
      {"equal firmware, nothing changed", "2026-01-01", "ready", {kNext, kNext}, false,
       "matches the firmware in this update bundle. Firmware datecode = 20260101.",
       {"No updates were applied to your device."}, 0},
      {"newer firmware", "2027-01-01", "ready", {kNext, kNext}, false,
       "newer than the firmware in this update bundle. Firmware datecode on the printer = 20270101.",
       {"The firmware on the printer is newer than the firmware\n\rin this update bundle. No changes will be made.\n"
        "Firmware datecode on the printer = 20270101.\n\nA newer firmware bundle may be available at "
        "www.corvane.example. "},
       0},
      {"older firmware", "2024-06-03", "ready", {kNext, kNext}, false,
       "To update the firmware to the latest version, click Next. Firmware datecode on the printer = 20240603.", {},
       1},
      {"cancel on the firmware page", "2024-06-03", "ready", {kCancel}, false, "To update the firmware", {}, 0},
      {"cancel on the language page", "2024-06-03", "ready", {kNext, kCancel}, false, "To update the firmware", {},
       0},
      {"write-back refused", "2024-06-03", "genericProductPrompt", {kNext, kNext}, true, "To update the firmware",
       {"An error occurred during the printer update process.\nPlease turn your printer off and then on again."}, 0},
      {"calibrating", "2024-06-03", "calibrating", {}, false, "", {tryLater}, 0},
  };
  // The driver name equals the driverName in the section; it is what the selection searches for.
  InstallNetworkPrinter("Brivora", "Corvane Brivora 500 PCL", "10.0.0.5");
  for (const Case& c : cases) {
    fake.ui.boxes.clear();
    fake.ui.dialogs.clear();
    fake.processes.requests.clear();
    const std::size_t sentBefore = Sent().size();
    Printer p;
    p.date = c.printerDate;
    Serve(p, c.status);
    printer.refusePuts = c.refusePut;
    const uint64_t now = fake.loop.Elapsed();
    // The user chooses the one printer listed.
    fake.loop.CallAt(now + 10, [this] {
      fake.ui.dialogs.back()->lists[CDeviceSelection::kDeviceList].selected = {0};
      fake.loop.PostMessage(Message{MessageType::Command, fake.ui.dialogs.back()->window, 1, false});
    });
    std::vector<platform::ScriptedDialogState> firmwarePage;
    // Copies the whole state of the dialog while the firmware page is up, since the later clicks
    // change its texts or close it.
    fake.loop.CallAt(now + 20, [&] { firmwarePage.push_back(*fake.ui.dialogs.back()); });
    // The clicks are planned 10 apart and begin after the copy above: with two of them at 30 and
    // 40 from the start of the case.
    for (std::size_t i = 0; i < c.clicks.size(); ++i) Click(now + 30 + 10 * i, c.clicks[i]);
    Manifest manifest;
    manifest.mode = "STANDALONE";
    Run(Section(manifest));

    EXPECT_TRUE(Logged("FwLocDl -startImpl - GetSelectedPrinterData returned printerName[Brivora], Port[10.0.0.5], "
                       "ioType[1], IPaddress[10.0.0.5], MAC[] HostName[]."))
        << c.name;
    ASSERT_FALSE(fake.ui.dialogs.empty()) << c.name;
    EXPECT_EQ(fake.ui.dialogs[0]->dialogTemplate, 235) << c.name;
    // Without a firmware page the printer selection must have been the only dialog, which also
    // rules out a progress dialog.
    if (c.firmwarePage.empty()) {
      EXPECT_EQ(fake.ui.dialogs.size(), 1u) << c.name;
    } else {
      ASSERT_FALSE(firmwarePage.empty()) << c.name;
      EXPECT_EQ(firmwarePage[0].dialogTemplate, 130) << c.name;
      EXPECT_THAT(firmwarePage[0].texts.at(SelectLangLocDlg::kFirstText), HasSubstr(c.firmwarePage)) << c.name;
    }
    EXPECT_THAT(Boxes(), ElementsAreArray(c.boxes)) << c.name;
    EXPECT_EQ(Sent().size() - sentBefore, c.sent) << c.name;
    EXPECT_THAT(fake.processes.requests, IsEmpty()) << c.name;  // never in "STANDALONE"
  }
  EXPECT_TRUE(Logged("FwLocDl -startImpl SelectLangLocDlg IDCANCEL in stand alone. Application exit."));
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 94, mode STANDALONE."));
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 10, mode STANDALONE."));
}

// Cancelling the selection is a normal end with code 0: start returns true without a message, and
// the printer is never asked for its documents.
TEST_F(FwLocDlTest, StandaloneSelectionCancelled) {
  InstallNetworkPrinter("Brivora", "Corvane Brivora 500 PCL", "10.0.0.5");
  Click(10, 2);
  Manifest manifest;
  manifest.mode = "STANDALONE";
  EXPECT_TRUE(Run(Section(manifest)));
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 0, mode STANDALONE."));
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_TRUE(printer.requests.empty());
  EXPECT_THAT(fake.processes.requests, IsEmpty());
}

}  // namespace
