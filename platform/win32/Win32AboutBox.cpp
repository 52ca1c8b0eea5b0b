#include "platform/win32/Win32AboutBox.h"

#include <windows.h>
#undef GetMessage
#undef PostMessage
#undef DispatchMessage

#include "platform/loop/ModalLoop.h"

namespace platform {
namespace {

constexpr int kAboutTemplate = 100;

// What the box's procedure needs: a window of the loop that stands for the
// box, whose message ends the wait.
struct AboutBoxEnd {
  MessageLoop& loop;
  WindowId self = 0;
  bool posted = false;
};

INT_PTR CALLBACK AboutProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(box, DWLP_USER, lParam);
    return TRUE;
  }
  auto* end = reinterpret_cast<AboutBoxEnd*>(::GetWindowLongPtrW(box, DWLP_USER));
  const bool ends =
      message == WM_CLOSE || (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL));
  if (end == nullptr || !ends) return FALSE;
  if (!end->posted) {
    end->posted = true;
    end->loop.PostMessage(Message{MessageType::Command, end->self, 1, false});
  }
  return TRUE;
}

}  // namespace

void RunAboutBox(void* instance, void* owner, MessageLoop& loop) {
  bool finished = false;
  AboutBoxEnd end{loop};
  end.self = loop.RegisterWindow([&finished](const Message& message) {
    if (message.type == MessageType::Command) finished = true;
    return true;  // the box never stands in the way of the session's end
  });
  HWND ownerWindow = static_cast<HWND>(owner);
  HWND box = ::CreateDialogParamW(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEW(kAboutTemplate), ownerWindow,
                                  AboutProcedure, reinterpret_cast<LPARAM>(&end));
  if (box != nullptr) {
    // EnableWindow answers whether the window was disabled before.
    const bool reenable = ownerWindow != nullptr && ::EnableWindow(ownerWindow, FALSE) == FALSE;
    ::ShowWindow(box, SW_SHOW);

    // As the dialog's own modal loop does: a Quit ends it and stays queued.
    RunModalLoop(loop, finished);
    // The owner first, so that it takes the activation back.
    if (reenable) ::EnableWindow(ownerWindow, TRUE);
    ::DestroyWindow(box);
  }
  loop.UnregisterWindow(end.self);
}

}  // namespace platform
