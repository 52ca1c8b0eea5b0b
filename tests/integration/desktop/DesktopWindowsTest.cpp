// The windows of the dialog templates and the message box as real windows on
// a private X server with a window manager, shown by this test program: the
// keys come from the X server (the XTEST extension, as xdotool sends them)
// to the window that has the focus, and what the window gives its logic is
// recorded. Screenshots go to <build>/screenshots/desktop-*.png.
#include <gmock/gmock.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "DesktopEnvironment.h"
#include "platform/qt/DeviceSelectionWindow.h"
#include "platform/qt/FirmwareProgressWindow.h"
#include "platform/qt/LanguageLocationWindow.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtUi.h"
#include "platform/qt/TemplateWidgets.h"
#include "tests/support/platform/loop/VirtualMessageLoop.h"

namespace {

using platform::MessageType;

// Control ids of the dialog templates. The windows also carry them, in decimal, as the object
// names of their widgets, which the Tab test and ControlPlaces rely on. In the progress window id
// 1 is the Close button.
constexpr int kNext = 1;
constexpr int kCancel = 2;
constexpr int kBack = 1025;
constexpr int kLanguageList = 1010;
constexpr int kCountryList = 1011;
constexpr int kPrinterList = 1022;

// Waits while the application handles its events; false when the condition
// did not come true in a generous while.
bool PumpUntil(const std::function<bool()>& condition) {
  // The condition is tested before the clock, so one that already holds returns true without
  // handling any event. The short sleep between rounds keeps the wait from spinning when no events
  // are pending.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// FirmwarePage and LanguagePage are two states of the same LanguageLocationWindow; MakeWindow sets
// them apart by what it shows and enables.
enum class Window { FirmwarePage, LanguagePage, PrinterSelection, Progress };

// The result becomes part of test names, window titles and screenshot file names, so it has to
// stay plain letters and be different for each window.
const char* WindowName(Window window) {
  switch (window) {
    case Window::FirmwarePage:
      return "FirmwarePage";
    case Window::LanguagePage:
      return "LanguagePage";
    case Window::PrinterSelection:
      return "PrinterSelection";
    case Window::Progress:
      return "Progress";
  }
  return "";
}

// A window of a template as its logic sets it up, the commands it gives
// recorded.
struct ShownWindow {
  // Owns the window: when the ShownWindow goes at the end of a test, its controls go too, and
  // pointers from Control() end with them.
  std::unique_ptr<platform::TemplateDialog> dialog;
  // Ids of the commands in the order they came; a test that expects one command compares the whole
  // list, so a doubled command shows.
  std::vector<unsigned> commands;

  QWidget* Control(int id) const { return dialog->Control(id); }
};

std::unique_ptr<ShownWindow> MakeWindow(Window which, const std::string& title) {
  auto shown = std::make_unique<ShownWindow>();
  // The sink keeps this plain pointer for as long as the window lives. It stays valid because the
  // ShownWindow is on the heap and only its unique_ptr moves when the function returns.
  ShownWindow* self = shown.get();
  auto sink = [self](MessageType type, unsigned id) {
    // Messages of other types are dropped, so an empty list means that no button command came, not
    // that the window said nothing.
    if (type == MessageType::Command) self->commands.push_back(id);
  };
  platform::TemplateRect size{};
  switch (which) {
    case Window::FirmwarePage:
    case Window::LanguagePage: {
      auto window = std::make_unique<platform::LanguageLocationWindow>(sink);
      platform::SetWidgetText(window->Control(kNext), "&Next >");
      platform::SetWidgetText(window->Control(kBack), "< &Back");
      platform::SetWidgetText(window->Control(kCancel), "&Cancel");
      platform::SetWidgetText(window->Control(1006), "To update the firmware to the latest version, click Next.");
      platform::SetWidgetText(window->Control(1021), "Click Cancel to keep the current firmware version.");
      platform::SetWidgetText(window->Control(1016), "Language:");
      platform::SetWidgetText(window->Control(1017), "Location:");
      window->List(kLanguageList)->addItems({"English", "Deutsch"});
      window->List(kCountryList)->addItems({"Germany", "Spain"});
      const bool lists = which == Window::LanguagePage;
      // The firmware page hides both lists with their labels and disables Back, so neither the
      // lists nor Back can take the focus there. That is why the key cases for Back and the lists
      // use the language page.
      for (int id : {1016, 1017, kLanguageList, kCountryList}) window->Control(id)->setVisible(lists);
      window->Control(kBack)->setEnabled(lists);
      size = platform::language_template::kDialog;
      shown->dialog = std::move(window);
      break;
    }
    case Window::PrinterSelection: {
      auto window = std::make_unique<platform::DeviceSelectionWindow>(sink);
      platform::SetWidgetText(window->Control(kNext), "&Next >");
      platform::SetWidgetText(window->Control(kCancel), "&Cancel");
      platform::SetWidgetText(window->Control(1024), "Select a printer.");
      QTableWidget* list = window->DeviceList();
      list->setColumnCount(2);
      list->setHorizontalHeaderLabels({"Device", "USB Port/IP Address"});
      list->setSelectionBehavior(QAbstractItemView::SelectRows);
      for (const auto& [name, port] :
           {std::pair{"Corvane Brivora 500", "IP_127.0.0.2"}, std::pair{"Corvane Brivora 400", "USB001"},
            std::pair{"Corvane Brivora 600", "IP_192.0.2.7"}}) {
        // The row count before the insertion is the index of the new row: 0, 1 and 2 for the three
        // printers. The table takes ownership of the items set into it.
        const int row = list->rowCount();
        list->insertRow(row);
        list->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(name)));
        list->setItem(row, 1, new QTableWidgetItem(QString::fromUtf8(port)));
      }
      // Selecting the row also makes it the current one, so the arrow keys in the list test start
      // from row 0.
      list->selectRow(0);
      size = platform::selection_template::kDialog;
      shown->dialog = std::move(window);
      break;
    }
    case Window::Progress: {
      auto window = std::make_unique<platform::FirmwareProgressWindow>(sink);
      platform::SetWidgetText(window->Control(1), "&Close");
      platform::SetWidgetText(window->Control(1001), "The firmware in your printer is now being updated.");
      // A disabled button takes neither focus nor keys, so the progress cases need Close enabled.
      window->Control(1)->setEnabled(true);
      size = platform::progress_template::kDialog;
      shown->dialog = std::move(window);
      break;
    }
  }
  shown->dialog->setWindowTitle(QString::fromStdString(title));
  // Callers do not show the window themselves, but they still have to wait for it: the X server
  // and the window manager put it on the screen in their own time.
  platform::ShowAtTemplateSize(*shown->dialog, size);
  return shown;
}

