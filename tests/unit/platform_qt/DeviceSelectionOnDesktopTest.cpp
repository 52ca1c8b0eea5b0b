// The printer selection dialog on the desktop UI: its logic on the virtual
// clock, its window on Qt's offscreen platform, the "user" acting through
// Qt's own input. The list, the warning, the failed check and the help box
// are saved as screenshots.
#include <gmock/gmock.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "QtTestSupport.h"
#include "app/CDownloaderApp.h"
#include "platform/qt/DeviceSelectionWindow.h"
#include "platform/qt/QtUi.h"
#include "tests/support/platform/QueuesFakePlatform.h"
#include "tests/support/platform/usb/ScriptedUsbChannel.h"
#include "tests/support/printer/PrinterDocumentTexts.h"

namespace {

using ::testing::Contains;
using Failure = platform::HttpResponse::Failure;

// Three of the four queues set up below use this driver name. Since the tests ask for it, the list
// has three rows.
constexpr char kDriver[] = "Corvane Brivora 500 PCL";

// The queues' fake platform with the desktop UI in place of the scripted one.
struct DesktopQueuesPlatform : QueuesFakePlatform {
  // The base, and with it its loop, is built before the members, so the UI is ready when its
  // address goes into the services. The pointer refers to this very object, which must therefore
  // stay where it is while the services are in use.
  DesktopQueuesPlatform() { services.ui = &desktop; }
  platform::QtUi desktop{loop};
};

// The dialog is made and destroyed inside GetSelectedPrinterData, so a test has no pointer to it
// and looks for it among Qt's top-level widgets. Hidden windows do not count: nullptr means that
// no selection dialog is on screen.
platform::DeviceSelectionWindow* SelectionWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = dynamic_cast<platform::DeviceSelectionWindow*>(widget); window && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

// The box over the dialog, as a screen shows the two: the box in the middle
// of the dialog, under a plain title bar with its caption (the offscreen
// platform draws no window frames).
void SaveBoxOverDialog(QWidget& dialog, QWidget& box, const std::string& name) {
  QImage picture = dialog.grab().toImage();
  const QPixmap boxPicture = box.grab();
  const int titleHeight = box.fontMetrics().height() + 8;
  // Box and title bar are centred together. In a dialog 400 high, a box of 100 with a title of 20
  // gets its top at (400 - 100 + 20) / 2 = 160. The title starts at 140, and the pair spans 140 to
  // 260 around the middle, 200.
  const QRect area((picture.width() - boxPicture.width()) / 2,
                   (picture.height() - boxPicture.height() + titleHeight) / 2, boxPicture.width(),
                   boxPicture.height());
  const QRect title(area.left(), area.top() - titleHeight, area.width(), titleHeight);
  QPainter painter(&picture);
  painter.fillRect(title, QColor(0x2b, 0x57, 0x9a));
  painter.setPen(Qt::white);
  painter.setFont(box.font());
  painter.drawText(title.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, box.windowTitle());
  painter.drawPixmap(area.topLeft(), boxPicture);
  painter.setPen(QColor(0x2b, 0x57, 0x9a));
  // With a one pixel pen drawRect covers one pixel more than the rectangle's width and height, so
  // both are cut by one to keep the frame on the edge of the box.
  painter.drawRect(area.united(title).adjusted(0, 0, -1, -1));
  // Painting has to end before the finished image is turned into a pixmap.
  painter.end();
  // SaveScreenshot takes a widget, so the composed picture is shown by a label of exactly its
  // size.
  QLabel shown;
  shown.setPixmap(QPixmap::fromImage(picture));
  shown.resize(picture.size());
  EXPECT_FALSE(qttest::SaveScreenshot(shown, name).empty());
}

class DeviceSelectionOnDesktopTest : public ::testing::Test {
 protected:
  DeviceSelectionOnDesktopTest() {
    // The addresses cover the three kinds of port the dialog has to show: a raw socket, a USB
    // device and an IPP address. The last queue has another driver and must not be listed.
    fake.queues.SetQueues({{"Brivora", kDriver, "socket://192.0.2.7:9100"},
                           {"Brivora USB", kDriver, "usb:/dev/usb/lp0"},
                           {"Brivora Office", kDriver, "ipp://brivora-office.example/ipp/print"},
                           {"Other", "Other PCL", "socket://192.0.2.9"}});
    // The port's name carries the address of the first queue, 192.0.2.7. The HWAddress stored here
    // is what the test finds in hidden column 2 of row 0.
    fake.WriteRegistry(
        "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard TCP/IP "
        "Port\\Ports\\IP_192.0.2.7]\r\n\"HWAddress\"=\"0012A9B3C4D5\"\r\n");
    // Queues, registry and USB channel are all in place before InitInstance starts the application
    // on them.
    usb.Provide(fake.libraries);
    app.InitInstance();
  }
  ~DeviceSelectionOnDesktopTest() override { app.ExitInstance(); }

