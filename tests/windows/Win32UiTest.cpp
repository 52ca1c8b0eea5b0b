// The user interface on the real Win32 dialogs and message boxes: the
// dialog templates of the program's resources (linked into this test),
// set up through the view and read back with the system's own calls, the
// user's actions as messages on the program's loop, the About box modal on
// that loop, and message boxes closed by a thread that finds them.
#include "platform/win32/Win32Ui.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#undef CreateDialog
#undef GetMessage
#undef PostMessage
#undef DispatchMessage

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32DialogView.h"
#include "platform/win32/Win32MessageLoop.h"

namespace platform {
namespace {

constexpr int kMessageBoxTextId = 0xFFFF;  // the static that shows a message box's text

// A null window, such as a control the dialog does not have, reads as an empty text, because both
// system calls then return 0.
std::string WindowText(HWND window) {
  // The length from the system can be larger than the text but not smaller, so it only sizes the
  // buffer, with one more place for the terminating null. The count that GetWindowTextW really
  // copied then sets the final size.
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
  return FromWide(text);
}

// Waits (from a thread of its own) until a top-level window of the class
// with the title is shown, complete; null if none comes in a generous while.
HWND AwaitWindow(const wchar_t* windowClass, const std::string& title) {
  // The search goes by class and title over the whole desktop, so two windows open at the same
  // time need different titles to be told apart.
  const std::wstring wide = ToWide(title);
  // 1500 attempts with 20 ms between them make about 30 seconds.
  for (int attempt = 0; attempt < 1500; ++attempt) {
    HWND window = ::FindWindowW(windowClass, wide.c_str());
    // A window can be found by its title before its controls are made. Waiting until it is visible
    // lets the caller read the controls and press the buttons at once.
    if (window != nullptr && ::IsWindowVisible(window)) return window;
    ::Sleep(20);
  }
  return nullptr;
}

// The window as it is on the screen, saved as <build>/screenshots/<name>.bmp
// for a person to look at.
void SaveWindowPicture(HWND window, const std::string& name) {
  ::UpdateWindow(window);
  // The frame is in screen coordinates and includes the title bar and borders. The picture is
  // copied from the screen, so a window lying over this one would be in it too.
  RECT frame{};
  ::GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  // A positive height means that the rows run from the bottom up. This is also the order in a
  // bitmap file, so the bits can be written just as they lie in memory.
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // Each row is padded to a multiple of four bytes, as the bitmap format demands. A width of 101
  // gives 303 bytes of pixels; 303 + 3 = 306, and clearing the two low bits leaves 304.
  const int stride = (width * 3 + 3) & ~3;
  header.biSizeImage = static_cast<DWORD>(stride * height);
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  // A DIB section gives GDI a bitmap to draw on and this function a pointer to its pixels. GDI may
  // hold drawing calls back, hence the flush between the copy and the reading of the bits.
  HBITMAP picture =
      ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  // The bitmap that was selected before is kept so that it can be put back: a bitmap still
  // selected into a device context cannot be deleted.
  HGDIOBJ previous = ::SelectObject(memory, picture);
  ::BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  ::GdiFlush();
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  // With 24 bits per pixel there is no colour table, so the pixels follow the two headers
  // directly, at 14 + 40 = 54 bytes.
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = file.bfOffBits + header.biSizeImage;
  ::CreateDirectoryW(ToWide(SCREENSHOT_DIR).c_str(), nullptr);
  // The pixels belong to the bitmap, so they have to be written before DeleteObject frees it.
  // Binary mode keeps bytes that look like line feeds from being changed.
  std::ofstream out(SCREENSHOT_DIR "/" + name + ".bmp", std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&header), sizeof(header));
  out.write(static_cast<const char*>(bits), header.biSizeImage);
  ::SelectObject(memory, previous);
  ::DeleteObject(picture);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

// Gives each test a real message loop, the user interface and a registered window whose handler
// only records. Tests make a dialog with Create, act on it through the view or system calls, and
// use AwaitMessage to run the loop until the wanted message has been recorded. For boxes that
// block their caller, ShowAndClose plays the user from a second thread.
class Win32UiTest : public ::testing::Test {
 protected:
  Win32UiTest()
      : ui_(::GetModuleHandleW(nullptr)), window_(loop_.RegisterWindow([this](const Message& message) {
          // Messages arrive here only when the loop dispatches them, so a test sees nothing in
          // received_ until something runs the loop.
          received_.push_back(message);
          return true;
        })) {}
  // The handler holds a pointer to this fixture, so it is taken off the loop while the members it
  // uses still exist.
  ~Win32UiTest() override { loop_.UnregisterWindow(window_); }

  // The view of a template, with its window.
  std::unique_ptr<Win32DialogView> Create(int dialogTemplate) {
    // The tests need the window handle, which they read from the Win32 class, so ownership moves
    // from the interface pointer to one of that class. A template that gives no view stays null
    // through the cast, and the callers check for that.
    std::unique_ptr<DialogView> view = ui_.CreateDialog(dialogTemplate, window_, loop_);
    return std::unique_ptr<Win32DialogView>(dynamic_cast<Win32DialogView*>(view.release()));
  }
  static HWND Window(const Win32DialogView& view) { return static_cast<HWND>(view.Handle()); }
  // Null when the dialog has no control with this number.
  static HWND Item(const Win32DialogView& view, int control) { return ::GetDlgItem(Window(view), control); }

  // Runs the loop until the dialog's window has a message of the type; a
  // guard timer ends a wait for a message that never comes.
  const Message* AwaitMessage(MessageType type) {
    // The guard runs for 20 seconds and belongs to no window. Its expiry is recognised by window 0
    // together with the number SetTimer returned, so a timer of the test's own window does not end
    // the wait.
    const unsigned guard = loop_.SetTimer(0, 0, 20000);
    const Message* found = nullptr;
    while (found == nullptr) {
      const Message message = loop_.GetMessage();
      if (message.type == MessageType::Timer && message.window == 0 && message.id == guard) break;
      loop_.DispatchMessage(message);
      // The scan covers what was recorded before this call as well, and the last match wins. Tests
      // that repeat an action therefore clear received_ first. The pointer leads into the vector
      // and holds only until the next message is recorded or the vector is cleared.
      for (const Message& each : received_) {
        if (each.type == type) found = &each;
      }
    }
    // Reached on both ways out of the loop, so a guard left running cannot disturb a later wait.
    loop_.KillTimer(0, guard);
    return found;
  }

