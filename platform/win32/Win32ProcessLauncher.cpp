/*
 * Starts a program in three steps: the name is resolved to an existing file, the arguments are
 * joined into one quoted command line, and CreateProcessW receives both along with copies of the
 * standard handles. Because the resolved file is passed separately, the system does no search of
 * its own. Two helper objects own the handle copies and the attribute list naming them; both must
 * live until CreateProcessW has returned.
 */
#include "platform/win32/Win32ProcessLauncher.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "C:\..." or "\\server\...": what PATH may name without meaning the
// current folder or a folder relative to it.
bool IsAbsoluteFolder(const std::string& folder) {
  // "C:\bin" passes. "C:bin" depends on that drive's current folder and "\bin" on the current
  // drive, so both fail, as does an empty entry.
  if (folder.size() >= 3 && folder[1] == ':' && IsSeparator(folder[2])) return true;
  return folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1]);
}

// True for anything that exists and is not a folder; whether the system can run it shows only when
// it is started.
bool IsProgramFile(const std::string& file) {
  const DWORD attributes = ::GetFileAttributesW(ToWide(file).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::vector<std::string> PathFolders() {
  std::vector<std::string> folders;
  const DWORD length = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (length == 0) return folders;
  std::wstring value(length, L'\0');
  const DWORD written = ::GetEnvironmentVariableW(L"PATH", value.data(), length);
  // The first call counts the closing NUL, the second leaves it out on success. A result of at
  // least the buffer's length means PATH grew in between; the search then goes on without it.
  if (written == 0 || written >= length) return folders;
  value.resize(written);
  const std::string path = FromWide(value);
  std::size_t start = 0;
  // For "C:\bin;;tools" the pieces start at 0, 7 and 8, and only the first is kept. The last piece
  // sets start to size + 1, which ends the loop.
  while (start <= path.size()) {
    std::size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    if (IsAbsoluteFolder(folder)) folders.push_back(std::move(folder));
    start = end + 1;
  }
  return folders;
}

// One argument as the C runtime splits command lines: backslashes are
// literal unless they come before a double quote, where they are doubled,
// and the quote itself is escaped.
void AppendQuoted(const std::string& argument, std::wstring& line) {
  const std::wstring wide = ToWide(argument);
  // An empty argument needs its quotes, or it would vanish from the command line. Without blanks
  // or quotes, backslashes are literal and the text can go in as it is.
  if (!wide.empty() && wide.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += wide;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : wide) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Doubled for the backslashes themselves, plus one for the quote: a\"b holds one backslash
      // before its quote and gets three.
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  // Before the closing quote, every backslash is doubled.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The caller's standard handles, as inheritable copies closed with the object.
class InheritedStandardHandles {
 public:
  // Copies are made because the program's own handles need not be inheritable. A missing or failed
  // handle leaves null in its slot, so the indexes keep meaning input, output and error.
  InheritedStandardHandles() {
    const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int i = 0; i < 3; ++i) {
      HANDLE own = ::GetStdHandle(which[i]);
      if (own == nullptr || own == INVALID_HANDLE_VALUE) continue;
      if (::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copies_[i], 0, TRUE,
                            DUPLICATE_SAME_ACCESS)) {
        list_.push_back(copies_[i]);
      } else {
        copies_[i] = nullptr;
      }
    }
  }
  ~InheritedStandardHandles() {
    for (HANDLE copy : list_) ::CloseHandle(copy);
  }
  InheritedStandardHandles(const InheritedStandardHandles&) = delete;
  InheritedStandardHandles& operator=(const InheritedStandardHandles&) = delete;

  HANDLE Get(int index) const { return copies_[index]; }
  // The attribute list keeps a pointer to this vector's elements, so the vector must not change
  // while that list is in use.
  std::vector<HANDLE>& List() { return list_; }

 private:
  HANDLE copies_[3] = {nullptr, nullptr, nullptr};
  std::vector<HANDLE> list_;
};

// The attribute list that limits what a child inherits to the given handles.
class HandleListAttribute {
 public:
  explicit HandleListAttribute(std::vector<HANDLE>& handles) {
    if (handles.empty()) return;
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    // The call above is expected to fail; it only reports the size needed. The list then lives
    // inside this storage, which must not be resized afterwards.
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    // Kept apart from list_, because a list that was initialised but could not be filled still has
    // to be deleted.
    initialised_ = true;
    if (::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                    handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
      list_ = list;
    }
  }
  ~HandleListAttribute() {
    if (initialised_) ::DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()));
  }
  HandleListAttribute(const HandleListAttribute&) = delete;
  HandleListAttribute& operator=(const HandleListAttribute&) = delete;

  // Null when there is nothing to inherit or the list could not be made.
  LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return list_; }

 private:
  std::vector<unsigned char> storage_;
  bool initialised_ = false;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