  // The "user" acts at a virtual time; Qt's events are handled first.
  void At(uint64_t ms, std::function<void()> action) {
    // CallAt only queues the action, which is moved into the closure and lives until it runs.
    // Actions may refer to a test's local variables because the dialog call that runs them returns
    // before those go out of scope.
    fake.loop.CallAt(ms, [action = std::move(action)] {
      qttest::ProcessEventsUntil([] { return true; });
      action();
    });
  }
  static QTableWidget* List() { return SelectionWindow()->DeviceList(); }
  static void ClickRow(int row) {
    QTableWidget* list = List();
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // table itself.
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  }
  static void ClickOk() { QTest::mouseClick(SelectionWindow()->OkButton(), Qt::LeftButton); }
  // The box on top now: its text, after a screenshot of it over the dialog;
  // then the user closes it.
  static QString LookAtTheBox(const std::string& screenshot, QMessageBox::Icon* icon = nullptr) {
    auto* box = qobject_cast<QMessageBox*>(qttest::ActiveModalBox());
    // A missing box yields a text that no expectation matches, so the test fails with a readable
    // message instead of using a null pointer.
    if (box == nullptr) return QStringLiteral("<no box>");
    // Text and icon are read, and the pictures taken, while the box is open. The Return key below
    // closes it, and the pointer is not used after that.
    const QString text = box->text();
    if (icon != nullptr) *icon = box->icon();
    SaveBoxOverDialog(*SelectionWindow(), *box, screenshot);
    EXPECT_FALSE(qttest::SaveScreenshot(*box, screenshot + "-box").empty());
    QTest::keyClick(box, Qt::Key_Return);
    return text;
  }