  // What the user's thread read from the box, together with the answer the box gave its caller.
  struct ShownBox {
    int result = 0;
    std::string text;
    bool rightToLeft = false;  // right-aligned or right-to-left reading
  };
  // Posted, not sent, so the user's thread does not wait for the box to handle it. The high word
  // of the first parameter is 0, which is the code of a button click.
  static void PressOk(HWND box) { ::PostMessageW(box, WM_COMMAND, IDOK, 0); }
  // Shows the message box; a thread that finds it by its caption reads it
  // and closes it.
  ShownBox ShowAndClose(Ui& ui, const MessageBoxRequest& request,
                        const std::function<void(HWND box)>& close = PressOk) {
    // Two threads write to this, but to different members: the user's thread the text and the
    // reading direction, the calling thread the result. It is read only after the join.
    ShownBox shown;
    // The thread has to start before the box is shown, because ShowMessageBox does not return
    // until the box is closed.
    std::thread user([&] {
      // #32770 is the window class the system gives to dialogs, and message boxes have it as well.
      HWND box = AwaitWindow(L"#32770", request.caption);
      if (box == nullptr) return;
      HWND text = ::GetDlgItem(box, kMessageBoxTextId);
      shown.text = WindowText(text);
      // Any one of three signs is enough: the text static is right-aligned, the static has an
      // extended style for right alignment or right-to-left reading, or the box itself is mirrored
      // or reads that way.
      shown.rightToLeft = (::GetWindowLongW(text, GWL_STYLE) & SS_TYPEMASK) == SS_RIGHT ||
                          (::GetWindowLongW(text, GWL_EXSTYLE) & (WS_EX_RIGHT | WS_EX_RTLREADING)) != 0 ||
                          (::GetWindowLongW(box, GWL_EXSTYLE) & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING)) != 0;
      close(box);
    });
    shown.result = ui.ShowMessageBox(request);
    user.join();
    return shown;
  }

