// Input files on Windows. Opening never waits there, but a name may stand for
// a pipe, the console or another device ("\\.\pipe\x", "CON", "COM1"), whose
// reads would wait for data: only a file on a disk is kept open.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/system/InputFile.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

int64_t Hundreds(const FILETIME& time) {
  return static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) * 100;
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    errorCode_ = static_cast<int>(error);
    errorText_ = SystemErrorText(error);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      kind_ = InputFileKind::Folder;
    } else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      kind_ = InputFileKind::Missing;
    } else {
      kind_ = InputFileKind::Unopenable;
    }
    return;
  }
  handle_ = file;
  BY_HANDLE_FILE_INFORMATION info {};
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    kind_ = InputFileKind::NotRegular;
    Close();
    return;
  }
  if (!::GetFileInformationByHandle(file, &info)) {
    errorCode_ = static_cast<int>(::GetLastError());
    errorText_ = SystemErrorText(static_cast<DWORD>(errorCode_));
    kind_ = InputFileKind::Unopenable;
    Close();
    return;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    kind_ = InputFileKind::Folder;
    Close();
    return;
  }
  kind_ = InputFileKind::Regular;
  stamp_ = FileStamp{(uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow, Hundreds(info.ftLastWriteTime),
                     Hundreds(info.ftLastWriteTime)};
}

InputFile::~InputFile() { Close(); }

InputFile::InputFile(InputFile&& other) noexcept
    : kind_(std::exchange(other.kind_, InputFileKind::Unopenable)),
      errorCode_(other.errorCode_),
      errorText_(std::move(other.errorText_)),
      stamp_(other.stamp_),
      handle_(std::exchange(other.handle_, nullptr)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    kind_ = std::exchange(other.kind_, InputFileKind::Unopenable);
    errorCode_ = other.errorCode_;
    errorText_ = std::move(other.errorText_);
    stamp_ = other.stamp_;
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void InputFile::Close() noexcept {
  if (handle_ != nullptr) ::CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

std::optional<FileStamp> InputFile::CurrentStamp() const {
  BY_HANDLE_FILE_INFORMATION info {};
  if (handle_ == nullptr || !::GetFileInformationByHandle(static_cast<HANDLE>(handle_), &info)) return std::nullopt;
  return FileStamp{(uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow, Hundreds(info.ftLastWriteTime),
                   Hundreds(info.ftLastWriteTime)};
}

std::optional<std::size_t> InputFile::Read(void* into, std::size_t bytes) {
  if (handle_ == nullptr) return std::nullopt;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes, 1u << 30));
  DWORD read = 0;
  if (!::ReadFile(static_cast<HANDLE>(handle_), into, wanted, &read, nullptr)) {
    errorCode_ = static_cast<int>(::GetLastError());
    errorText_ = SystemErrorText(static_cast<DWORD>(errorCode_));
    return std::nullopt;
  }
  return read;
}

}  // namespace platform
