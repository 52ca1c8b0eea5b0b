#pragma once
// Owning handles for the libcups objects the spooler layer and its test
// support hold, and the few calls every user of them needs.
#include <cups/cups.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace platform::cups {

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using HttpConnection = std::unique_ptr<http_t, HttpCloser>;

struct DestInfoFreer {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using DestInfo = std::unique_ptr<cups_dinfo_t, DestInfoFreer>;

// An array that libcups hands out with its count and frees with both.
template <typename T, void (*Free)(int, T*)>
class CountedArray {
 public:
  CountedArray() = default;
  CountedArray(int count, T* items) : count_(items && count > 0 ? count : 0), items_(items) {}
  CountedArray(const CountedArray&) = delete;
  CountedArray& operator=(const CountedArray&) = delete;
  CountedArray(CountedArray&& other) noexcept : count_(other.count_), items_(other.items_) {
    other.count_ = 0;
    other.items_ = nullptr;
  }
  CountedArray& operator=(CountedArray&& other) noexcept {
    if (this != &other) {
      Release();
      count_ = other.count_;
      items_ = other.items_;
      other.count_ = 0;
      other.items_ = nullptr;
    }
    return *this;
  }
  ~CountedArray() { Release(); }

  int size() const { return count_; }
  T* begin() const { return items_; }
  T* end() const { return items_ + count_; }

 private:
  void Release() {
    if (items_) Free(count_, items_);
  }
  int count_ = 0;
  T* items_ = nullptr;
};

using DestList = CountedArray<cups_dest_t, cupsFreeDests>;
using JobList = CountedArray<cups_job_t, cupsFreeJobs>;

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

// The value of one of the destination's attributes, empty without it.
std::string Attribute(const cups_dest_t& dest, const char* name);

// The bits of the destination's "printer-type" that say what kind of printer
// it is; false when they are missing or unreadable.
bool IsRemote(const cups_dest_t& dest);  // known from another host's scheduler
bool IsClass(const cups_dest_t& dest);   // a class of printers

// libcups names the language of every request after the locale, modifier
// and all ("de_DE@euro"), and the scheduler refuses a request in such a
// language as bad. The locale name reduced to what the scheduler accepts:
// its language and territory ("de_DE"), or "C" (English) when it has no
// usable language.
std::string SchedulerLanguage(std::string_view locale);
// The language for requests from the user's locale (as libcups reads it:
// the messages locale, else LC_ALL, LC_MESSAGES, LANG), in IPP's terms
// ("de-de", "en").
std::string RequestLanguage();

struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// A request of `operation` in the language above. Every request of this
// layer is made here, never by libcups' own calls, which name the locale
// as it is.
Ipp NewRequest(ipp_op_t operation);

// Connects to a scheduler: a Unix socket path or a host name. Blocking, with a
// 30-second limit for the connection itself, and the reply limit below for
// every answer and every write on it. Null on failure, with `failure` filled
// in.
HttpConnection ConnectToScheduler(const std::string& server, Failure& failure);

// How long a request on a connection waits for the scheduler before it
// fails (30 s unless changed): a scheduler that hangs must not hold the
// program. For tests, which cannot wait that long.
void SetReplyTimeout(std::chrono::milliseconds limit);

// The destinations the scheduler behind `http` knows. False when it cannot be
// asked; a scheduler without printers gives an empty list.
bool FetchDestinations(http_t* http, DestList& dests, Failure& failure);

}  // namespace platform::cups
