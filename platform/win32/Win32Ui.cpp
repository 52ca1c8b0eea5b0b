/*
 * Shows message boxes, creates the program's dialogs and raises other windows through Win32 calls.
 * Both longer constructors delegate down to the first, which registers the control classes before
 * a dialog template can need them. CreateDialog combines the module from TemplateModule with the
 * layout last stored by SetResourceLayout, so both must be in place before a dialog is made.
 */
#include "platform/win32/Win32Ui.h"

#include <windows.h>
#include <commctrl.h>
#undef CreateDialog
#undef GetMessage
#undef PostMessage
#undef DispatchMessage

#include <utility>

#include "platform/win32/ForegroundWindow.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32DialogView.h"
#include "platform/win32/Win32MessageBox.h"

namespace platform {

Win32Ui::Win32Ui(void* instance) : instance_(instance) {
  // The classes the templates use besides the standard ones: the progress
  // bar, the list view and the rich edit control.
  INITCOMMONCONTROLSEX controls{};
  // The system reads the structure's version from its size, so this is set before the call.
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES;
  ::InitCommonControlsEx(&controls);
  // Loading the library registers the rich edit window class; a dialog whose template uses that
  // class cannot be created without it.
  richEdit_ = ::LoadLibraryW(L"riched20.dll");
}

Win32Ui::Win32Ui(void* instance, MessageLoop& loop) : Win32Ui(instance) { loop_ = &loop; }

Win32Ui::Win32Ui(void* instance, MessageLoop& loop, std::function<void*()> templates) : Win32Ui(instance, loop) {
  templates_ = std::move(templates);
}

void* Win32Ui::TemplateModule() const {
  // Asked anew on each call, so a change of language library reaches the next dialog.
  void* module = templates_ ? templates_() : nullptr;
  return module != nullptr ? module : instance_;
}

Win32Ui::~Win32Ui() {
  if (richEdit_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(richEdit_));
}

int Win32Ui::ShowMessageBox(const MessageBoxRequest& request) {
  return loop_ != nullptr ? ShowWin32MessageBoxOnLoop(instance_, request, *loop_) : ShowWin32MessageBox(instance_, request);
}

std::unique_ptr<DialogView> Win32Ui::CreateDialog(int dialogTemplate, WindowId window, MessageLoop& loop) {
  // Other templates are turned away before any window is made.
  if (dialogTemplate != kFirmwareProgressDialog && dialogTemplate != kLanguageLocationDialog &&
      dialogTemplate != kDeviceSelectionDialog) {
    return nullptr;
  }
  auto view = std::make_unique<Win32DialogView>(TemplateModule(), dialogTemplate, window, loop, layout_);
  // A view without a window is destroyed here, so callers never receive one.
  if (view->Handle() == nullptr) return nullptr;
  return view;
}

bool Win32Ui::BringWindowToForeground(const std::string& title) {
  HWND window = ::FindWindowW(nullptr, ToWide(title).c_str());
  if (window == nullptr) return false;
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  // An empty text means success; otherwise it holds the reason, which goes into the note.
  const std::string refused = MakeForegroundWindow(window);
  if (refused.empty()) return true;
  if (note_) {
    note_("Downloader - BringWindowToForeground - window [" + title +
          "] found but not brought to the foreground: " + refused + ".");
  }
  return false;
}

void Win32Ui::SetResourceLayout(const ResourceLayout& layout) { layout_ = layout; }

}  // namespace platform