class DesktopWindowsTest : public ::testing::Test {
 protected:
  // The skip has to come before any window is made: without a server there is no QApplication, and
  // Qt ends the program when a widget is made without one.
  void SetUp() override {
    if (!Desktop().server->Problem().empty()) {
      GTEST_SKIP() << "no X server for real windows: " << Desktop().server->Problem();
    }
  }
  // The layout direction belongs to the whole application, not to one window. Putting it back
  // here, and not only at the end of a test, also covers a test that an ASSERT ended early, so the
  // next one starts left to right.
  void TearDown() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

  test_support::XvfbServer& X() { return *Desktop().server; }

  // The window in front with the focus, as the window manager gives it.
  void Activate(QWidget& window) {
    // The window must be up for Qt and for the X server before xdotool can activate it. Qt learns
    // that it is active only by handling the event from the server, hence the second wait. Without
    // it a synthetic key could go to whichever window had the focus before.
    ASSERT_TRUE(PumpUntil([&] { return window.isVisible() && X().WindowShown(window.winId()); }));
    X().Tool("xdotool", {"windowactivate", "--sync", std::to_string(window.winId())});
    ASSERT_TRUE(PumpUntil([&] { return window.isActiveWindow(); })) << window.windowTitle().toStdString();
  }
  // A key pressed and released on the keyboard, to the window with the
  // focus.
  void Press(const std::string& key) {
    // Modifiers held down at that moment are lifted for the key, so it arrives plain. The key may
    // reach the application after this one Pump, so callers wait for its effect with PumpUntil
    // instead of checking at once.
    X().Tool("xdotool", {"key", "--clearmodifiers", key});
    Pump();
  }
};

