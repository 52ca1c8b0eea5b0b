// The words of the log lines for names that are no readable file, and the
// stream buffer over an input file: the same on every system.
#include "platform/system/InputFile.h"

namespace platform {

std::string DescribeInputFile(const InputFile& file) {
  switch (file.Kind()) {
    case InputFileKind::Regular: return {};
    case InputFileKind::Missing: return "does not exist";
    case InputFileKind::Folder: return "is a folder, not a file";
    case InputFileKind::NotRegular: return "is not a regular file (a FIFO, a device or a socket)";
    case InputFileKind::Unopenable: break;
  }
  return "cannot be opened (" + file.ErrorText() + ")";
}

InputFileBuffer::int_type InputFileBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::optional<std::size_t> got = file_.Read(buffer_, sizeof buffer_);
  if (!got || *got == 0) return traits_type::eof();
  setg(buffer_, buffer_, buffer_ + *got);
  return traits_type::to_int_type(*gptr());
}

}  // namespace platform