  // Members are destroyed in reverse order: the application goes before the platform whose
  // services it was given, and the USB channel outlives both.
  ScriptedUsbChannel usb;
  DesktopQueuesPlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
  PrinterConnection printer;
};

TEST_F(DeviceSelectionOnDesktopTest, ChoosingAPrinterThatAnswers) {
  // The failures are meant for the network printer in row 0, chosen at 300 ms. The USB printer in
  // row 1 gets its answer from the chunks below, a whole HTTP response sent over the USB channel.
  fake.http.AnswerFailure(Failure::Send, 7, "Couldn't connect to server");
  fake.http.AnswerFailure(Failure::Send, 7, "Couldn't connect to server");
  usb.chunks = {"HTTP/1.1 200 OK\r\n\r\n" + StatusDocument("ready")};
  QString warning, failedCheck, help;
  QMessageBox::Icon warningIcon = QMessageBox::NoIcon;

  // All steps are queued before the dialog exists, since GetSelectedPrinterData returns only when
  // the dialog has ended. Their virtual times fix the order, and each step relies on the state the
  // one before it left.
  At(100, [] {
    ASSERT_NE(SelectionWindow(), nullptr);
    platform::DeviceSelectionWindow& window = *SelectionWindow();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Corvane Printer Update"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("1024"))->text(), QStringLiteral("Select a printer."));
    EXPECT_EQ(window.OkButton()->text(), QStringLiteral("&Next >"));
    EXPECT_EQ(window.CancelButton()->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(window.OkButton()->isDefault());
    QTableWidget* list = List();
    ASSERT_EQ(list->columnCount(), 4);
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("Device"));
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QStringLiteral("USB Port/IP Address"));
    EXPECT_EQ(list->columnWidth(0), 300);
    EXPECT_EQ(list->columnWidth(1), 200);
    EXPECT_TRUE(list->isColumnHidden(2));
    EXPECT_TRUE(list->isColumnHidden(3));
    // The hidden columns carry data for the logic: the hardware address from the registry in
    // column 2 and, for the IPP queue, the host part of its address in column 3.
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("0012A9B3C4D5"));
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("USB001"));
    EXPECT_EQ(list->item(2, 3)->text(), QStringLiteral("brivora-office.example"));
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list->showGrid());
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_FALSE(qttest::SaveScreenshot(window, "selection-list").empty());
    // No row is selected yet, so this press must lead to the warning looked at in the next step
    // and leave the dialog open.
    ClickOk();
  });
  At(200, [&] { warning = LookAtTheBox("selection-warning", &warningIcon); });
  At(300, [] {
    ClickRow(0);
    EXPECT_EQ(List()->selectionModel()->selectedRows().size(), 1);
    EXPECT_FALSE(qttest::SaveScreenshot(*SelectionWindow(), "selection-chosen").empty());
    ClickOk();
  });
  At(400, [&] {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the wait is over before the box
    failedCheck = LookAtTheBox("selection-failed-check");
  });
  At(500, [] {
    // F1 goes to the active window, as on a desktop.
    SelectionWindow()->activateWindow();
    ASSERT_TRUE(qttest::ProcessEventsUntil([] { return SelectionWindow()->isActiveWindow(); }));
    QTest::keyClick(SelectionWindow(), Qt::Key_F1);
  });
  At(600, [&] { help = LookAtTheBox("selection-help-box"); });
  At(700, [] {
    ClickRow(1);
    QTest::keyClick(List(), Qt::Key_Return);  // Enter presses the default button
  });

  // Runs the whole script above. The warning, the failed check and the help box must each return
  // to the same dialog, and 0 comes back only after the choice of row 1.
  ASSERT_EQ(app.GetSelectedPrinterData(kDriver, printer), 0);
  EXPECT_EQ(warning, QStringLiteral("Select a printer."));
  EXPECT_EQ(warningIcon, QMessageBox::Warning);
  EXPECT_EQ(failedCheck, QStringLiteral("Unable to find the printer on the network.\n\nVerify the printer is turned "
                                        "on\nand the network cable is plugged in."));
  EXPECT_TRUE(help.startsWith(QStringLiteral("Version 0.1.0.15\n\n"))) << help.toStdString();
  EXPECT_EQ(printer.printerName, "Brivora USB");
  EXPECT_EQ(printer.port, "USB001");
  EXPECT_EQ(printer.ioType, IO_USB);
  EXPECT_EQ(SelectionWindow(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DeviceSelectionOnDesktopTest, EscapeAndTheCloseBoxCancel) {
  At(100, [] { QTest::keyClick(SelectionWindow(), Qt::Key_Escape); });
  EXPECT_EQ(app.GetSelectedPrinterData(kDriver, printer), 99);
  // The virtual clock runs on from one dialog to the next, so later steps are timed from the time
  // already elapsed. Escape, the close box and the Cancel button must all end in the same result,
  // 99.
  At(fake.loop.Elapsed() + 100, [] { SelectionWindow()->close(); });
  EXPECT_EQ(app.GetSelectedPrinterData(kDriver, printer), 99);
  At(fake.loop.Elapsed() + 100, [] { QTest::mouseClick(SelectionWindow()->CancelButton(), Qt::LeftButton); });
  EXPECT_EQ(app.GetSelectedPrinterData(kDriver, printer), 99);
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader- GetSelectedPrinterData - the user pressed Cancel on the Select Device dialog."));
}

}  // namespace