// Enter and Space on a focused push button press that button; on anything
// else Enter presses the default button.
struct KeyCase {
  const char* name;
  Window window;
  // The control that gets the focus before the key is sent.
  int focus;
  const char* key;
  // The id the window must give: that of the focused button, or kNext when the focus is on a list.
  unsigned command;
};

// Googletest finds this by the argument's type and prints the case's name in its messages instead
// of the bytes of the struct.
void PrintTo(const KeyCase& each, std::ostream* out) { *out << each.name; }

class DesktopKeysTest : public DesktopWindowsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DesktopKeysTest, TheKeyPressesTheButtonWithTheFocus) {
  const KeyCase& each = GetParam();
  // The case's name in the title sets this window apart from those of other cases.
  const auto shown = MakeWindow(each.window, std::string("Keys ") + each.name);
  Activate(*shown->dialog);
  QWidget* focus = shown->Control(each.focus);
  ASSERT_NE(focus, nullptr);
  focus->setFocus(Qt::TabFocusReason);
  // The key goes to the widget that holds the focus when it arrives, so the focus must have
  // settled first. For LanguagePageEnterOnTheCountryList the focus is on 1011, Return is sent, and
  // the recorded commands must be exactly {1}.
  ASSERT_TRUE(PumpUntil([&] { return focus->hasFocus(); }));
  Press(each.key);
  // Waits for the first command; the comparison after it then also fails if the key pressed both
  // the focused button and the default one.
  EXPECT_TRUE(PumpUntil([&] { return !shown->commands.empty(); })) << "no command";
  EXPECT_THAT(shown->commands, ::testing::ElementsAre(each.command));
  // A picture is kept just for the cases with the focus on Cancel, where the focused button is not
  // the default one.
  if (each.focus == kCancel) Screenshot(std::string("keys-") + each.name);
}