  // The order of these members matters: window_ is made by a call on loop_, so the loop must be
  // constructed first, and for the same reason it is destroyed after the others.
  Win32MessageLoop loop_;
  Win32Ui ui_;
  WindowId window_;
  // The messages dispatched to window_, oldest first.
  std::vector<Message> received_;
};

TEST_F(Win32UiTest, TheDialogTemplatesOfTheResourcesBecomeHiddenWindows) {
  struct Case {
    int dialogTemplate;
    bool made;
  };
  // The About box's template is not made through CreateDialog, and 999 has no view either; both
  // must give null instead of a broken view.
  for (const Case& each : {Case{kFirmwareProgressDialog, true}, Case{kLanguageLocationDialog, true},
                           Case{kDeviceSelectionDialog, true}, Case{kAboutDialog, false}, Case{999, false}}) {
    SCOPED_TRACE(each.dialogTemplate);
    const auto view = Create(each.dialogTemplate);
    ASSERT_EQ(view != nullptr, each.made);
    if (!each.made) continue;
    EXPECT_FALSE(::IsWindowVisible(Window(*view)));
    EXPECT_NE(Item(*view, 1), nullptr);  // every one has button 1
    view->Close();
    // Closing destroys the window while the view object lives on, and a null handle is how it
    // shows that.
    EXPECT_EQ(view->Handle(), nullptr);
  }
}

// Each text goes in as UTF-8, is held by the window as UTF-16 and is read back as UTF-8, so the
// accented, Cyrillic and Chinese cases would show a conversion through a code page. The trailing
// space of text 1001 must survive too.
TEST_F(Win32UiTest, TextsReachTheControlsAndTheTitle) {
  struct Case {
    int dialogTemplate;
    int control;  // 0: the title
    std::string text;
  };
  const std::vector<Case> cases{
      {kFirmwareProgressDialog, 0, "Corvane Printer Update"},
      {kFirmwareProgressDialog, 1001, "The firmware in your printer is now being updated. "},
      {kFirmwareProgressDialog, 1, "&Close"},
      {kLanguageLocationDialog, 1016, "Langue :"},
      {kLanguageLocationDialog, 1025, "< &Zurück"},
      {kDeviceSelectionDialog, 1024, "Выберите принтер."},
      {kDeviceSelectionDialog, 0, "打印机更新"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.text);
    const auto view = Create(each.dialogTemplate);
    ASSERT_NE(view, nullptr);
    if (each.control == 0) {
      view->SetTitle(each.text);
      EXPECT_EQ(WindowText(Window(*view)), each.text);
    } else {
      view->SetControlText(each.control, each.text);
      EXPECT_EQ(WindowText(Item(*view, each.control)), each.text);
    }
  }
}

// BM_CLICK makes the button notify its dialog as a mouse click would. The dialog turns that into a
// Command on the loop, which carries the button's number.
TEST_F(Win32UiTest, PushButtonsPostTheirCommandsForTheDialogsWindow) {
  struct Case {
    int dialogTemplate;
    int button;
  };
  for (const Case& each : {Case{kFirmwareProgressDialog, 1}, Case{kDeviceSelectionDialog, 1},
                           Case{kDeviceSelectionDialog, 2}, Case{kLanguageLocationDialog, 1},
                           Case{kLanguageLocationDialog, 2}, Case{kLanguageLocationDialog, 1025}}) {
    SCOPED_TRACE(each.button);
    // Without this the Command of the case before would be found and a button that posts nothing
    // would pass.
    received_.clear();
    const auto view = Create(each.dialogTemplate);
    ASSERT_NE(view, nullptr);
    ::SendMessageW(Item(*view, each.button), BM_CLICK, 0, 0);
    const Message* command = AwaitMessage(MessageType::Command);
    ASSERT_NE(command, nullptr);
    // The message names the window registered on the loop, not the dialog's system handle.
    EXPECT_EQ(command->window, window_);
    EXPECT_EQ(command->id, static_cast<unsigned>(each.button));
    EXPECT_FALSE(command->flag);
  }
}

// Both ways of dismissing the dialog must look the same to the logic as a press of the Cancel
// button. The view only reports the wish and leaves the window open.
TEST_F(Win32UiTest, EscapeAndTheCloseBoxPostCommandTwo) {
  struct Case {
    const char* name;
    std::function<void(HWND dialog)> act;
  };
  const std::vector<Case> cases{
      // Through the loop, which hands the key to the dialog manager.
      {"Escape", [](HWND dialog) { ::PostMessageW(::GetDlgItem(dialog, 1), WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"close box", [](HWND dialog) { ::PostMessageW(dialog, WM_CLOSE, 0, 0); }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    received_.clear();
    const auto view = Create(kLanguageLocationDialog);
    ASSERT_NE(view, nullptr);
    each.act(Window(*view));
    const Message* command = AwaitMessage(MessageType::Command);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->id, static_cast<unsigned>(kIdCancel));
    EXPECT_TRUE(::IsWindow(Window(*view)));  // the logic decides when it closes
  }
}

TEST_F(Win32UiTest, HelpAndTheWindowMenuPostTheirMessages) {
  // The progress dialog's template has no window menu: the item goes nowhere.
  const auto progress = Create(kFirmwareProgressDialog);
  ASSERT_NE(progress, nullptr);
  // The call must do nothing here and must not fail, although there is no menu to add to.
  progress->AddMenuItem(16, "&About Downloader...");

  const auto view = Create(kDeviceSelectionDialog);
  ASSERT_NE(view, nullptr);
  // FALSE asks for the menu the window uses now, not for a reset to the standard one, so the
  // counts before and after are of the same menu.
  HMENU menu = ::GetSystemMenu(Window(*view), FALSE);
  ASSERT_NE(menu, nullptr);
  const int before = ::GetMenuItemCount(menu);
  view->AddMenuItem(16, "&About Downloader...");
  ASSERT_EQ(::GetMenuItemCount(menu), before + 2);  // a separator and the item
  wchar_t item[64]{};
  ::GetMenuStringW(menu, 16, item, 64, MF_BYCOMMAND);
  EXPECT_EQ(FromWide(item), "&About Downloader...");

  ::PostMessageW(Window(*view), WM_SYSCOMMAND, 16, 0);
  const Message* command = AwaitMessage(MessageType::SysCommand);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->id, 16u);

  // F1 pressed on the control with the focus, through the loop: the system
  // turns the key into WM_HELP, which reaches the dialog.
  received_.clear();
  view->Show();
  view->BringToForeground();
  view->SetFocus(1022);
  // One entry for pressing the key and one for releasing it. Without the release the system would
  // take the key as still held down.
  INPUT keys[2]{};
  for (INPUT& key : keys) {
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = VK_F1;
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  // SendInput feeds the system's input queue, not a given window, so the key reaches the list only
  // if this dialog is in front and the list has the focus.
  EXPECT_EQ(::GetForegroundWindow(), Window(*view));
  EXPECT_EQ(::GetFocus(), Item(*view, 1022));
  ASSERT_EQ(::SendInput(2, keys, sizeof(INPUT)), 2u);
  const Message* asked = AwaitMessage(MessageType::Help);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->window, window_);
}

// The Paint message comes from the system's own drawing request, so it shows up only once the loop
// runs after Show.
TEST_F(Win32UiTest, ShowingTheWindowPostsPaint) {
  const auto view = Create(kFirmwareProgressDialog);
  ASSERT_NE(view, nullptr);
  view->Show();
  EXPECT_TRUE(::IsWindowVisible(Window(*view)));
  EXPECT_NE(AwaitMessage(MessageType::Paint), nullptr);
}

TEST_F(Win32UiTest, TheProgressBarTakesRangeAndPosition) {
  struct Case {
    uint32_t low, high, position;
    int barLow, barHigh, barPosition;
  };
  // 150000 is more than the 16 bits per limit of the older PBM_SETRANGE message can carry, so this
  // case needs the 32-bit range.
  for (const Case& each : {Case{1, 150000, 1000, 1, 150000, 1000},
                           // Beyond the bar's int: in coarser steps, in proportion.
                           Case{0, 0xFFFFFFFFu, 0x80000000u, 0, 1431655765, 715827882},
                           Case{1, 2000, 5000, 1, 2000, 2000}}) {
    SCOPED_TRACE(each.high);
    const auto view = Create(kFirmwareProgressDialog);
    ASSERT_NE(view, nullptr);
    view->SetProgressRange(1000, each.low, each.high);
    view->SetProgressPosition(1000, each.position);
    PBRANGE range{};
    ::SendMessageW(Item(*view, 1000), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, each.barLow);
    EXPECT_EQ(range.iHigh, each.barHigh);
    EXPECT_EQ(static_cast<int>(::SendMessageW(Item(*view, 1000), PBM_GETPOS, 0, 0)), each.barPosition);
  }
}

TEST_F(Win32UiTest, ControlsShowHideEnableAndTurnBold) {
  const auto view = Create(kFirmwareProgressDialog);
  ASSERT_NE(view, nullptr);
  view->SetControlText(1002, "While the printer is being updated, please do not touch the printer.");
  // On comes first, so that the second round shows that each setting can also be taken back.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    view->ShowControl(1005, on);
    // The style bit is read instead of calling IsWindowVisible, which also asks about the parent
    // and would answer no for every control of this hidden dialog.
    EXPECT_EQ((::GetWindowLongW(Item(*view, 1005), GWL_STYLE) & WS_VISIBLE) != 0, on);
    view->EnableControl(1, on);
    EXPECT_EQ(::IsWindowEnabled(Item(*view, 1)) != FALSE, on);

    view->SetControlBold(1002, on);
    ::SendMessageW(Item(*view, 1002), EM_SETSEL, 0, -1);
    // The whole text is selected first. The control sets the bold bit in the mask only if bold is
    // the same throughout the selection, so the two checks together mean that no part of the text
    // was left out.
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    ::SendMessageW(Item(*view, 1002), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    EXPECT_TRUE(format.dwMask & CFM_BOLD);
    EXPECT_EQ((format.dwEffects & CFE_BOLD) != 0, on);
  }
}

TEST_F(Win32UiTest, ALineFeedBreaksTheLineOfARichEditText) {
  const auto view = Create(kFirmwareProgressDialog);
  ASSERT_NE(view, nullptr);
  struct Case {
    std::string text;
    int lines;
  };
  for (const Case& each : {Case{"Thank you for your patience.", 1},
                           Case{"Thank you for your patience.\nEnjoy your new Corvane Brivora printer!", 2}}) {
    view->SetControlText(1005, each.text);
    // The count includes lines made by wrapping, so each of these texts also has to fit the
    // control's width for the numbers to hold.
    EXPECT_EQ(static_cast<int>(::SendMessageW(Item(*view, 1005), EM_GETLINECOUNT, 0, 0)), each.lines) << each.text;
  }
}

// The list sorts by the rules of the user's language. By code point the order would be Austria,
// germany, united States, Åland, since small letters come after capitals and Å after both.
TEST_F(Win32UiTest, DropDownListsKeepTheUsersOrder) {
  const auto view = Create(kLanguageLocationDialog);
  ASSERT_NE(view, nullptr);
  // Not by code point: case and accents do not put an entry last.
  for (const char* name : {"united States", "Åland", "germany", "Austria"}) {
    EXPECT_GE(view->AddDropDownEntry(1011, name), 0) << name;
  }
  ASSERT_EQ(view->DropDownEntryCount(1011), 4);
  const std::vector<std::string> expected{"Åland", "Austria", "germany", "united States"};
  for (int index = 0; index < 4; ++index) {
    EXPECT_EQ(view->DropDownEntryText(1011, index), expected[static_cast<std::size_t>(index)]);
  }
  EXPECT_EQ(static_cast<int>(::SendMessageW(Item(*view, 1011), CB_GETCOUNT, 0, 0)), 4);
  // Four entries have the numbers 0 to 3, so 4 is just past the end and gives an empty text.
  EXPECT_EQ(view->DropDownEntryText(1011, 4), "");
  // The dialog's other list got no entry from the additions to 1011.
  EXPECT_EQ(view->DropDownEntryCount(1010), 0);

  struct Case {
    int select, selected;
  };
  // -1 clears the selection, and so does a number past the end. 9 comes right after a valid
  // selection of 0, which shows that the old choice is dropped and not kept.
  for (const Case& each : {Case{2, 2}, Case{-1, -1}, Case{0, 0}, Case{9, -1}}) {
    view->SelectDropDownEntry(1011, each.select);
    EXPECT_EQ(view->SelectedDropDownEntry(1011), each.selected) << each.select;
    EXPECT_EQ(static_cast<int>(::SendMessageW(Item(*view, 1011), CB_GETCURSEL, 0, 0)), each.selected);
  }
  // A control that is no drop-down list answers with a negative number, which callers can tell
  // from an entry's position.
  EXPECT_LT(view->AddDropDownEntry(1006, "not a list"), 0);
}

TEST_F(Win32UiTest, TheListViewInReportForm) {
  const auto view = Create(kDeviceSelectionDialog);
  ASSERT_NE(view, nullptr);
  HWND list = Item(*view, 1022);
  struct Column {
    const char* heading;
    int width;
  };
  // A column of width 0 is not seen but still holds its texts. The cells of the last two columns
  // are read back below like the others.
  const std::vector<Column> columns{{"Device", 300}, {"USB Port/IP Address", 200}, {"Device ID", 0}, {"Hostname", 0}};
  for (std::size_t column = 0; column < columns.size(); ++column) {
    view->InsertListColumn(1022, static_cast<int>(column), columns[column].heading, columns[column].width);
  }
  const std::vector<std::vector<std::string>> rows{{"Brivora 400", "192.0.2.7", "00:11:22:33:44:55", "printer-a"},
                                                   {"Brivora 500 ü", "USB", "USB", ""},
                                                   {"Brivora 600", "FILE", "FILE", "printer-c"}};
  for (std::size_t row = 0; row < rows.size(); ++row) view->InsertListRow(1022, static_cast<int>(row), rows[row]);
  view->SetListStyle(1022, true, true);

  for (std::size_t column = 0; column < columns.size(); ++column) {
    EXPECT_EQ(static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0)), columns[column].width);
  }
  ASSERT_EQ(static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)), 3);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < columns.size(); ++column) {
      // Each cell is read twice, by the system's message and through the view, so that an error in
      // the view's reading cannot hide one in its writing.
      wchar_t cell[128]{};
      LVITEMW item{};
      item.iSubItem = static_cast<int>(column);
      item.pszText = cell;
      item.cchTextMax = 128;
      ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
      EXPECT_EQ(FromWide(cell), rows[row][column]);
      EXPECT_EQ(view->ListCellText(1022, static_cast<int>(row), static_cast<int>(column)), rows[row][column]);
    }
  }
  const auto style = static_cast<DWORD>(::SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  EXPECT_EQ(style & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));

  // No row is selected until the user picks one.
  EXPECT_TRUE(view->SelectedListRows(1022).empty());
  LVITEMW selected{};
  // The mask limits the change to the selected bit, so the focus and other states of the row stay
  // as they are.
  selected.stateMask = LVIS_SELECTED;
  selected.state = LVIS_SELECTED;
  // The lower row is selected first, yet the view must give the rows in the order of the list, not
  // of the selection.
  for (WPARAM row : {2u, 0u}) ::SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&selected));
  EXPECT_EQ(view->SelectedListRows(1022), (std::vector<int>{0, 2}));
  // Row 7 does not exist; the answer is an empty text.
  EXPECT_EQ(view->ListCellText(1022, 7, 0), "");
}

