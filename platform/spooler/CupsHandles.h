#pragma once
// Owning handles for the libcups objects the spooler layer and its test
// support hold, and the few calls every user of them needs.
#include <cups/cups.h>

#include <memory>
#include <string>

namespace platform::cups {

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using HttpConnection = std::unique_ptr<http_t, HttpCloser>;

struct DestInfoFreer {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using DestInfo = std::unique_ptr<cups_dinfo_t, DestInfoFreer>;

// An array of destinations with its count, as libcups hands them out.
class DestList {
 public:
  DestList() = default;
  DestList(int count, cups_dest_t* dests) : count_(dests ? count : 0), dests_(dests) {}
  DestList(const DestList&) = delete;
  DestList& operator=(const DestList&) = delete;
  DestList(DestList&& other) noexcept : count_(other.count_), dests_(other.dests_) {
    other.count_ = 0;
    other.dests_ = nullptr;
  }
  DestList& operator=(DestList&& other) noexcept {
    if (this != &other) {
      Free();
      count_ = other.count_;
      dests_ = other.dests_;
      other.count_ = 0;
      other.dests_ = nullptr;
    }
    return *this;
  }
  ~DestList() { Free(); }

  int size() const { return count_; }
  cups_dest_t* begin() const { return dests_; }
  cups_dest_t* end() const { return dests_ + count_; }

 private:
  void Free() {
    if (dests_) cupsFreeDests(count_, dests_);
  }
  int count_ = 0;
  cups_dest_t* dests_ = nullptr;
};

// The status and message of a failed libcups call, or of a failure found by
// the layer itself, in the same terms.
struct Failure {
  int code = IPP_STATUS_OK;
  std::string text;
};

// What libcups recorded for the calling thread's last request.
inline Failure LastFailure() {
  const char* text = cupsLastErrorString();
  return Failure{static_cast<int>(cupsLastError()), text ? text : ""};
}

// True for the IPP statuses that mean success.
inline bool Succeeded(ipp_status_t status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

// A printer of the scheduler rather than an instance of one (a saved set of
// options under the printer's name).
inline bool IsPrinter(const cups_dest_t& dest) { return dest.instance == nullptr; }

// Connects to a scheduler: a Unix socket path or a host name. Blocking, with a
// 30-second limit for the connection itself. Null on failure, with `failure`
// filled in.
HttpConnection ConnectToScheduler(const std::string& server, Failure& failure);

// The destinations the scheduler behind `http` knows. False when it cannot be
// asked; a scheduler without printers gives an empty list.
bool FetchDestinations(http_t* http, DestList& dests, Failure& failure);

}  // namespace platform::cups