// For the buttons the expected command equals the focused id; for the three list cases it is
// kNext. The names become parts of test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryButton, DesktopKeysTest,
    ::testing::Values(KeyCase{"FirmwarePageEnterOnCancel", Window::FirmwarePage, kCancel, "Return", kCancel},
                      KeyCase{"FirmwarePageSpaceOnCancel", Window::FirmwarePage, kCancel, "space", kCancel},
                      KeyCase{"FirmwarePageEnterOnNext", Window::FirmwarePage, kNext, "Return", kNext},
                      KeyCase{"FirmwarePageSpaceOnNext", Window::FirmwarePage, kNext, "space", kNext},
                      KeyCase{"LanguagePageEnterOnCancel", Window::LanguagePage, kCancel, "Return", kCancel},
                      KeyCase{"LanguagePageEnterOnBack", Window::LanguagePage, kBack, "Return", kBack},
                      KeyCase{"LanguagePageSpaceOnBack", Window::LanguagePage, kBack, "space", kBack},
                      KeyCase{"LanguagePageEnterOnNext", Window::LanguagePage, kNext, "Return", kNext},
                      KeyCase{"LanguagePageEnterOnTheLanguageList", Window::LanguagePage, kLanguageList, "Return",
                              kNext},
                      KeyCase{"LanguagePageEnterOnTheCountryList", Window::LanguagePage, kCountryList, "Return", kNext},
                      KeyCase{"SelectionEnterOnCancel", Window::PrinterSelection, kCancel, "Return", kCancel},
                      KeyCase{"SelectionSpaceOnCancel", Window::PrinterSelection, kCancel, "space", kCancel},
                      KeyCase{"SelectionEnterOnNext", Window::PrinterSelection, kNext, "Return", kNext},
                      KeyCase{"SelectionEnterOnTheList", Window::PrinterSelection, kPrinterList, "Return", kNext},
                      KeyCase{"ProgressEnterOnClose", Window::Progress, 1, "Return", 1},
                      KeyCase{"ProgressSpaceOnClose", Window::Progress, 1, "space", 1}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Tab goes round the printer selection's controls and leaves the list; the
// arrow keys move the selection in it.
TEST_F(DesktopWindowsTest, TabLeavesThePrinterListAndTheArrowsMoveTheSelection) {
  const auto shown = MakeWindow(Window::PrinterSelection, "Keys printer list");
  auto* list = qobject_cast<QTableWidget*>(shown->Control(kPrinterList));
  Activate(*shown->dialog);
  list->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(PumpUntil([&] { return list->hasFocus(); }));

  // From row 0 the three keys lead to rows 1, 2 and back to 1. Each step is awaited before the
  // next key, so a failure points to the key that did not work.
  Press("Down");
  EXPECT_TRUE(PumpUntil([&] { return list->currentRow() == 1; }));
  Press("Down");
  EXPECT_TRUE(PumpUntil([&] { return list->currentRow() == 2; }));
  Press("Up");
  EXPECT_TRUE(PumpUntil([&] { return list->currentRow() == 1; }));
  // Qt keeps the current row and the selection apart, so both are checked: exactly one row is
  // selected, and it is the current one.
  ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(list->selectionModel()->selectedRows().front().row(), 1);

  // Round the window and back: the list, Cancel, Next.
  std::vector<std::string> visited;
  // A Qt table by default uses Tab to go from cell to cell. The first press reaches Cancel only
  // because the list lets the key go; the third returns to the list.
  for (int presses = 0; presses < 3; ++presses) {
    Press("Tab");
    PumpUntil([&] { return QApplication::focusWidget() != nullptr; });
    QWidget* focus = QApplication::focusWidget();
    // Without a focused widget the word "none" goes into the list, so the comparison fails with a
    // readable message instead of a null access.
    visited.push_back(focus != nullptr ? focus->objectName().toStdString() : "none");
  }
  EXPECT_THAT(visited, ::testing::ElementsAre("2", "1", "1022"));
  // Coming back to the list with Tab must not move the user's choice.
  EXPECT_EQ(list->currentRow(), 1);
}

// The mouse wheel turned over a drop-down list changes its entry only when
// the list has the focus: a user who scrolls over the window and then
// presses Enter must not send the printer a language that he never chose.
struct WheelCase {
  const char* name;
  // The control with the focus while the pointer is over the language list.
  int focus;
  // Whether the list may leave its first entry.
  bool changes;
};

void PrintTo(const WheelCase& each, std::ostream* out) { *out << each.name; }

// Counts the wheel events that reach a widget, whoever takes them.
struct WheelWatch : QObject {
  int turns = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Wheel) ++turns;
    // The base class answers false, so the event goes on to the list and counting it does not
    // change what is being tested.
    return QObject::eventFilter(watched, event);
  }
};

class DesktopWheelTest : public DesktopWindowsTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(DesktopWheelTest, TheWheelChangesOnlyAListWithTheFocus) {
  const WheelCase& each = GetParam();
  const auto shown = MakeWindow(Window::LanguagePage, std::string("Wheel ") + each.name);
  auto* list = qobject_cast<QComboBox*>(shown->Control(kLanguageList));
  ASSERT_NE(list, nullptr);
  // The wheel is turned down, so the list must start at its first entry, where there is a next one
  // to move to: from 0, English, to 1, Deutsch.
  list->setCurrentIndex(0);
  Activate(*shown->dialog);
  QWidget* focus = shown->Control(each.focus);
  focus->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(PumpUntil([&] { return focus->hasFocus(); }));

  WheelWatch watch;
  // Qt asks the filter installed last first, so the count includes turns that an earlier filter on
  // the list swallows. The watch is destroyed before the window, and Qt then drops it from the
  // list's filters.
  list->installEventFilter(&watch);
  // xdotool moves the pointer in screen coordinates, so the middle of the list is mapped from the
  // widget to the screen.
  const QPoint middle = list->mapToGlobal(list->rect().center());
  X().Tool("xdotool", {"mousemove", std::to_string(middle.x()), std::to_string(middle.y())});
  Pump();
  // Button 5 is one turn of the wheel downwards in X.
  X().Tool("xdotool", {"click", "5"});
  // Two of the three cases expect no change, and they would also pass if the wheel never arrived.
  // Waiting for the counted event rules that out.
  ASSERT_TRUE(PumpUntil([&] { return watch.turns > 0; })) << "the wheel did not reach the list";
  Pump();
  EXPECT_EQ(list->currentIndex() != 0, each.changes) << "entry " << list->currentIndex();
  // The turn must neither pull the focus to the list nor press a button.
  EXPECT_TRUE(focus->hasFocus());
  EXPECT_TRUE(shown->commands.empty());
  Screenshot(std::string("wheel-") + each.name);
}

