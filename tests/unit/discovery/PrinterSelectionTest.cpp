// The printer selection: the installed printers of a driver from the spooler's
// queues, the dialog on the scripted UI and the virtual clock, and the check
// of the chosen printer with its fallbacks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CDownloaderApp.h"
#include "app/TextPlaceholders.h"
#include "discovery/CDeviceSelection.h"
#include "tests/support/platform/QueuesFakePlatform.h"
#include "tests/support/platform/usb/ScriptedUsbChannel.h"
#include "tests/support/printer/PrinterDocumentTexts.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using platform::Message;
using platform::MessageType;
using Failure = platform::HttpResponse::Failure;

namespace {

// Queues count only if their driver name equals this text exactly; a longer name that begins with
// it is another driver.
constexpr char kDriver[] = "Corvane Brivora 500 PCL";
const std::string kMaker =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard TCP/IP Port\\Ports\\";

// A test lays out the user's actions on the virtual clock first and then calls Select, which runs
// the dialog until it closes. The scheduled actions fire while it is open. Network answers are
// queued in advance too and used up in order, one for each connection attempt.
class PrinterSelectionTest : public ::testing::Test {
 protected:
  PrinterSelectionTest() { app.InitInstance(); }

  // The most recent dialog. One exists only once Select has opened it, so the scheduled callbacks
  // ask for it when they run and not when they are set up.
  const platform::ScriptedDialogState& Dialog() const { return *fake.ui.dialogs.back(); }
  platform::ScriptedDialogState& Dialog() { return *fake.ui.dialogs.back(); }
  // The user selects these rows (none: clears the selection) and presses OK.
  void ChooseAt(uint64_t ms, std::vector<int> rows) {
    // The rows are captured by value because the callback runs long after this function has
    // returned. The selection is set before the command is posted, so the handler for button 1
    // finds it in place.
    fake.loop.CallAt(ms, [this, rows] {
      Dialog().lists[CDeviceSelection::kDeviceList].selected = rows;
      fake.loop.PostMessage(Message{MessageType::Command, Dialog().window, 1, false});
    });
  }
  // For messages that need no selection: command 2 is Cancel. An implied command is one the
  // platform gives because no one is there to answer.
  void PostAt(uint64_t ms, MessageType type, unsigned id = 0, bool implied = false) {
    fake.loop.CallAt(ms, [this, type, id, implied] {
      fake.loop.PostMessage(Message{type, Dialog().window, id, implied});
    });
  }
  // Queues one failed connection. Followed by a good answer, it makes the first address fail and
  // the next attempt succeed.
  void Unreachable() { fake.http.AnswerFailure(Failure::Send, 7, "Couldn't connect to server"); }
  // Hosts in the order they were tried, repeats included, which shows the path the fallbacks took.
  std::vector<std::string> Hosts() const {
    std::vector<std::string> hosts;
    for (const auto& connect : fake.http.Connects()) hosts.push_back(connect.host);
    return hosts;
  }
  // Gives 0 for a printer that was chosen and answered, 17 when the driver has no printer and 99
  // after Cancel.
  int Select() { return app.GetSelectedPrinterData(kDriver, printer); }

  QueuesFakePlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
  PrinterConnection printer;
};

TEST_F(PrinterSelectionTest, OnePrinterIsListedAndTheUserMustStillPressOk) {
  fake.queues.SetQueues({{"Brivora", kDriver, "socket://10.0.0.5:9100"}, {"Other", "Other PCL", "socket://10.0.0.6"}});
  fake.http.AnswerOk(StatusDocument("ready"));
  // Holds a copy of the dialog's state, since the live one goes on changing. It stays empty if the
  // callback never ran, and at(0) below would then throw.
  std::vector<platform::ScriptedDialogState> aMinuteLater;
  fake.loop.CallAt(60000, [&] { aMinuteLater.push_back(Dialog()); });
  // One millisecond after the snapshot, so the snapshot shows the dialog still waiting after a
  // full minute: a single printer is not accepted on its own.
  ChooseAt(60001, {0});

  ASSERT_EQ(Select(), 0);
  const platform::ScriptedDialogState& open = aMinuteLater.at(0);
  EXPECT_EQ(open.dialogTemplate, 235);
  EXPECT_TRUE(open.shown);
  EXPECT_FALSE(open.closed);
  EXPECT_EQ(open.title, "Corvane Printer Update");
  EXPECT_EQ(open.texts.at(1), "&Next >");
  EXPECT_EQ(open.texts.at(2), "&Cancel");
  EXPECT_EQ(open.texts.at(1024), "Select a printer.");
  const auto& list = open.lists.at(CDeviceSelection::kDeviceList);
  ASSERT_EQ(list.columns.size(), 4u);
  // The last two columns have a width of zero: they carry the hardware address and host name with
  // each row without showing them.
  const std::pair<std::string, int> columns[] = {
      {"Device", 300}, {"USB Port/IP Address", 200}, {"Device ID", 0}, {"Hostname", 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(list.columns[i].heading, columns[i].first);
    EXPECT_EQ(list.columns[i].width, columns[i].second);
  }
  // The queue of the other driver is missing from the list.
  EXPECT_THAT(list.rows, ElementsAre(ElementsAre("Brivora", "10.0.0.5", "", "")));
  EXPECT_TRUE(list.fullRowSelect);
  EXPECT_EQ(open.background, 0xFFFFFFu);
  EXPECT_TRUE(list.gridLines);
  EXPECT_TRUE(Dialog().closed);

  EXPECT_EQ(printer.printerName, "Brivora");
  // The caller gets the bare address as port too, not the spooler's port name with its IP_ prefix.
  EXPECT_EQ(printer.port, "10.0.0.5");
  EXPECT_EQ(printer.ipAddress, "10.0.0.5");
  EXPECT_EQ(printer.macAddress, "");
  EXPECT_EQ(printer.ioType, IO_NETWORK);
  // One request is enough: reading the status document is the whole check of a printer that
  // answers at once.
  ASSERT_EQ(fake.http.Requests().size(), 1u);
  EXPECT_EQ(fake.http.Requests()[0].request.path, "/DevMgmt/ProductStatusDyn.xml");
  EXPECT_THAT(Hosts(), ElementsAre("10.0.0.5"));
  // The cursor was shown once for the check and is off again at the end.
  EXPECT_EQ(Dialog().waitCursorShown, 1);
  EXPECT_FALSE(Dialog().waitCursor);
  EXPECT_FALSE(app.printerRediscovered);
  const auto lines = fake.LogLines();
  EXPECT_THAT(lines, Contains("Downloader- GetSelectedPrinterData - 1 device(s) found. Show selection dialog."));
  EXPECT_THAT(lines, Contains("DeviceSelectionDlg- OnOK: Attempt to read ProductStatusDyn from printer"));
  EXPECT_THAT(lines, Contains("Downloader- GetSelectedPrinterData: Device selected: [Brivora]"));
}

TEST_F(PrinterSelectionTest, OkWithNoRowChosenAsksForOne) {
  fake.queues.SetQueues({{"Brivora A", kDriver, "socket://10.0.0.5"}, {"Brivora B", kDriver, "socket://10.0.0.6"}});
  fake.http.AnswerOk(StatusDocument("ready"));
  // OK without a row brings up a warning and leaves the dialog open, so the choice at 3000 ms can
  // still succeed.
  ChooseAt(1000, {});
  bool openAfterTheWarning = false;
  fake.loop.CallAt(2000, [&] { openAfterTheWarning = !Dialog().closed; });
  ChooseAt(3000, {1});

  ASSERT_EQ(Select(), 0);
  EXPECT_TRUE(openAfterTheWarning);
  ASSERT_EQ(fake.ui.boxes.size(), 1u);
  EXPECT_EQ(fake.ui.boxes[0].text, "Select a printer.");
  EXPECT_EQ(fake.ui.boxes[0].caption, "Corvane Printer Update");
  EXPECT_EQ(fake.ui.boxes[0].icon, platform::MessageBoxIcon::Warning);
  EXPECT_EQ(printer.printerName, "Brivora B");
  EXPECT_THAT(Hosts(), ElementsAre("10.0.0.6"));  // the printer was checked only once a row was chosen
}

TEST_F(PrinterSelectionTest, TheLastOfTheSelectedRowsAndLaterTheSameRowAgain) {
  fake.queues.SetQueues({{"A", kDriver, "socket://10.0.0.5"}, {"B", kDriver, "socket://10.0.0.6"},
                         {"C", kDriver, "socket://10.0.0.7"}});
  Unreachable();
  fake.http.AnswerOk(StatusDocument("ready"));
  // With two rows selected the last one, C, is taken. Its check fails, which keeps the dialog open
  // for the second OK.
  ChooseAt(1000, {0, 2});
  ChooseAt(2000, {});  // nothing selected now: the row chosen before

  ASSERT_EQ(Select(), 0);
  // The same host twice: the empty selection fell back on the remembered row. With no earlier
  // choice it would have brought the warning instead. C has neither a hardware address nor a host
  // name, so its failed check makes no further attempt.
  EXPECT_THAT(Hosts(), ElementsAre("10.0.0.7", "10.0.0.7"));
  EXPECT_EQ(printer.printerName, "C");
}

TEST_F(PrinterSelectionTest, APrinterThatDoesNotAnswerKeepsTheDialogOpen) {
  // One printer for each kind of check. The network one fails to connect, and the file one finds
  // no document to read.
  fake.queues.SetQueues({{"Network", kDriver, "socket://10.0.0.5"}, {"File", kDriver, "file:///tmp/out.prn"}});
  Unreachable();
  ChooseAt(1000, {0});
  ChooseAt(2000, {1});  // no file to read in this folder either
  // Neither failure closes the dialog, so the test needs Cancel to end it.
  fake.loop.CallAt(3000, [this] { fake.loop.PostMessage(Message{MessageType::Command, Dialog().window, 2, false}); });

  EXPECT_EQ(Select(), 99);
  ASSERT_EQ(fake.ui.boxes.size(), 2u);
  // The two kinds of printer have different messages. The resource texts hold placeholders for
  // line breaks, which are expanded before the box is shown, so the expected text has to go
  // through the same step.
  EXPECT_EQ(fake.ui.boxes[0].text, ExpandLineBreakPlaceholders(app.LoadText(249)));
  EXPECT_EQ(fake.ui.boxes[0].caption, "Corvane Printer Update");
  EXPECT_EQ(fake.ui.boxes[0].icon, platform::MessageBoxIcon::Application);
  EXPECT_EQ(fake.ui.boxes[1].text, ExpandLineBreakPlaceholders(app.LoadText(276)));
  // The wait cursor showed for each check and was gone before each box.
  EXPECT_EQ(Dialog().waitCursorShown, 2);
  EXPECT_FALSE(Dialog().waitCursorAtBox);
  EXPECT_EQ(printer.printerName, "");  // a cancelled choice changes nothing
  EXPECT_EQ(printer.ioType, IO_UNKNOWN);
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- TryToCommunicateWithDevice - MAC address not specified in registry"));
}

TEST_F(PrinterSelectionTest, AStaleAddressIsFoundAgainByHardwareAddress) {
  // The hardware address in the port's key is what makes the search for a moved printer possible.
  // Without it the check gives up after the first address.
  fake.WriteRegistry("[" + kMaker + "IP_10.0.0.5]\r\n\"HWAddress\"=\"0012A9B3C4D5\"\r\n");
  fake.queues.SetQueues({{"Brivora", kDriver, "socket://10.0.0.5:9100"}});
  // What the discovery will find: the same printer at a new address.
  fake.discovery.devices = {{"10.0.0.77", {}}};
  Unreachable();
  fake.http.AnswerOk(StatusDocument("ready"));
  ChooseAt(1000, {0});

  ASSERT_EQ(Select(), 0);
  EXPECT_EQ(Dialog().lists.at(CDeviceSelection::kDeviceList).rows[0][2], "0012A9B3C4D5");
  EXPECT_THAT(Hosts(), ElementsAre("10.0.0.5", "10.0.0.77"));
  // The new address replaces the old one in both fields, and the flag at the end records that the
  // printer had moved.
  EXPECT_EQ(printer.ipAddress, "10.0.0.77");
  EXPECT_EQ(printer.port, "10.0.0.77");
  EXPECT_EQ(printer.macAddress, "0012A9B3C4D5");
  EXPECT_EQ(printer.ioType, IO_NETWORK);
  EXPECT_TRUE(app.printerRediscovered);
}

TEST_F(PrinterSelectionTest, APrinterReachedByItsHostNameComesBackWithoutAnAddress) {
  // Hardware address and host name are both known here, but the discovery has no devices to offer,
  // so only the host name can lead to the printer.
  fake.WriteRegistry("[" + kMaker + "IP_10.0.0.5]\r\n\"HWAddress\"=\"0012A9B3C4D5\"\r\n\"HostName\"=\"brivora.local\"\r\n");
  fake.queues.SetQueues({{"Brivora", kDriver, "socket://10.0.0.5:9100"}});
  Unreachable();
  fake.http.AnswerOk(StatusDocument("ready"));
  ChooseAt(1000, {0});

  ASSERT_EQ(Select(), 0);
  EXPECT_THAT(Hosts(), ElementsAre("10.0.0.5", "brivora.local"));
  // The address that failed is cleared and not handed back, so the caller has to use the host
  // name. Reaching the printer this way does not count as finding it again.
  EXPECT_EQ(printer.ipAddress, "");
  EXPECT_EQ(printer.port, "");
  EXPECT_EQ(printer.hostName, "brivora.local");
  EXPECT_FALSE(app.printerRediscovered);
}

TEST_F(PrinterSelectionTest, AUsbPrinterIsReachedThroughItsPortName) {
  ScriptedUsbChannel usb;
  // Registering the library after InitInstance is early enough, because it is not needed before
  // the printer is checked.
  usb.Provide(fake.libraries);
  usb.chunks = {"HTTP/1.1 200 OK\r\n\r\n" + StatusDocument("ready")};
  fake.queues.SetQueues({{"Brivora USB", kDriver, "usb:/dev/usb/lp0"}});
  ChooseAt(1000, {0});

  ASSERT_EQ(Select(), 0);
  // Device lp0 becomes port USB001. The port name fills the address column, and the word USB
  // stands in for the hardware address.
  EXPECT_THAT(Dialog().lists.at(CDeviceSelection::kDeviceList).rows,
              ElementsAre(ElementsAre("Brivora USB", "USB001", "USB", "")));
  EXPECT_THAT(usb.openedPorts, ElementsAre("USB001"));
  EXPECT_EQ(printer.ioType, IO_USB);
  EXPECT_EQ(printer.macAddress, "USB");
  EXPECT_EQ(printer.port, "USB001");
  EXPECT_EQ(printer.ipAddress, "USB001");
  // The check went over the bulk channel and opened no network connection.
  EXPECT_TRUE(fake.http.Connects().empty());
}

TEST_F(PrinterSelectionTest, NoPrinterForTheDriverShowsNoDialog) {
  // This driver name merely starts with the one searched for, which must not match.
  fake.queues.SetQueues({{"Other", "Corvane Brivora 500 PCL6", "socket://10.0.0.5"}});
  EXPECT_EQ(Select(), 17);
  EXPECT_TRUE(fake.ui.dialogs.empty());
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader- GetSelectedPrinterData - No (Corvane Brivora 500 PCL) devices found in the registry."));
}

TEST_F(PrinterSelectionTest, CancelGives99AndLeavesTheRecordAlone) {
  fake.queues.SetQueues({{"Brivora", kDriver, "socket://10.0.0.5"}});
  // A value set beforehand shows that Cancel leaves the caller's record untouched and does not
  // reset it.
  printer.printerName = "before";
  PostAt(1000, MessageType::Command, 2);
  EXPECT_EQ(Select(), 99);
  EXPECT_EQ(printer.printerName, "before");
  EXPECT_TRUE(fake.http.Connects().empty());
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader- GetSelectedPrinterData - the user pressed Cancel on the Select Device dialog."));
}

TEST_F(PrinterSelectionTest, HelpShowsTheVersion) {
  fake.queues.SetQueues({{"Brivora", kDriver, "socket://10.0.0.5"}});
  PostAt(1000, MessageType::Help);
  // Help shows its box and leaves the dialog open, so a Cancel has to follow.
  PostAt(2000, MessageType::Command, 2);
  EXPECT_EQ(Select(), 99);
  ASSERT_EQ(fake.ui.boxes.size(), 1u);
  EXPECT_EQ(fake.ui.boxes[0].text, "Version 0.1.0.15\r\n\r\n" + app.LoadText(272));
  EXPECT_EQ(fake.ui.boxes[0].caption, "Corvane Printer Update");
}

TEST_F(PrinterSelectionTest, CommandsThatNobodyGaveAreLogged) {
  fake.queues.SetQueues({{"A", kDriver, "socket://10.0.0.5"}, {"B", kDriver, "socket://10.0.0.6"}});
  // The result is the same 99 as for a real Cancel; only the log tells that nobody pressed it and
  // how many printers were listed.
  PostAt(1000, MessageType::Command, 2, /*implied=*/true);
  EXPECT_EQ(Select(), 99);
  EXPECT_THAT(fake.LogLines(), Contains("DeviceSelectionDlg- no one can answer the dialog here: Cancel implied with 2 "
                                        "printer(s) listed"));
  EXPECT_THAT(fake.LogLines(), Not(Contains(::testing::HasSubstr("OK implied"))));
}

TEST_F(PrinterSelectionTest, TheSearchAppendsToWhatAnEarlierSearchFound) {
  fake.queues.SetQueues({{"Brivora", kDriver, "socket://10.0.0.5"}});
  // The first search already fills one slot and the count is not reset. Select searches again and
  // adds the same queue a second time, hence two rows for one printer.
  EXPECT_EQ(app.GetInstalledPrinters(kDriver), 1u);
  PostAt(1000, MessageType::Command, 2);
  EXPECT_EQ(Select(), 99);
  EXPECT_THAT(Dialog().lists.at(CDeviceSelection::kDeviceList).rows, ::testing::SizeIs(2));
}

}  // namespace