TEST_F(Win32UiTest, EveryControlTakesTheBackgroundColour) {
  const auto view = Create(kDeviceSelectionDialog);
  ASSERT_NE(view, nullptr);
  struct Case {
    uint32_t rgb;
    COLORREF colour;
  };
  // The view takes red in the high byte, while a COLORREF has it in the low one: 0x123456 must
  // become 0x563412. White is the same either way, so only the second case would show swapped
  // bytes.
  for (const Case& each : {Case{0xFFFFFF, RGB(255, 255, 255)}, Case{0x123456, RGB(0x12, 0x34, 0x56)}}) {
    if (each.rgb != 0xFFFFFF) view->SetBackgroundColour(each.rgb);  // white from the start
    // These are the messages the system sends to a dialog before it or a control is drawn. Sending
    // them by hand gets the brush without any real drawing.
    for (const UINT request : {WM_CTLCOLORDLG, WM_CTLCOLORSTATIC, WM_CTLCOLORBTN}) {
      HDC context = ::GetDC(Window(*view));
      const auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(
          Window(*view), request, reinterpret_cast<WPARAM>(context), reinterpret_cast<LPARAM>(Item(*view, 1))));
      LOGBRUSH drawn{};
      // GetObjectW gives 0 for something that is no GDI object, so this catches a dialog that
      // answers without a brush.
      ASSERT_NE(::GetObjectW(brush, sizeof(drawn), &drawn), 0) << request;
      EXPECT_EQ(drawn.lbColor, each.colour) << request;
      // The brush fills the area around the text and the background colour lies directly behind
      // the letters. If they differed, the text would stand in a box of another colour.
      EXPECT_EQ(::GetBkColor(context), each.colour) << request;
      ::ReleaseDC(Window(*view), context);
    }
  }
}