INSTANTIATE_TEST_SUITE_P(Focus, DesktopWheelTest,
                         ::testing::Values(WheelCase{"OverTheListWithTheFocusOnNext", kNext, false},
                                           WheelCase{"OverTheListWithTheFocusOnTheOtherList", kCountryList, false},
                                           WheelCase{"OverTheListWithItsFocus", kLanguageList, true}),
                         [](const ::testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

// In a right-to-left language every control lies at the mirror image of its
// place in a left-to-right one: the margins at the leading edge are on the
// right.
void PrintTo(Window window, std::ostream* out) { *out << WindowName(window); }

class MirroredWindowTest : public DesktopWindowsTest, public ::testing::WithParamInterface<Window> {};

// Maps control ids to rectangles in the window's own coordinates, so controls nested in other
// widgets can be compared too. Child widgets that Qt makes for itself, such as a table's viewport,
// have no number as their name and are left out, as are hidden and zero-width controls.
std::map<std::string, QRect> ControlPlaces(const QWidget& window) {
  std::map<std::string, QRect> places;
  for (QWidget* control : window.findChildren<QWidget*>()) {
    bool numbered = false;
    control->objectName().toInt(&numbered);
    if (!numbered || !control->isVisible() || control->width() <= 0) continue;
    places[control->objectName().toStdString()] = QRect(control->mapTo(&window, QPoint(0, 0)), control->size());
  }
  return places;
}

TEST_P(MirroredWindowTest, EveryControlAtTheMirrorImageOfItsPlace) {
  const auto leftToRight = MakeWindow(GetParam(), std::string("Mirror ltr ") + WindowName(GetParam()));
  ASSERT_TRUE(PumpUntil([&] { return leftToRight->dialog->isVisible(); }));
  Pump();
  // The places and the width are read before the direction changes, because the change applies to
  // the whole application and would reach this window as well.
  const std::map<std::string, QRect> left = ControlPlaces(*leftToRight->dialog);
  const int width = leftToRight->dialog->width();

  // Set before the second window is made, so that it is laid out right to left from the start.
  QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  const auto rightToLeft = MakeWindow(GetParam(), std::string("Mirror rtl ") + WindowName(GetParam()));
  ASSERT_TRUE(PumpUntil([&] { return rightToLeft->dialog->isVisible(); }));
  Pump();
  Screenshot(std::string("mirrored-") + WindowName(GetParam()));
  const std::map<std::string, QRect> right = ControlPlaces(*rightToLeft->dialog);
  // The mirror formula uses one width for both windows, so it holds only if they are equally wide.
  ASSERT_EQ(rightToLeft->dialog->width(), width);

  // With no controls found the loop below would check nothing and the test would pass.
  ASSERT_FALSE(left.empty());
  for (const auto& [id, place] : left) {
    SCOPED_TRACE("control " + id);
    const auto mirrored = right.find(id);
    ASSERT_NE(mirrored, right.end());
    // The gap on the left of a control must become the gap on its right. In a window 400 wide, a
    // control at 10 that is 80 wide belongs at 400 - 10 - 80 = 310; one pixel of rounding is
    // allowed.
    EXPECT_NEAR(mirrored->second.left(), width - place.left() - place.width(), 1);
    EXPECT_EQ(mirrored->second.width(), place.width());
    EXPECT_EQ(mirrored->second.top(), place.top());
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, MirroredWindowTest,
                         ::testing::Values(Window::FirmwarePage, Window::LanguagePage, Window::PrinterSelection,
                                           Window::Progress),
                         [](const ::testing::TestParamInfo<Window>& info) { return WindowName(info.param); });

// The message box in the language of the resource library: its OK button
// speaks it, and the frame has room for the whole caption.
struct BoxCase {
  const char* name;
  // Given to the ui as a whole; its direction is also copied into the request for the box.
  platform::ResourceLayout layout;
  const char* caption;
  const char* text;
  platform::MessageBoxIcon icon;
  // The label expected on the default button, in UTF-8.
  const char* okText;
};

void PrintTo(const BoxCase& each, std::ostream* out) { *out << each.name; }

class TranslatedMessageBoxTest : public DesktopWindowsTest, public ::testing::WithParamInterface<BoxCase> {};

// The height of the title bar the window manager gave the window (0 when
// it says nothing).
int TitleBarHeight(test_support::XvfbServer& x, unsigned long window) {
  // The property lists the frame's left, right, top and bottom widths. From "= 5, 5, 24, 5" the
  // commas are cut off, the words that start with a digit are kept as 5, 5, 24, 5, and the third,
  // 24, is the title bar. Anything but four numbers gives 0.
  std::istringstream extents(x.Property(window, "_NET_FRAME_EXTENTS"));
  std::string word;
  std::vector<int> numbers;
  while (extents >> word) {
    if (!word.empty() && word.back() == ',') word.pop_back();
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word.front()))) numbers.push_back(std::stoi(word));
  }
  return numbers.size() == 4 ? numbers[2] : 0;
}

