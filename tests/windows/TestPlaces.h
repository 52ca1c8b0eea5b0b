#pragma once
// Where the Windows tests find their helpers and how they keep their names
// apart from other runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/WideText.h"

namespace windows_test {

// The folder of the running test program, with its trailing backslash.
inline std::string ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::string text = platform::FromWide(std::wstring_view(path, length));
  return text.substr(0, text.find_last_of('\\') + 1);
}

// A name that no other test or test run uses: the stem, the process and the
// running test.
inline std::string UniqueName(const std::string& stem) {
  return stem + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

}  // namespace windows_test