TEST_F(Win32UiTest, TheWindowAsAWhole) {
  const auto view = Create(kLanguageLocationDialog);
  ASSERT_NE(view, nullptr);
  view->SetTitle("Corvane Printer Update (window test)");
  view->Show();
  EXPECT_FALSE(view->IsMinimized());
  ::ShowWindow(Window(*view), SW_MINIMIZE);
  EXPECT_TRUE(view->IsMinimized());
  // The window is found by its title alone, and bringing it to the front must also restore it from
  // its minimized state.
  EXPECT_TRUE(ui_.BringWindowToForeground("Corvane Printer Update (window test)"));
  EXPECT_FALSE(view->IsMinimized());
  EXPECT_FALSE(ui_.BringWindowToForeground("No window has this title"));
  view->Redraw();
  view->Hide();
  EXPECT_FALSE(::IsWindowVisible(Window(*view)));

  view->SetWaitCursor(true);
  // The system's cursors are shared, so loading the same one again gives the same handle and the
  // two can be compared.
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_WAIT));
  view->SetWaitCursor(false);
  EXPECT_NE(::GetCursor(), ::LoadCursorW(nullptr, IDC_WAIT));
}

TEST_F(Win32UiTest, TheAboutBoxIsModalOnTheProgramsLoop) {
  struct Case {
    const char* name;
    std::function<void(HWND box, MessageLoop& loop)> end;
    // The loop's Quit ended the box, so it must still be on the loop afterwards.
    bool quitQueued;
  };
  const std::vector<Case> cases{
      {"OK",
       [](HWND box, MessageLoop&) {
         ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                        reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
       },
       false},
      // Through the loop, which hands the key to the dialog manager.
      {"Escape", [](HWND box, MessageLoop&) { ::PostMessageW(::GetDlgItem(box, IDOK), WM_KEYDOWN, VK_ESCAPE, 0); },
       false},
      {"Quit", [](HWND, MessageLoop& loop) { loop.PostMessage(Message{MessageType::Quit, 0, 0, false}); }, true},
  };
  const auto view = Create(kFirmwareProgressDialog);
  ASSERT_NE(view, nullptr);
  view->Show();
  HWND owner = Window(*view);
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    received_.clear();
    bool ownerDisabled = false;
    std::string button;
    // ShowAboutBox blocks this thread until the box closes, so the user's part runs beside it.
    // What the thread notes down is read only after the join.
    std::thread user([&] {
      HWND box = AwaitWindow(L"#32770", "About Downloader");
      if (box == nullptr) return;
      ownerDisabled = !::IsWindowEnabled(owner);
      button = WindowText(::GetDlgItem(box, IDOK));
      each.end(box, loop_);
    });
    // The loop's timers go on while the box is open.
    ASSERT_EQ(loop_.SetTimer(window_, 5, 10), 5u);
    view->ShowAboutBox();
    user.join();
    loop_.KillTimer(window_, 5);
    // Only ShowAboutBox ran the loop since the list was cleared, so a recorded timer proves that
    // messages were dispatched while the box was open.
    EXPECT_TRUE(std::any_of(received_.begin(), received_.end(),
                            [](const Message& message) { return message.type == MessageType::Timer; }));
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(button, "OK");
    // The owner, disabled while the box was open, must take input again, whichever way the box was
    // ended.
    EXPECT_TRUE(::IsWindowEnabled(owner));
    EXPECT_EQ(::FindWindowW(L"#32770", L"About Downloader"), nullptr);
    if (each.quitQueued) {
      // The box ends on Quit but does not use it up. If it did, the program's own loop would go on
      // running after the user had asked it to end.
      EXPECT_EQ(loop_.GetMessage().type, MessageType::Quit);
    }
  }
}

TEST_F(Win32UiTest, MessageBoxesShowTheirTextAndCaption) {
  const std::vector<MessageBoxRequest> cases{
      {"A test page has been sent to your printer.", "Corvane Print Test Page (box test)",
       MessageBoxIcon::Application, false, 0},
      {"Unable to find the correct printer on your system. \n\rThis bundle is specific to the X.\n\nInstall.",
       "Corvane Printer Update (box test)", MessageBoxIcon::Warning, false, 7},
  };
  for (const MessageBoxRequest& request : cases) {
    SCOPED_TRACE(request.caption);
    const ShownBox shown = ShowAndClose(ui_, request);
    EXPECT_EQ(shown.result, kIdOk);
    EXPECT_EQ(shown.text, request.text);
    EXPECT_FALSE(shown.rightToLeft);
  }
}