TEST_P(TranslatedMessageBoxTest, TheButtonInTheLanguageAndTheCaptionWhole) {
  const BoxCase& each = GetParam();
  platform::VirtualMessageLoop loop;
  platform::QtUi ui(loop);
  // The request has no field for the language, so the layout has to be set before the box is made.
  ui.SetResourceLayout(each.layout);
  platform::MessageBoxRequest request;
  request.caption = each.caption;
  request.text = each.text;
  request.icon = each.icon;
  request.rightToLeft = each.layout.rightToLeft;
  const std::unique_ptr<QMessageBox> box = platform::MakeMessageBox(request);
  // Shown without a modal loop of its own, so the test goes on and can look at the box while it is
  // up.
  box->show();
  Activate(*box);
  ASSERT_NE(box->defaultButton(), nullptr);
  // toStdString gives UTF-8, the form in which the case holds its label.
  EXPECT_EQ(box->defaultButton()->text().toStdString(), each.okText);

  // The caption in the window manager's face (IceWM's DejaVu Sans of 12
  // points), and beside it the frame's icon and its buttons, each about as
  // wide as the bar is high.
  const int bar = TitleBarHeight(X(), box->winId());
  QFont titleFont(QStringLiteral("DejaVu Sans"));
  titleFont.setPointSize(12);
  const int caption = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle());
  // With a bar of 24 and a caption of 200 the box must be at least 200 + 4 * 24 = 296 wide. When
  // the bar's height is unknown, and so 0, the check still asks for the width of the caption
  // alone.
  EXPECT_GE(box->width(), caption + 4 * bar) << "bar " << bar;
  Screenshot(std::string("message-box-") + each.name);
  box->hide();
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// Arabic covers the right-to-left direction and a translated button, Japanese a layout that names
// its own font, and the English case the default layout with a short text that leaves the width to
// the caption.
INSTANTIATE_TEST_SUITE_P(
    Languages, TranslatedMessageBoxTest,
    ::testing::Values(BoxCase{"Arabic", platform::ResourceLayout{"", 100, true, "ar"},
                              "\u062a\u062d\u062f\u064a\u062b \u0637\u0627\u0628\u0639\u0629 Corvane",
                              "\u062a\u0639\u0630\u0651\u0631 \u0627\u0644\u0639\u062b\u0648\u0631.",
                              platform::MessageBoxIcon::Warning, "\u062d\u0633\u0646\u064b\u0627"},
                      BoxCase{"Japanese", platform::ResourceLayout{"IPAGothic", 100, false, "ja"},
                              "Corvane \u30d7\u30ea\u30f3\u30bf\u30fc\u306e\u66f4\u65b0",
                              "\u30d7\u30ea\u30f3\u30bf\u30fc\u304c\u898b\u3064\u304b\u308a\u307e\u305b\u3093\u3002",
                              platform::MessageBoxIcon::Warning, "OK"},
                      BoxCase{"EnglishWarning", platform::ResourceLayout{}, "Corvane Printer Update", "Version 0.1",
                              platform::MessageBoxIcon::Warning, "OK"}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
