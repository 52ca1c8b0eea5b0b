#include "platform/win32/Win32SystemServices.h"

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

class HandleAppendFile : public AppendOnlyFile {
 public:
  explicit HandleAppendFile(HANDLE file) : file_(file) {}
  ~HandleAppendFile() override { ::CloseHandle(file_); }
  HandleAppendFile(const HandleAppendFile&) = delete;
  HandleAppendFile& operator=(const HandleAppendFile&) = delete;

  bool Append(std::string_view bytes) override {
    // Opened for appending only, every write lands at the current end, even
    // while other processes append to the same file.
    while (!bytes.empty()) {
      const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
      DWORD written = 0;
      if (!::WriteFile(file_, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
      bytes.remove_prefix(written);
    }
    return true;
  }

 private:
  HANDLE file_;
};

// A wide-character query that says how long its answer is: called again with
// room for it until it fits. Empty when the call fails.
template <typename Call>
std::wstring GrowingQuery(Call&& call, DWORD initial) {
  std::wstring buffer(initial, L'\0');
  for (int attempt = 0; attempt < 8; ++attempt) {
    const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(std::max<std::size_t>(length + 1, buffer.size() * 2));
  }
  return {};
}

}  // namespace

Win32SystemServices::~Win32SystemServices() {
  if (networking_) ::WSACleanup();
}

std::string Win32SystemServices::ExecutablePath() {
  // GetModuleFileNameW fills the whole buffer (and says so) when the path is
  // longer: grow until it fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return FromWide(std::wstring_view(buffer.data(), length));
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> Win32SystemServices::TemporaryDirectory() {
  const std::wstring dir =
      GrowingQuery([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); }, MAX_PATH + 1);
  if (dir.empty()) return std::nullopt;
  const DWORD attributes = ::GetFileAttributesW(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::nullopt;
  std::string text = FromWide(dir);
  if (text.back() != '\\') text += '\\';
  return text;
}

DateTime Win32SystemServices::UtcNow() {
  SYSTEMTIME now {};
  ::GetSystemTime(&now);
  return DateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::string Win32SystemServices::LocalDateTimeText() {
  SYSTEMTIME now {};
  ::GetLocalTime(&now);
  wchar_t date[128] = {};
  wchar_t time[128] = {};
  if (::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 128) == 0) date[0] = L'\0';
  if (::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, 128) == 0) time[0] = L'\0';
  return FromWide(date) + " " + FromWide(time);
}

void Win32SystemServices::DebugOutput(std::string_view line) { ::OutputDebugStringW(ToWide(line).c_str()); }

int Win32SystemServices::LastError() { return static_cast<int>(::GetLastError()); }

std::string Win32SystemServices::ErrorText(int code) { return SystemErrorText(static_cast<unsigned long>(code)); }

std::optional<std::string> Win32SystemServices::Environment(std::string_view name) {
  const std::wstring wideName = ToWide(name);
  ::SetLastError(ERROR_SUCCESS);
  wchar_t probe[1];
  const DWORD needed = ::GetEnvironmentVariableW(wideName.c_str(), probe, 1);
  if (needed == 0) {
    // An empty value is there all the same; a missing one says so.
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  const std::wstring value = GrowingQuery(
      [&wideName](wchar_t* buffer, DWORD size) { return ::GetEnvironmentVariableW(wideName.c_str(), buffer, size); },
      needed);
  return FromWide(value);
}

OsVersionInfo Win32SystemServices::VersionInfo() {
  // The version query of the system's own library answers truthfully,
  // whatever the program's manifest declares.
  using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info {};
  info.dwOSVersionInfoSize = sizeof info;
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const auto call = ntdll == nullptr ? nullptr
                                     : reinterpret_cast<RtlGetVersionCall>(
                                           reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
  if (call == nullptr || call(&info) != 0) return OsVersionInfo{false, OsVersionInfo::Family::Other, 0, 0};
  const OsVersionInfo::Family family =
      info.dwPlatformId == VER_PLATFORM_WIN32_NT ? OsVersionInfo::Family::NT : OsVersionInfo::Family::Other;
  return OsVersionInfo{true, family, info.dwMajorVersion, info.dwMinorVersion};
}

bool Win32SystemServices::StartNetworking() {
  if (networking_) return true;
  WSADATA data {};
  networking_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  return networking_;
}

std::unique_ptr<AppendOnlyFile> Win32SystemServices::OpenLogFile(const std::string& path) {
  // The temporary folder may be shared: never follow a link planted at the
  // log's name, and only write to a plain file.
  HANDLE file = ::CreateFileW(ToWide(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info {};
  if (!::GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0 ||
      info.nNumberOfLinks > 1) {
    ::CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<HandleAppendFile>(file);
}

}  // namespace platform