// Result and text are checked before the skip, so a system that ignores the reading direction is
// still held to these two.
TEST_F(Win32UiTest, ARightToLeftMessageBox) {
  const MessageBoxRequest request{"\u0627\u0644\u0637\u0627\u0628\u0639\u0629\nline two",
                                  "\u062a\u062d\u062f\u064a\u062b", MessageBoxIcon::Application, true, 0};
  const ShownBox shown = ShowAndClose(ui_, request);
  EXPECT_EQ(shown.result, kIdOk);
  EXPECT_EQ(shown.text, request.text);
  if (!shown.rightToLeft) GTEST_SKIP() << "Wine's message box ignores MB_RIGHT and MB_RTLREADING";
}

TEST_F(Win32UiTest, AMessageBoxOnTheLoopKeepsTheProgramRunning) {
  // Unlike the fixture's ui_, this one is given the loop, and so its message boxes let the
  // program's messages through.
  Win32Ui ui(::GetModuleHandleW(nullptr), loop_);
  // (A caption of its own: the tests beside this one show their boxes and
  // the program's windows on the same Wine desktop.)
  const MessageBoxRequest request{"Version 0.1.0.15", "Corvane Printer Update (box on the loop test)",
                                  MessageBoxIcon::Application, false, 0};
  struct Case {
    const char* name;
    bool quit;  // the loop's Quit instead of OK
  };
  for (const Case& each : {Case{"OK", false}, Case{"Quit", true}}) {
    SCOPED_TRACE(each.name);
    received_.clear();
    ASSERT_EQ(loop_.SetTimer(window_, 5, 10), 5u);
    // In the Quit case the message is posted from the user's thread while the box is open, and the
    // box has to close without a button being pressed.
    const ShownBox shown = ShowAndClose(ui, request, [&](HWND box) {
      if (each.quit) {
        loop_.PostMessage(Message{MessageType::Quit, 0, 0, false});
      } else {
        PressOk(box);
      }
    });
    loop_.KillTimer(window_, 5);
    EXPECT_EQ(shown.text, request.text);
    EXPECT_TRUE(std::any_of(received_.begin(), received_.end(),
                            [](const Message& message) { return message.type == MessageType::Timer; }));
    EXPECT_EQ(::FindWindowW(L"#32770", L"Corvane Printer Update (box on the loop test)"), nullptr);
    if (each.quit) {
      EXPECT_EQ(loop_.GetMessage().type, MessageType::Quit);
    } else {
      // Only a pressed button gives a result to compare; after Quit none is checked.
      EXPECT_EQ(shown.result, kIdOk);
    }
  }
}