std::string Win32ProcessLauncher::FindProgram(const std::string& name, const std::string& programFolder) {
  if (name.empty()) return {};
  const bool hasFolder = name.find_first_of("\\/") != std::string::npos;
  const std::size_t base = hasFolder ? name.find_last_of("\\/") + 1 : 0;
  std::vector<std::string> names = {name};
  // Only a dot after the last separator counts: "v1.2\tool" also tries "v1.2\tool.exe". The name
  // as given comes first in each folder, and both forms are tried before the next folder.
  if (name.find('.', base) == std::string::npos) names.push_back(name + ".exe");
  if (hasFolder) {
    for (const std::string& file : names) {
      if (IsProgramFile(file)) return file;
    }
    return {};
  }
  std::vector<std::string> folders;
  if (!programFolder.empty()) folders.push_back(programFolder);
  for (std::string& folder : PathFolders()) folders.push_back(std::move(folder));
  for (const std::string& folder : folders) {
    const std::string prefix = IsSeparator(folder.back()) ? folder : folder + "\\";
    for (const std::string& file : names) {
      if (IsProgramFile(prefix + file)) return prefix + file;
    }
  }
  return {};
}

std::wstring Win32ProcessLauncher::CommandLine(const std::vector<std::string>& arguments) {
  std::wstring line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += L' ';
    if (i == 0) {
      // The program's name ends at the next quote or blank, backslashes and
      // all: a path never holds a double quote, so quotes around it suffice.
      line += L'"' + ToWide(arguments[0]) + L'"';
    } else {
      AppendQuoted(arguments[i], line);
    }
  }
  return line;
}

int Win32ProcessLauncher::Start(const std::vector<std::string>& arguments, const std::string& programFolder) {
  // CommandLine puts the program's name between quotes without escaping, so a quote inside it
  // would end the name early.
  if (arguments.empty() || arguments[0].find('"') != std::string::npos) return ERROR_FILE_NOT_FOUND;
  const std::string program = FindProgram(arguments[0], programFolder);
  if (program.empty()) return ERROR_FILE_NOT_FOUND;
  // Not const: CreateProcessW may write into this buffer.
  std::wstring commandLine = CommandLine(arguments);

  InheritedStandardHandles standard;
  // Declared after the handles it points to, so it is destroyed before they are closed.
  HandleListAttribute inherited(standard.List());
  STARTUPINFOEXW startup {};
  startup.StartupInfo.cb = sizeof startup;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  BOOL inherit = FALSE;
  // Without a usable list nothing is inherited at all; inheriting without one would pass on every
  // inheritable handle of this process.
  if (inherited.Get() != nullptr) {
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = standard.Get(0);
    startup.StartupInfo.hStdOutput = standard.Get(1);
    startup.StartupInfo.hStdError = standard.Get(2);
    startup.lpAttributeList = inherited.Get();
    flags |= EXTENDED_STARTUPINFO_PRESENT;
    inherit = TRUE;
  }
  PROCESS_INFORMATION process {};
  if (!::CreateProcessW(ToWide(program).c_str(), commandLine.data(), nullptr, nullptr, inherit, flags, nullptr,
                        nullptr, &startup.StartupInfo, &process)) {
    return static_cast<int>(::GetLastError());
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // Closing the handles does not end the child. Zero says that it was created, not how it fared.
  return 0;
}

}  // namespace platform
