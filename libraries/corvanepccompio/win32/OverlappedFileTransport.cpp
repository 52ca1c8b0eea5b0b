#include "libraries/corvanepccompio/win32/OverlappedFileTransport.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::usb {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

UniqueHandle MakeEvent() { return UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

// True when the event is set by the deadline (also when it is already set
// and the deadline has passed).
bool WaitForEvent(HANDLE event, Deadline deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    const DWORD wait = static_cast<DWORD>(std::clamp<long long>(left, 0, 60000));
    const DWORD result = ::WaitForSingleObject(event, wait);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_TIMEOUT || left <= 0) return false;
  }
}

class OverlappedFileTransport final : public BulkTransport {
 public:
  static constexpr std::size_t kPacketBytes = 2048;

  OverlappedFileTransport(UniqueHandle file, UniqueHandle writeEvent, UniqueHandle readEvent)
      : file_(std::move(file)), writeEvent_(std::move(writeEvent)), readEvent_(std::move(readEvent)) {}

  ~OverlappedFileTransport() override {
    // The read in flight writes into packet_: it must end before that goes.
    if (reading_) {
      ::CancelIoEx(file_.get(), &read_);
      DWORD ignored = 0;
      ::GetOverlappedResult(file_.get(), &read_, &ignored, TRUE);
    }
  }
  OverlappedFileTransport(const OverlappedFileTransport&) = delete;
  OverlappedFileTransport& operator=(const OverlappedFileTransport&) = delete;

  std::size_t WriteSome(const unsigned char* data, std::size_t size, Deadline deadline) override {
    OVERLAPPED write{};
    write.hEvent = writeEvent_.get();
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::WriteFile(file_.get(), data, chunk, nullptr, &write) && ::GetLastError() != ERROR_IO_PENDING) return 0;
    if (!WaitForEvent(write.hEvent, deadline)) ::CancelIoEx(file_.get(), &write);
    // The write has ended, done or cancelled; what it wrote counts either way.
    DWORD written = 0;
    ::GetOverlappedResult(file_.get(), &write, &written, TRUE);
    return written;
  }

  std::size_t ReadWaiting(unsigned char* buffer, std::size_t size) override {
    if (begin_ == end_ && !CollectRead()) return 0;
    const std::size_t copied = std::min(size, end_ - begin_);
    std::memcpy(buffer, packet_.data() + begin_, copied);
    begin_ += copied;
    return copied;
  }

 private:
  // Starts a read when none is in flight and takes its bytes when it has
  // ended; false while it is in flight or when it failed.
  bool CollectRead() {
    if (!reading_) {
      read_ = OVERLAPPED{};
      read_.hEvent = readEvent_.get();
      if (!::ReadFile(file_.get(), packet_.data(), static_cast<DWORD>(packet_.size()), nullptr, &read_) &&
          ::GetLastError() != ERROR_IO_PENDING) {
        return false;
      }
      reading_ = true;
    }
    DWORD received = 0;
    if (!::GetOverlappedResult(file_.get(), &read_, &received, FALSE)) {
      if (::GetLastError() == ERROR_IO_INCOMPLETE) return false;
      reading_ = false;
      return false;
    }
    reading_ = false;
    begin_ = 0;
    end_ = std::min<std::size_t>(received, packet_.size());
    return end_ != 0;
  }

  UniqueHandle file_;
  UniqueHandle writeEvent_;
  UniqueHandle readEvent_;
  OVERLAPPED read_{};
  bool reading_ = false;
  std::array<unsigned char, kPacketBytes> packet_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace

std::unique_ptr<BulkTransport> MakeOverlappedFileTransport(HANDLE file) {
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return nullptr;
  UniqueHandle owned(file);
  UniqueHandle writeEvent = MakeEvent();
  UniqueHandle readEvent = MakeEvent();
  if (!writeEvent || !readEvent) return nullptr;
  return std::make_unique<OverlappedFileTransport>(std::move(owned), std::move(writeEvent), std::move(readEvent));
}

}  // namespace platform::usb
