#include "platform/win32/Win32DialogView.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#undef GetMessage
#undef PostMessage
#undef DispatchMessage

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/win32/ForegroundWindow.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32AboutBox.h"

namespace platform {
namespace {

constexpr WORD kApplicationIcon = 128;
// Riched20.dll registers this class, so a template that uses it can be created only once that
// library is loaded.
constexpr wchar_t kRichEditClass[] = L"RichEdit20W";
constexpr uint32_t kWhite = 0xFFFFFF;

// Window class names are case-blind, so "BUTTON" and "Button" have to match. A null window is of
// no class, which lets callers pass a failed lookup straight in.
bool IsClass(HWND window, const wchar_t* windowClass) {
  wchar_t name[64]{};
  if (window == nullptr || ::GetClassNameW(window, name, 64) == 0) return false;
  return ::CompareStringOrdinal(name, -1, windowClass, -1, TRUE) == CSTR_EQUAL;
}

// COLORREF keeps red in the lowest byte, the reverse of `rgb`: 0x112233 becomes 0x332211.
COLORREF ToColorRef(uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

HWND AsWindow(void* window) { return static_cast<HWND>(window); }

// The dialog's own controls, not the parts of a drop-down list.
std::vector<HWND> ChildControls(HWND dialog) {
  // The handles are gathered first, so that callers can move or restyle the controls without
  // disturbing the walk.
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

// A text of up to `length` characters read by `read` into a buffer.
template <typename Read>
std::string ReadText(int length, Read read) {
  // An error answer such as CB_ERR is -1 and ends here as an empty text.
  if (length <= 0) return {};
  // One character more than the text, for the terminator that the control writes.
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = read(buffer.data(), length + 1);
  // `got` counts no terminator; a failed read of -1 is clamped to 0 and gives an empty text.
  buffer.resize(static_cast<std::size_t>(std::clamp(got, 0, length)));
  return FromWide(buffer);
}

// A font like `base` with another face or weight; null when the system
// refuses.
HFONT DerivedFont(HFONT base, const std::wstring* face, bool bold) {
  // The caller owns the font that comes back. WM_GETFONT answers null for a window that uses the
  // system font, in which case the stock GUI font serves as the pattern.
  LOGFONTW font{};
  if (base == nullptr || ::GetObjectW(base, sizeof(font), &font) == 0) {
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
  }
  if (face != nullptr) {
    // LF_FACESIZE is 32 with the terminator, so a face name of 40 characters is cut to 31.
    const std::size_t length = std::min<std::size_t>(face->size(), LF_FACESIZE - 1);
    std::copy_n(face->c_str(), length, font.lfFaceName);
    font.lfFaceName[length] = L'\0';
  }
  if (bold) font.lfWeight = FW_BOLD;
  return ::CreateFontIndirectW(&font);
}

// The rich edit control's paragraphs from right to left and aligned to the
// right (its text's own paragraphs: a new text starts again from the
// default).
void RightToLeftParagraphs(HWND richEdit) {
  CHARRANGE whole{0, -1};
  CHARRANGE kept{};
  ::SendMessageW(richEdit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
  ::SendMessageW(richEdit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&whole));
  PARAFORMAT2 format{};
  format.cbSize = sizeof(format);
  format.dwMask = PFM_RTLPARA | PFM_ALIGNMENT;
  format.wEffects = PFE_RTLPARA;
  format.wAlignment = PFA_RIGHT;
  ::SendMessageW(richEdit, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
  ::SendMessageW(richEdit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
}

int ListColumnCount(HWND list) {
  HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  return header != nullptr ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

}  // namespace

// Nested in the view so that the callback can reach its private members.
struct Win32DialogView::Procedure {
  static INT_PTR CALLBACK Dialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // This message arrives while CreateDialogParamW is still running, so the handle is stored
      // here and does not wait for the constructor to get it back.
      reinterpret_cast<Win32DialogView*>(lParam)->dialog_ = dialog;
      return TRUE;
    }
    auto* view = reinterpret_cast<Win32DialogView*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    // Messages that come before WM_INITDIALOG, or after Close has cleared the slot, have no view
    // and get the default handling.
    if (view == nullptr) return FALSE;
    switch (message) {
      case WM_COMMAND: {
        // Push buttons, and Enter and Escape through the dialog manager;
        // the notifications of the other controls are not the user's
        // commands.
        HWND from = reinterpret_cast<HWND>(lParam);
        // BN_CLICKED is 0, and so is STN_CLICKED of a static text, so the code alone does not
        // prove a button. Without the class check a click on a text could be posted as a command.
        if (HIWORD(wParam) == BN_CLICKED && (from == nullptr || IsClass(from, WC_BUTTONW))) {
          view->Post(MessageType::Command, LOWORD(wParam));
        }
        return TRUE;
      }
      case WM_CLOSE:
        // Gives the same command as Escape. The window stays open until the logic calls Close.
        view->Post(MessageType::Command, IDCANCEL);
        return TRUE;
      case WM_SYSCOMMAND: {
        // The system keeps the low four bits of a command for itself.
        const unsigned command = static_cast<unsigned>(wParam & 0xFFF0);
        const auto& items = view->menuCommands_;
        // FALSE hands the system's own commands, such as moving or closing, to the default
        // handling; claiming them here would make the window menu dead.
        if (std::find(items.begin(), items.end(), command) == items.end()) return FALSE;
        view->Post(MessageType::SysCommand, command);
        return TRUE;
      }
      case WM_HELP:
        view->Post(MessageType::Help, 0);
        return TRUE;
      case WM_PAINT:
        // Only a notice for the logic. The message stays unhandled, so that the default procedure
        // validates the window; otherwise WM_PAINT would come again and again.
        view->Post(MessageType::Paint, 0);
        return FALSE;  // the system paints
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
        // Colour messages are among the few whose result is the return value itself and not
        // DWLP_MSGRESULT. The system only borrows the brush; the view goes on owning it.
        if (!view->background_) return FALSE;
        ::SetBkColor(reinterpret_cast<HDC>(wParam), ToColorRef(view->backgroundRgb_));
        return reinterpret_cast<INT_PTR>(view->background_.get());
      case WM_SETCURSOR:
        // The result goes through DWLP_MSGRESULT, and the returned TRUE says that it is there to
        // be read. A result of TRUE stops further processing, so the control under the mouse does
        // not put its own cursor back.
        if (!view->waitCursor_) return FALSE;
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
      default:
        return FALSE;
    }
  }
};

// DeleteObject takes brushes and fonts alike, so one deleter serves all the GDI members.
void Win32DialogView::GdiDeleter::operator()(void* object) const {
  if (object != nullptr) ::DeleteObject(static_cast<HGDIOBJ>(object));
}

Win32DialogView::Win32DialogView(void* instance, int dialogTemplate, WindowId window, MessageLoop& loop,
                                 const ResourceLayout& layout)
    : instance_(instance), window_(window), loop_(loop) {
  // Mirrored: the window and its controls take the layout from the right
  // edge when they are created so.
  DWORD previousLayout = 0;
  const bool mirror = layout.rightToLeft && ::GetProcessDefaultLayout(&previousLayout) != FALSE;
  if (mirror) ::SetProcessDefaultLayout(LAYOUT_RTL);
  HWND dialog = ::CreateDialogParamW(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEW(dialogTemplate), nullptr,
                                     &Procedure::Dialog, reinterpret_cast<LPARAM>(this));
  if (mirror) ::SetProcessDefaultLayout(previousLayout);
  dialog_ = dialog;
  if (dialog == nullptr) return;

  HINSTANCE module = static_cast<HINSTANCE>(instance);
  for (const auto& [which, size] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
    const int pixels = ::GetSystemMetrics(size);
    if (HANDLE icon =
            ::LoadImageW(module, MAKEINTRESOURCEW(kApplicationIcon), IMAGE_ICON, pixels, pixels, LR_SHARED)) {
      ::SendMessageW(dialog, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
  }
  ApplyLayout(layout);
  // Mirrored by the program's layout or by the resource library's own
  // template.
  rightToLeft_ = layout.rightToLeft || (::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  if (rightToLeft_) ReadFromRightToLeft();
  SetBackgroundColour(kWhite);
}

void Win32DialogView::ReadFromRightToLeft() {
  // A mirrored layout leaves the order of the letters to the text: a line
  // that begins with a Latin name ("Corvane Brivora 500 series") would be
  // laid out from the left. Every control reads from the right, as the
  // system's message boxes of the language do. A rich edit control lays
  // out its own paragraphs: it stays unmirrored where the dialog put it,
  // with right-to-left, right-aligned paragraphs, so that mixed Arabic and
  // Latin runs keep their order.
  for (HWND child : ChildControls(AsWindow(dialog_))) {
    LONG extended = ::GetWindowLongW(child, GWL_EXSTYLE) | WS_EX_RTLREADING;
    if (IsClass(child, kRichEditClass)) extended &= ~WS_EX_LAYOUTRTL;
    ::SetWindowLongW(child, GWL_EXSTYLE, extended);
    if (IsClass(child, kRichEditClass)) RightToLeftParagraphs(child);
  }
}

// Runs before the members go, so the window is destroyed while its brush and fonts still exist.
Win32DialogView::~Win32DialogView() { Close(); }

void Win32DialogView::ApplyLayout(const ResourceLayout& layout) {
  HWND dialog = AsWindow(dialog_);
  if (!layout.font.empty()) {
    const std::wstring face = ToWide(layout.font);
    // WM_SETFONT does not pass ownership to the window, so the font is kept in a member for as
    // long as the dialog lives.
    layoutFont_.reset(DerivedFont(reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)), &face, false));
    if (layoutFont_) {
      const WPARAM font = reinterpret_cast<WPARAM>(layoutFont_.get());
      ::SendMessageW(dialog, WM_SETFONT, font, FALSE);
      // A dialog does not pass WM_SETFONT on to its controls; each has to be told.
      for (HWND child : ChildControls(dialog)) ::SendMessageW(child, WM_SETFONT, font, FALSE);
    }
  }
  // Both 100 and 0 mean that the template's widths stay as they are.
  if (layout.widthPercent == 100 || layout.widthPercent == 0) return;
  // Wider (or narrower) dialog units: every control's place and width, and
  // the window's width, scaled; heights stay.
  const int percent = static_cast<int>(std::min(layout.widthPercent, 1000u));
  // At 120 percent a control at 50 that is 80 wide moves to 60 and becomes 96 wide.
  for (HWND child : ChildControls(dialog)) {
    RECT place{};
    ::GetWindowRect(child, &place);
    LONG bottom = place.bottom;
    // GetWindowRect covers only the closed part, but SetWindowPos takes the height with the list
    // open. Using the closed height would leave the list no room to drop down.
    if (IsClass(child, WC_COMBOBOXW)) {  // a drop-down list's height is that of its open list
      RECT open{};
      if (::SendMessageW(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&open))) bottom = open.bottom;
    }
    // Taken in screen coordinates, before the mapping. In a mirrored dialog the mapped left edge
    // can be greater than the right one, hence the smaller of the two as the place and their
    // absolute difference as the width.
    const LONG height = bottom - place.top;
    ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&place), 2);
    ::SetWindowPos(child, nullptr, ::MulDiv(std::min(place.left, place.right), percent, 100), place.top,
                   ::MulDiv(std::abs(place.right - place.left), percent, 100), height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT client{};
  RECT frame{};
  ::GetClientRect(dialog, &client);
  ::GetWindowRect(dialog, &frame);
  // Only the client area grows by the percentage, the borders do not: a client width of 400 at 120
  // percent adds 80 to the frame.
  const int wider = ::MulDiv(client.right, percent, 100) - client.right;
  ::SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left + wider, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void* Win32DialogView::Control(int control, const wchar_t* windowClass) const {
  if (dialog_ == nullptr) return nullptr;
  HWND item = ::GetDlgItem(AsWindow(dialog_), control);
  // A null `windowClass` accepts a control of any class. A missing id gives null either way.
  return windowClass == nullptr || IsClass(item, windowClass) ? item : nullptr;
}

void Win32DialogView::Post(MessageType type, unsigned id) { loop_.PostMessage(Message{type, window_, id, false}); }

void Win32DialogView::SetTitle(const std::string& title) {
  if (dialog_ != nullptr) ::SetWindowTextW(AsWindow(dialog_), ToWide(title).c_str());
}

void Win32DialogView::SetControlText(int control, const std::string& text) {
  HWND item = AsWindow(Control(control, nullptr));
  if (item == nullptr) return;
  ::SetWindowTextW(item, ToWide(text).c_str());
  if (rightToLeft_ && IsClass(item, kRichEditClass)) RightToLeftParagraphs(item);
  FitToText(item);
}

void Win32DialogView::FitToText(void* control) {
  HWND item = AsWindow(control);
  HWND dialog = AsWindow(dialog_);
  RECT place{};
  ::GetWindowRect(item, &place);
  ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&place), 2);
  if (place.left > place.right) std::swap(place.left, place.right);  // mirrored
  RECT client{};
  ::GetClientRect(item, &client);
  RECT room{0, 0, 4, 0};  // four dialog units of room on either side of a button's text
  ::MapDialogRect(dialog, &room);

  const int length = ::GetWindowTextLengthW(item);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(item, text.data(), length + 1)));
  if (text.empty()) return;
  HDC context = ::GetDC(item);
  if (context == nullptr) return;
  HGDIOBJ previous = ::SelectObject(context, reinterpret_cast<HFONT>(::SendMessageW(item, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(context, &metrics);
  RECT needed{0, 0, client.right, 0};
  const bool button = IsClass(item, WC_BUTTONW);
  ::DrawTextW(context, text.c_str(), -1, &needed,
              DT_CALCRECT | (button ? DT_SINGLELINE : DT_WORDBREAK | DT_EDITCONTROL) | DT_EXPANDTABS);
  ::SelectObject(context, previous);
  ::ReleaseDC(item, context);

  if (button) {
    const LONG wider =
        needed.right + 2 * room.right + (place.right - place.left - client.right) - (place.right - place.left);
    if (wider <= 0) return;
    // A button in the right half grows to the left and pushes the buttons
    // of its row on its left further left; one in the left half grows to
    // the right.
    RECT dialogClient{};
    ::GetClientRect(dialog, &dialogClient);
    const bool rightHalf = (place.left + place.right) / 2 > dialogClient.right / 2;
    for (HWND other : ChildControls(dialog)) {
      if (!IsClass(other, WC_BUTTONW) || other == item) continue;
      RECT at{};
      ::GetWindowRect(other, &at);
      ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&at), 2);
      if (at.left > at.right) std::swap(at.left, at.right);
      if (at.top != place.top) continue;
      const bool beyond = rightHalf ? at.right <= place.left : at.left >= place.right;
      if (!beyond) continue;
      ::SetWindowPos(other, nullptr, at.left + (rightHalf ? -wider : wider), at.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::SetWindowPos(item, nullptr, rightHalf ? place.left - wider : place.left, place.top,
                   place.right - place.left + wider, place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // A rich edit control lays its text out itself: where its last letter
  // ends tells how tall the text is.
  LONG textHeight = needed.bottom;
  if (IsClass(item, kRichEditClass)) {
    POINTL last{};
    ::SendMessageW(item, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&last), std::max(0, length - 1));
    textHeight = std::max<LONG>(textHeight, last.y + metrics.tmHeight);
  }
  const LONG taller = textHeight - client.bottom;
  if (taller <= 0) return;
  // Into the room down to the next control under it.
  LONG floor = place.bottom + taller;
  for (HWND other : ChildControls(dialog)) {
    if (other == item || (::GetWindowLongW(other, GWL_STYLE) & WS_VISIBLE) == 0) continue;
    RECT at{};
    ::GetWindowRect(other, &at);
    ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&at), 2);
    if (at.left > at.right) std::swap(at.left, at.right);
    const bool under = at.top >= place.bottom && at.left < place.right && at.right > place.left;
    if (under) floor = std::min(floor, at.top);
  }
  if (floor > place.bottom) {
    ::SetWindowPos(item, nullptr, 0, 0, place.right - place.left, floor - place.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Win32DialogView::SetControlBold(int control, bool bold) {
  HWND item = AsWindow(Control(control, nullptr));
  if (item == nullptr) return;
  // A rich edit control takes its weight as character formatting. The mask names only the bold
  // bit, so face, size and colour stay.
  if (IsClass(item, kRichEditClass)) {
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_BOLD;
    format.dwEffects = bold ? CFE_BOLD : 0;
    // The text there now and any text set later.
    ::SendMessageW(item, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    ::SendMessageW(item, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    return;
  }
  HFONT dialogFont = reinterpret_cast<HFONT>(::SendMessageW(AsWindow(dialog_), WM_GETFONT, 0, 0));
  // Made at the first bold text and then shared by later ones. ApplyLayout has run by then, so the
  // font derives from the layout's face when there is one.
  if (bold && !boldFont_) boldFont_.reset(DerivedFont(dialogFont, nullptr, true));
  // When no bold font could be made, the text keeps the dialog's normal font.
  HFONT font = bold && boldFont_ ? static_cast<HFONT>(boldFont_.get()) : dialogFont;
  ::SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void Win32DialogView::ShowControl(int control, bool visible) {
  if (HWND item = AsWindow(Control(control, nullptr))) ::ShowWindow(item, visible ? SW_SHOW : SW_HIDE);
}

void Win32DialogView::EnableControl(int control, bool enabled) {
  if (HWND item = AsWindow(Control(control, nullptr))) ::EnableWindow(item, enabled ? TRUE : FALSE);
}

void Win32DialogView::SetFocus(int control) {
  // Through the dialog manager, which also moves the default button.
  if (HWND item = AsWindow(Control(control, nullptr))) {
    ::SendMessageW(AsWindow(dialog_), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
  }
}

void Win32DialogView::SetProgressRange(int control, uint32_t low, uint32_t high) {
  HWND bar = AsWindow(Control(control, PROGRESS_CLASSW));
  if (bar == nullptr) return;
  // Chosen so that `high` fits an int: 4000000000 divided by INT_MAX is 1, plus 1 gives a scale of
  // 2, and the bar ends at 2000000000. The view has a single scale, so setting the range of one
  // bar changes how later positions of any bar are converted.
  barScale_ = high > static_cast<uint32_t>(INT_MAX) ? high / static_cast<uint32_t>(INT_MAX) + 1 : 1;
  ::SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(BarValue(low)), BarValue(std::max(low, high)));
}

// Divides by the scale of the last SetProgressRange, so the range has to be set first.
void Win32DialogView::SetProgressPosition(int control, uint32_t position) {
  if (HWND bar = AsWindow(Control(control, PROGRESS_CLASSW))) {
    ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(BarValue(position)), 0);
  }
}

void Win32DialogView::AddMenuItem(unsigned command, const std::string& text) {
  if (dialog_ == nullptr) return;
  // FALSE asks for this window's own copy of the system menu, so other windows do not get the
  // item.
  HMENU menu = ::GetSystemMenu(AsWindow(dialog_), FALSE);
  if (menu == nullptr) return;
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, command, ToWide(text).c_str());
  // Stored with the low four bits cleared, as the procedure compares it. The logic gets the
  // cleared value too: an item added as 0x13 is posted as 0x10.
  menuCommands_.push_back(command & 0xFFF0);
}

void Win32DialogView::Show() {
  HWND dialog = AsWindow(dialog_);
  if (dialog == nullptr) return;
  // Placed only when coming out of hiding, so a dialog that the user has moved stays put when Show
  // is called again.
  if (!::IsWindowVisible(dialog)) {
    // In the middle of the work area of the screen it appears on.
    MONITORINFO screen{};
    // GetMonitorInfoW fails unless the size is filled in.
    screen.cbSize = sizeof(screen);
    RECT frame{};
    if (::GetWindowRect(dialog, &frame) &&
        ::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &screen)) {
      const RECT& area = screen.rcWork;
      // On a work area from 0 to 1920 a width of 400 gives a left edge of 760. A dialog larger
      // than the area would get a negative offset; the maximum holds it at the area's top left
      // corner, with its title bar in reach.
      const LONG width = frame.right - frame.left;
      const LONG height = frame.bottom - frame.top;
      ::SetWindowPos(dialog, nullptr, std::max(area.left, area.left + (area.right - area.left - width) / 2),
                     std::max(area.top, area.top + (area.bottom - area.top - height) / 2), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  ::ShowWindow(dialog, SW_SHOW);
}

bool Win32DialogView::IsMinimized() const { return dialog_ != nullptr && ::IsIconic(AsWindow(dialog_)) != FALSE; }

void Win32DialogView::BringToForeground() {
  if (dialog_ != nullptr && ::IsWindowVisible(AsWindow(dialog_))) MakeForegroundWindow(dialog_);
}

// Returns only when the box's wait has ended. Messages go on being delivered meanwhile, so the
// view's state may have changed by then.
void Win32DialogView::ShowAboutBox() { RunAboutBox(instance_, dialog_, loop_); }

void Win32DialogView::Close() {
  SetWaitCursor(false);
  if (dialog_ == nullptr) return;
  HWND dialog = AsWindow(dialog_);
  // Cleared before the window goes, because DestroyWindow sends messages while it runs. It also
  // makes a second Close, such as the destructor's, do nothing.
  dialog_ = nullptr;
  ::SetWindowLongPtrW(dialog, DWLP_USER, 0);  // nothing more reaches the view
  ::DestroyWindow(dialog);
}

int Win32DialogView::AddDropDownEntry(int control, const std::string& text) {
  // The template's lists are sorted by the system (CBS_SORT), in the
  // user's order; the answer is the entry's place, or CB_ERR / CB_ERRSPACE.
  HWND list = AsWindow(Control(control, WC_COMBOBOXW));
  // The same value as CB_ERR, so callers have one failure to test. In a sorted list a later entry
  // can shift earlier ones, so a returned place holds only until the next addition.
  if (list == nullptr) return -1;
  return static_cast<int>(::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(text).c_str())));
}

int Win32DialogView::DropDownEntryCount(int control) const {
  HWND list = AsWindow(Control(control, WC_COMBOBOXW));
  return list != nullptr ? std::max(0, static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0))) : 0;
}

std::string Win32DialogView::DropDownEntryText(int control, int index) const {
  HWND list = AsWindow(Control(control, WC_COMBOBOXW));
  if (list == nullptr || index < 0) return {};
  const int length = static_cast<int>(::SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
  // CB_GETLBTEXT takes no buffer size. It relies on the buffer having been made from
  // CB_GETLBTEXTLEN, which is why the lambda ignores its second argument.
  return ReadText(length, [&](wchar_t* buffer, int) {
    return static_cast<int>(
        ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
  });
}

void Win32DialogView::SelectDropDownEntry(int control, int index) {
  HWND list = AsWindow(Control(control, WC_COMBOBOXW));
  if (list == nullptr) return;
  // An index outside the list becomes -1, which clears the selection.
  const bool inRange = index >= 0 && index < DropDownEntryCount(control);
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(inRange ? index : -1), 0);
}

// No selection and no such list both answer -1.
int Win32DialogView::SelectedDropDownEntry(int control) const {
  HWND list = AsWindow(Control(control, WC_COMBOBOXW));
  return list != nullptr ? static_cast<int>(::SendMessageW(list, CB_GETCURSEL, 0, 0)) : -1;
}

void Win32DialogView::SetBackgroundColour(uint32_t rgb) {
  if (dialog_ == nullptr) return;
  // The new brush is made before the old one is let go, so when the system refuses, the old brush
  // and its colour stay together.
  GdiObject brush(::CreateSolidBrush(ToColorRef(rgb)));
  if (!brush) return;
  background_ = std::move(brush);
  backgroundRgb_ = rgb;
  // Rich edit controls and list views ask for no colour: they are told.
  const COLORREF colour = ToColorRef(rgb);
  for (HWND child : ChildControls(AsWindow(dialog_))) {
    if (IsClass(child, kRichEditClass)) {
      ::SendMessageW(child, EM_SETBKGNDCOLOR, 0, colour);
    } else if (IsClass(child, WC_LISTVIEWW)) {
      ::SendMessageW(child, LVM_SETBKCOLOR, 0, colour);
      ::SendMessageW(child, LVM_SETTEXTBKCOLOR, 0, colour);
    }
  }
  ::RedrawWindow(AsWindow(dialog_), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// RDW_UPDATENOW paints before the call returns, while SetBackgroundColour leaves the painting to
// the loop.
void Win32DialogView::Redraw() {
  if (dialog_ == nullptr) return;
  ::RedrawWindow(AsWindow(dialog_), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void Win32DialogView::Hide() {
  if (dialog_ != nullptr) ::ShowWindow(AsWindow(dialog_), SW_HIDE);
}

void Win32DialogView::InsertListColumn(int control, int column, const std::string& heading, int width) {
  HWND list = AsWindow(Control(control, WC_LISTVIEWW));
  if (list == nullptr) return;
  std::wstring text = ToWide(heading);
  LVCOLUMNW entry{};
  entry.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  entry.fmt = LVCFMT_LEFT;
  entry.cx = std::max(width, 0);  // a column of no width is there, but not to be seen
  entry.pszText = text.data();
  // A place beyond the end appends: with 3 columns, 7 becomes 3 and -2 becomes 0.
  entry.iSubItem = std::clamp(column, 0, ListColumnCount(list));
  ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(entry.iSubItem), reinterpret_cast<LPARAM>(&entry));
}

void Win32DialogView::InsertListRow(int control, int row, const std::vector<std::string>& texts) {
  HWND list = AsWindow(Control(control, WC_LISTVIEWW));
  if (list == nullptr) return;
  const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  std::wstring text = texts.empty() ? std::wstring() : ToWide(texts.front());
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = std::clamp(row, 0, rows);
  item.pszText = text.data();
  // The first text makes the row, the others fill its further columns. The answered index is used
  // from here on, since a sorting list may put the row elsewhere than asked.
  const int index = static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (index < 0) return;
  const std::size_t columns = static_cast<std::size_t>(ListColumnCount(list));
  // Column 0 is the item itself. Texts beyond the last column are dropped, and columns without a
  // text stay empty.
  for (std::size_t column = 1; column < columns && column < texts.size(); ++column) {
    text = ToWide(texts[column]);
    item.iSubItem = static_cast<int>(column);
    // Set anew each time, because assigning to `text` may move its buffer.
    item.pszText = text.data();
    ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
}

void Win32DialogView::SetListStyle(int control, bool fullRowSelect, bool gridLines) {
  HWND list = AsWindow(Control(control, WC_LISTVIEWW));
  if (list == nullptr) return;
  // The message's mask names just these two styles, so false switches one off and other extended
  // styles are kept.
  const LPARAM style = (fullRowSelect ? LVS_EX_FULLROWSELECT : 0) | (gridLines ? LVS_EX_GRIDLINES : 0);
  ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, style);
}

std::vector<int> Win32DialogView::SelectedListRows(int control) const {
  std::vector<int> rows;
  HWND list = AsWindow(Control(control, WC_LISTVIEWW));
  if (list == nullptr) return rows;
  // The search starts after the given row, so -1 includes row 0. With rows 2 and 5 selected it
  // goes -1, 2, 5 and ends on -1, which leaves the rows in ascending order.
  int row = -1;
  while ((row = static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) >=
         0) {
    rows.push_back(row);
  }
  return rows;
}

std::string Win32DialogView::ListCellText(int control, int row, int column) const {
  HWND list = AsWindow(Control(control, WC_LISTVIEWW));
  if (list == nullptr || row < 0 || column < 0) return {};
  // The list answers how much it copied, not how long the text is: a
  // buffer that came back full is tried again twice as large.
  for (int length = 256; length <= (1 << 20); length *= 2) {
    std::wstring buffer(static_cast<std::size_t>(length), L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = length;
    const int copied = static_cast<int>(
        ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
    // A full buffer holds `length` - 1 characters and the terminator. A text of 300 first comes
    // back as 255 of 256 and is read again with 512; one of exactly 255 also takes the second
    // round, since it cannot be told from a cut one.
    if (copied < length - 1) {
      buffer.resize(static_cast<std::size_t>(std::max(copied, 0)));
      return FromWide(buffer);
    }
  }
  // A text too long even for the largest buffer gives an empty answer, not a cut one.
  return {};
}

void Win32DialogView::SetWaitCursor(bool busy) {
  // A second call with true would save the wait cursor as the one to restore.
  if (busy == waitCursor_) return;
  waitCursor_ = busy;
  if (busy) {
    // The check that follows blocks the loop: the cursor changes now, and
    // the dialog keeps it while it is over the window.
    restoredCursor_ = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  } else {
    ::SetCursor(restoredCursor_ != nullptr ? static_cast<HCURSOR>(restoredCursor_) : ::LoadCursorW(nullptr, IDC_ARROW));
    restoredCursor_ = nullptr;
  }
}

}  // namespace platform
