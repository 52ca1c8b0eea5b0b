/*
 * Answers both language queries straight from Windows, asking anew on each call and caching
 * nothing.
 */
#include "platform/win32/Win32UiLanguages.h"

#include <windows.h>

namespace platform {

uint16_t Win32UiLanguages::UserDefaultUiLanguage() { return ::GetUserDefaultUILanguage(); }

uint16_t Win32UiLanguages::SystemDefaultLanguage() { return ::GetSystemDefaultLangID(); }

}  // namespace platform
