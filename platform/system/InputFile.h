#pragma once
// A file the program reads: a firmware, localization or print file, a
// manifest, the registry store, a printer document kept in a file. It is
// opened without ever waiting: a FIFO (or a device) at that name would
// otherwise hold the program until some writer came along. Only a regular
// file is kept open for reading; for anything else Kind says what stands at
// the name, and nothing can be read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <streambuf>
#include <string>

namespace platform {

enum class InputFileKind {
  Regular,     // open for reading
  Missing,     // nothing of that name
  Folder,      // a folder
  NotRegular,  // a FIFO, a device or a socket
  Unopenable,  // there, but it cannot be opened (permissions, ...)
};

// What tells an open file's contents apart over time: a file that is
// written to gets a new size or new modification times.
struct FileStamp {
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

class InputFile {
 public:
  // Opens the file for reading without denying others reading or writing it.
  explicit InputFile(const std::filesystem::path& path);
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  InputFileKind Kind() const { return kind_; }
  bool IsRegular() const { return kind_ == InputFileKind::Regular; }
  // The system's code and text of the reason the file could not be opened
  // or read (errno, or the Windows error code).
  int ErrorCode() const { return errorCode_; }
  const std::string& ErrorText() const { return errorText_; }
  // Size and times as they were when the file was opened.
  const FileStamp& Stamp() const { return stamp_; }
  uint64_t Size() const { return stamp_.size; }
  // Size and times now; empty when they cannot be read.
  std::optional<FileStamp> CurrentStamp() const;
  // Reads up to `bytes` bytes at the current position: how many were read,
  // 0 at the end of the file, empty on a read error (see ErrorText).
  std::optional<std::size_t> Read(void* into, std::size_t bytes);

 private:
  void Close() noexcept;

  InputFileKind kind_ = InputFileKind::Unopenable;
  int errorCode_ = 0;
  std::string errorText_;
  FileStamp stamp_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// What a log line says of a name that is not a regular file that could be
// opened: "is a folder, not a file", "is not a regular file (a FIFO, a device
// or a socket)", "does not exist", "cannot be opened (<reason>)". Empty for an
// open regular file.
std::string DescribeInputFile(const InputFile& file);

// The file's bytes for the standard streams, read as they are asked for.
class InputFileBuffer : public std::streambuf {
 public:
  explicit InputFileBuffer(InputFile& file) : file_(file) {}

 protected:
  int_type underflow() override;

 private:
  InputFile& file_;
  char buffer_[65536];
};

}  // namespace platform
