#include "platform/win32/Win32NamedMutexes.h"

#include <string>

#include "platform/win32/WideText.h"

namespace platform {

Win32NamedMutexes::~Win32NamedMutexes() {
  for (HANDLE handle : held_) ::CloseHandle(handle);
}

MutexCreateResult Win32NamedMutexes::Create(std::string_view name) {
  if (name.empty()) {
    failure_ = "the name is empty";
    return MutexCreateResult::Failed;
  }
  HANDLE handle = ::CreateMutexW(nullptr, FALSE, ToWide(name).c_str());
  const DWORD error = ::GetLastError();
  if (handle == nullptr) {
    // Another user's object of that name, made with a security descriptor
    // that does not let us in: the name is taken all the same.
    if (error == ERROR_ACCESS_DENIED) return MutexCreateResult::AlreadyExists;
    failure_ = SystemErrorText(error) + " (error " + std::to_string(error) + ")";
    return MutexCreateResult::Failed;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    // Holding the handle would keep the name alive after its owner ends.
    ::CloseHandle(handle);
    return MutexCreateResult::AlreadyExists;
  }
  held_.push_back(handle);
  return MutexCreateResult::Created;
}

MutexOpenResult Win32NamedMutexes::Open(std::string_view name) {
  if (name.empty()) {
    failure_ = "the name is empty";
    return MutexOpenResult::Failed;
  }
  HANDLE handle = ::OpenMutexW(SYNCHRONIZE, FALSE, ToWide(name).c_str());
  if (handle != nullptr) {
    ::CloseHandle(handle);
    return MutexOpenResult::Exists;
  }
  const DWORD error = ::GetLastError();
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return MutexOpenResult::NotFound;
    case ERROR_ACCESS_DENIED: return MutexOpenResult::Exists;
    default:
      failure_ = SystemErrorText(error) + " (error " + std::to_string(error) + ")";
      return MutexOpenResult::Failed;
  }
}

}  // namespace platform