TEST_F(Win32UiTest, TheResourceLayoutShapesLaterDialogs) {
  const auto plain = Create(kLanguageLocationDialog);
  ASSERT_NE(plain, nullptr);
  RECT plainClient{};
  ::GetClientRect(Window(*plain), &plainClient);

  // The layout applies to dialogs made from now on. The plain one was made before and must keep
  // its direction.
  ui_.SetResourceLayout(ResourceLayout{"Tahoma", 150, true, ""});
  const auto laidOut = Create(kLanguageLocationDialog);
  ASSERT_NE(laidOut, nullptr);
  EXPECT_TRUE(::GetWindowLongW(Window(*laidOut), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  EXPECT_FALSE(::GetWindowLongW(Window(*plain), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(Item(*laidOut, 1), WM_GETFONT, 0, 0)), sizeof(font), &font);
  EXPECT_EQ(FromWide(font.lfFaceName), "Tahoma");
  RECT client{};
  ::GetClientRect(Window(*laidOut), &client);
  // 150 percent widens the client area by half, so a width of 400 becomes 600, with two pixels
  // left for rounding. The height must not change.
  EXPECT_NEAR(client.right, plainClient.right * 3 / 2, 2);
  EXPECT_EQ(client.bottom, plainClient.bottom);
}

// A raise that the system refuses is not taken for one that happened: the
// answer says whether the window is in front, and the log note says what
// happened instead.
TEST_F(Win32UiTest, ARaiseSaysWhetherTheWindowCameToTheFront) {
  struct Case {
    const char* name;
    std::function<void(Win32DialogView& view)> prepare;
  };
  // A hook of this thread that lets no window become active, as a system
  // that keeps another window in front does.
  static HHOOK refusing = nullptr;
  // The lambda captures nothing, because only then does it turn into the plain function pointer
  // that the hook call takes.
  const auto refuseActivation = [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // A non-zero answer to this hook code makes the system drop the activation.
    if (code == HCBT_ACTIVATE) return 1;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  };
  const std::vector<Case> cases{
      {"shown", [](Win32DialogView& view) { view.Show(); }},
      {"hidden", [](Win32DialogView&) {}},
      {"shown and disabled",
       [](Win32DialogView& view) {
         view.Show();
         ::EnableWindow(Window(view), FALSE);
       }},
      {"refused",
       [&](Win32DialogView& view) {
         view.Show();
         ::SetForegroundWindow(::GetDesktopWindow());
         // The foreground is given to the desktop before the hook is set. Otherwise the window
         // could still be in front from being shown, and there would be nothing to refuse.
         refusing = ::SetWindowsHookExW(WH_CBT, refuseActivation, nullptr, ::GetCurrentThreadId());
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const auto view = Create(kLanguageLocationDialog);
    ASSERT_NE(view, nullptr);
    // Each case has its own title, so the search cannot find a window of another case.
    const std::string title = std::string("Corvane Printer Update (raise test, ") + each.name + ")";
    view->SetTitle(title);
    each.prepare(*view);
    std::vector<std::string> notes;
    ui_.SetLogNote([&notes](const std::string& line) { notes.push_back(line); });
    const bool raised = ui_.BringWindowToForeground(title);
    // The note function refers to the local list, so it is taken away before that list goes out of
    // scope.
    ui_.SetLogNote(nullptr);
    // The hook is removed within its own case, or it would go on refusing activation for the
    // windows that follow.
    if (refusing != nullptr) {
      EXPECT_FALSE(raised);
      ::UnhookWindowsHookEx(refusing);
      refusing = nullptr;
    }
    // For the hidden and disabled windows the system decides what happens. The test therefore
    // fixes no result and only demands that the answer agrees with the window that is really in
    // front.
    EXPECT_EQ(raised, ::GetForegroundWindow() == Window(*view));
    if (raised) {
      EXPECT_TRUE(notes.empty());
    } else {
      // Exactly one note is written for a failed raise, and none for one that worked.
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_NE(notes.front().find("window [" + title + "] found but not brought to the foreground: "),
                std::string::npos)
          << notes.front();
    }
  }
}

// In a library that reads from right to left, every control of a dialog
// does: the static texts and buttons by their style, the rich edit texts by
// their paragraphs, also after a new text.
TEST_F(Win32UiTest, RightToLeftDialogsReadFromRightToLeft) {
  struct Case {
    const char* name;
    int dialogTemplate;
    bool rightToLeft;
  };
  for (const Case& each : {Case{"language, Arabic", kLanguageLocationDialog, true},
                           Case{"progress, Arabic", kFirmwareProgressDialog, true},
                           Case{"selection, Arabic", kDeviceSelectionDialog, true},
                           Case{"language, English", kLanguageLocationDialog, false}}) {
    SCOPED_TRACE(each.name);
    ui_.SetResourceLayout(ResourceLayout{"", 100, each.rightToLeft, each.rightToLeft ? "ar" : ""});
    const auto view = Create(each.dialogTemplate);
    ASSERT_NE(view, nullptr);
    int richEdits = 0;
    // Goes through the dialog's direct children one by one, so controls without a number the test
    // knows are checked as well.
    for (HWND child = ::GetWindow(Window(*view), GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      EXPECT_EQ((::GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0, each.rightToLeft)
          << ::GetDlgCtrlID(child);
      wchar_t name[32]{};
      ::GetClassNameW(child, name, 32);
      if (std::wstring(name) != L"RichEdit20W") continue;
      ++richEdits;
      const int id = ::GetDlgCtrlID(child);
      // Replacing the text can reset the paragraph format, so the direction is checked on a text
      // set after the dialog was made.
      view->SetControlText(id, "\u0637\u0627\u0628\u0639\u0629 Corvane Brivora 500 series.");
      ::SendMessageW(child, EM_SETSEL, 0, -1);
      PARAFORMAT2 format{};
      format.cbSize = sizeof(format);
      ::SendMessageW(child, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
      EXPECT_EQ((format.wEffects & PFE_RTLPARA) != 0, each.rightToLeft) << id;
      EXPECT_EQ(format.wAlignment == PFA_RIGHT, each.rightToLeft) << id;
    }
    // Without a rich edit control in the dialog the paragraph checks above would never run and the
    // test would pass for nothing.
    EXPECT_GT(richEdits, 0);
    view->SetTitle(std::string("Corvane Printer Update (") + each.name + ")");
    view->Show();
    view->BringToForeground();
    SaveWindowPicture(Window(*view), std::string("win32-reading-") + each.name);
  }
  ui_.SetResourceLayout(ResourceLayout{});
}

// The firmware page hides the lists that come first in the tab order; the
// logic puts the focus on Next before the window shows. It is there when
// the window is in front, and Space presses it.
TEST_F(Win32UiTest, TheFocusSetBeforeTheWindowShowsIsWhereItStarts) {
  const auto view = Create(kLanguageLocationDialog);
  ASSERT_NE(view, nullptr);
  view->SetTitle("Corvane Printer Update (focus test)");
  for (int control : {1016, 1017, 1010, 1011}) view->ShowControl(control, false);
  // With the button 1025 disabled as well, it cannot take the focus either.
  view->EnableControl(1025, false);
  view->SetFocus(1);
  view->Show();
  view->BringToForeground();
  EXPECT_EQ(::GetForegroundWindow(), Window(*view));
  EXPECT_EQ(::GetFocus(), Item(*view, 1));
  // Drops what showing the window recorded, so the Command found below comes from the Space key.
  received_.clear();
  INPUT keys[2]{};
  for (INPUT& key : keys) {
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = VK_SPACE;
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(::SendInput(2, keys, sizeof(INPUT)), 2u);
  const Message* command = AwaitMessage(MessageType::Command);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->id, 1u);
}

// A message box whose text has line breaks of its own is as wide as its
// widest line, as far as the screen allows: the text's breaks are the only
// ones.
TEST_F(Win32UiTest, AMessageBoxKeepsTheLineBreaksOfItsText) {
  const std::vector<std::string> texts{
      // Message 129, in English and in German.
      "Unable to find the correct printer on your system. \n\rThis bundle is specific to the Corvane Brivora 500 "
      "series.\n\nInstall the software and try again, or verify the printer \n\rupdate bundle is correct for your "
      "printer.",
      "Der passende Drucker wurde auf Ihrem System nicht gefunden. \n\rDieses Paket ist nur f\u00fcr Corvane Brivora "
      "500 series bestimmt.\n\nInstallieren Sie die Software und versuchen Sie es erneut, oder pr\u00fcfen Sie, ob "
      "das \n\rAktualisierungspaket f\u00fcr Ihren Drucker geeignet ist.",
  };
  int boxes = 0;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    const MessageBoxRequest request{text, "Corvane Printer Update (line test)", MessageBoxIcon::Warning, false, 0};
    // Both counts stay 0 if the thread finds no box. The check that the text has more than 0 lines
    // then fails, where comparing the two alone would pass.
    int shownLines = 0;
    int ownLines = 0;
    std::thread user([&] {
      HWND box = AwaitWindow(L"#32770", request.caption);
      if (box == nullptr) return;
      ::Sleep(200);  // laid out and fitted
      HWND shown = ::GetDlgItem(box, kMessageBoxTextId);
      RECT place{};
      ::GetClientRect(shown, &place);
      std::wstring content = ToWide(WindowText(shown));
      HDC context = ::GetDC(shown);
      // A new device context has the system's default font. Measuring with the control's own font
      // gives the line breaks that are really on the screen.
      HGDIOBJ previous = ::SelectObject(context, reinterpret_cast<HFONT>(::SendMessageW(shown, WM_GETFONT, 0, 0)));
      TEXTMETRICW metrics{};
      ::GetTextMetricsW(context, &metrics);
      // The text is measured twice without being drawn: here wrapped at the control's width, and
      // below broken only where the text itself has breaks. If the box is too narrow, the first
      // comes out taller.
      RECT wrapped{0, 0, place.right, 0};
      ::DrawTextW(context, content.c_str(), -1, &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
      RECT unwrapped{};
      ::DrawTextW(context, content.c_str(), -1, &unwrapped, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
      ::SelectObject(context, previous);
      ::ReleaseDC(shown, context);
      // Height divided by the height of one line gives the lines: 96 pixels at 16 each are 6. The
      // lower bound of 1 keeps a failed font query from dividing by zero.
      shownLines = wrapped.bottom / std::max<LONG>(1, metrics.tmHeight);
      ownLines = unwrapped.bottom / std::max<LONG>(1, metrics.tmHeight);
      SaveWindowPicture(box, "win32-message-box-lines-" + std::to_string(++boxes));
      PressOk(box);
    });
    ui_.ShowMessageBox(request);
    user.join();
    EXPECT_GT(ownLines, 0);
    EXPECT_EQ(shownLines, ownLines);
  }
}

// The Japanese library's dialogs in its font: every text fits its control,
// the buttons' on one line, the rich edit texts to their last line.
TEST_F(Win32UiTest, TheJapaneseLibrarysDialogsFitTheirTexts) {
  wchar_t self[MAX_PATH]{};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring library(self);
  // The folder is cut off after its last separator, so the library is looked for beside the test
  // program whatever the current directory is.
  library = library.substr(0, library.find_last_of(L"\\/") + 1) + L"Downloader_jaww.dll";
  // Loaded as data only: its resources can be read, but none of its code runs.
  HMODULE japanese =
      ::LoadLibraryExW(library.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(japanese, nullptr);
  // The last argument tells the user interface which module to take its templates from, here the
  // Japanese library in place of the program.
  Win32Ui ui(::GetModuleHandleW(nullptr), loop_, [japanese]() -> void* { return japanese; });
  struct Case {
    int control;
    std::string text;
  };
  const std::vector<Case> cases{
      {1006,
       "\u30d5\u30a1\u30fc\u30e0\u30a6\u30a7\u30a2\u3092\u6700\u65b0\u30d0\u30fc\u30b8\u30e7\u30f3\u306b"
       "\u66f4\u65b0\u3059\u308b\u306b\u306f\u3001[\u6b21\u3078] \u3092\u30af\u30ea\u30c3\u30af\u3057\u3066"
       "\u304f\u3060\u3055\u3044\u3002\u30d7\u30ea\u30f3\u30bf\u30fc\u306e\u30d5\u30a1\u30fc\u30e0\u30a6"
       "\u30a7\u30a2\u306e\u65e5\u4ed8\u30b3\u30fc\u30c9 = 20240603\u3002"},
      {2, "\u30ad\u30e3\u30f3\u30bb\u30eb(&C)"},
      {1025, "< \u623b\u308b(&B)"},
      {1, "\u6b21\u3078(&N) >"},
  };
  const auto view = std::unique_ptr<Win32DialogView>(
      dynamic_cast<Win32DialogView*>(ui.CreateDialog(kLanguageLocationDialog, window_, loop_).release()));
  ASSERT_NE(view, nullptr);
  for (const Case& each : cases) view->SetControlText(each.control, each.text);
  view->SetTitle("Corvane Printer Update (Japanese test)");
  view->Show();
  for (const Case& each : cases) {
    SCOPED_TRACE(each.control);
    HWND item = Item(*view, each.control);
    RECT client{};
    ::GetClientRect(item, &client);
    HDC context = ::GetDC(item);
    HGDIOBJ previous = ::SelectObject(context, reinterpret_cast<HFONT>(::SendMessageW(item, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(context, &metrics);
    std::wstring shown = ToWide(each.text);
    if (each.control == 1006) {
      // The control gives the upper left corner of the text's last character. The height of a line
      // is added to it, because the line must fit as a whole: a top at 40 and a height of 16 need
      // a client area of at least 56.
      POINTL last{};
      ::SendMessageW(item, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&last), static_cast<LPARAM>(shown.size() - 1));
      EXPECT_LE(last.y + metrics.tmHeight, client.bottom) << "the last line is cut off";
    } else {
      // The ampersand marks the access key and is not drawn, so counting it would make the text
      // seem too wide.
      shown.erase(std::remove(shown.begin(), shown.end(), L'&'), shown.end());
      SIZE extent{};
      ::GetTextExtentPoint32W(context, shown.c_str(), static_cast<int>(shown.size()), &extent);
      // The border's edge is taken off on both sides: a client width of 75 with edges of 2 leaves
      // 71 for the text.
      EXPECT_LE(extent.cx, client.right - 2 * ::GetSystemMetrics(SM_CXEDGE)) << "the text is clipped";
    }
    ::SelectObject(context, previous);
    ::ReleaseDC(item, context);
  }
  SaveWindowPicture(Window(*view), "win32-japanese-language-dialog");
  // The buttons of the row keep apart.
  RECT back{};
  RECT next{};
  ::GetWindowRect(Item(*view, 1025), &back);
  ::GetWindowRect(Item(*view, 1), &next);
  // Both rectangles are in screen coordinates, so they can be compared directly. Touching edges
  // are allowed, overlapping ones are not.
  EXPECT_LE(back.right, next.left);
  // The window was made from the library's template, so it is closed before the library is
  // unloaded.
  view->Close();
  ::FreeLibrary(japanese);
}

}  // namespace
}  // namespace platform
