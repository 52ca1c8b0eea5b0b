// The language and location dialog's logic on the system's own dialog: the
// localization job and the program's services are doubles on the virtual
// clock, the window is the program's dialog template, and the keys come
// from the system's input.
#include <gtest/gtest.h>
#include <windows.h>
#undef CreateDialog
#undef GetMessage
#undef PostMessage
#undef DispatchMessage

#include <filesystem>
#include <memory>
#include <string>

#include "app/CDownloaderApp.h"
#include "jobs/fwlocdl/FwLocDl.h"
#include "jobs/fwlocdl/SelectLangLocDlg.h"
#include "platform/win32/Win32Ui.h"
#include "tests/support/platform/FakePlatform.h"
#include "tests/support/printer/LanguageDialogPrinter.h"

namespace {

constexpr wchar_t kTitle[] = L"Corvane Printer Update";

struct WindowsFakePlatform : FakePlatform {
  WindowsFakePlatform() { services.ui = &windows; }
  platform::Win32Ui windows{::GetModuleHandleW(nullptr)};
};

// The thread's window messages for a while of real time, through the
// dialog manager as the program's loop hands them on.
void PumpWindows(HWND dialog, DWORD milliseconds) {
  const DWORD until = ::GetTickCount() + milliseconds;
  do {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (dialog != nullptr && ::IsDialogMessageW(dialog, &message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(10);
  } while (static_cast<LONG>(until - ::GetTickCount()) > 0);
}

void PressKey(WORD key) {
  INPUT keys[2]{};
  for (INPUT& each : keys) {
    each.type = INPUT_KEYBOARD;
    each.ki.wVk = key;
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, keys, sizeof(INPUT));
}

class LanguageDialogOnWindowsTest : public ::testing::Test {
 protected:
  LanguageDialogOnWindowsTest() {
    folder =
        std::filesystem::path(::testing::TempDir()) / ("language-windows-" + std::to_string(::GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    fake.system.executablePath = (folder / "downloader.exe").string();
    app.InitInstance();
    job = std::make_unique<FwLocDl>(app);
    SetUpLanguageDialogPrinter(*job);
  }
  ~LanguageDialogOnWindowsTest() override {
    job.reset();
    app.ExitInstance();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  WindowsFakePlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
  std::unique_ptr<FwLocDl> job;
  std::filesystem::path folder;
};

// The firmware page hides the lists that come first in the tab order: the
// focus starts on Next, the default button, and Space goes on to the
// language page instead of cancelling the update.
TEST_F(LanguageDialogOnWindowsTest, SpaceOnTheFirmwarePagePressesNext) {
  HWND focusAtStart = nullptr;
  HWND next = nullptr;
  bool languagePage = false;
  fake.loop.CallAt(100, [&] {
    HWND dialog = ::FindWindowW(L"#32770", kTitle);
    ASSERT_NE(dialog, nullptr);
    PumpWindows(dialog, 200);
    ::SetForegroundWindow(dialog);
    PumpWindows(dialog, 200);
    focusAtStart = ::GetFocus();
    next = ::GetDlgItem(dialog, 1);
    PressKey(VK_SPACE);
    PumpWindows(dialog, 500);
  });
  fake.loop.CallAt(200, [&] {
    HWND dialog = ::FindWindowW(L"#32770", kTitle);
    ASSERT_NE(dialog, nullptr);
    languagePage = ::IsWindowVisible(::GetDlgItem(dialog, 1010)) != FALSE;
    ::PostMessageW(dialog, WM_CLOSE, 0, 0);
    PumpWindows(dialog, 200);
  });
  SelectLangLocDlg dialog(app, *job, SelectLangLocDlg::kFirmwareOlder);
  EXPECT_EQ(dialog.DoModal(), platform::kIdCancel);
  EXPECT_EQ(focusAtStart, next);
  EXPECT_TRUE(languagePage);
}

}  // namespace
