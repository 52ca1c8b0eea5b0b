// A printer's answer on the network channel, byte for byte as the embedded
// web server sends it (status line, header blocks, 1xx blocks, chunked or
// counted bodies, trailers, an answer cut off anywhere): a loopback server in
// this process writes it and closes its side, and the real HTTP client reads
// it for a GET or after a PUT, through the channel's handling of headers and
// body into the document the program keeps.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/CDownloaderApp.h"
#include "device/CDeviceInfo.h"
#include "device/HttpStatusLine.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/system/UniqueFd.h"
#include "tests/support/platform/FakePlatform.h"

namespace {

constexpr int kWaitMs = 2000;  // far longer than a loopback exchange takes

bool WaitFor(int fd, short events) {
  pollfd entry{fd, events, 0};
  return ::poll(&entry, 1, kWaitMs) == 1;
}

// The request's header block and as much body as its length says, so that
// closing the connection afterwards does not reset it under the client.
void ReadRequest(int fd) {
  std::string request;
  std::size_t wanted = std::string::npos;
  char buffer[4096];
  while (request.size() < wanted && WaitFor(fd, POLLIN)) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
    const std::size_t end = request.find("\r\n\r\n");
    if (wanted == std::string::npos && end != std::string::npos) {
      const std::size_t length = request.find("Content-Length: ");
      wanted = end + 4 + (length < end ? std::strtoul(request.c_str() + length + 16, nullptr, 10) : 0);
    }
  }
}

// Serves one connection: reads the request, writes the answer and closes.
// The whole request was read, so the close ends the answer cleanly.
void Serve(int connection, std::string_view answer) {
  ReadRequest(connection);
  while (!answer.empty()) {
    const ssize_t sent = ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    if (sent <= 0) break;
    answer.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// The printer: a listening socket on an ephemeral loopback port and a thread
// that answers every connection with the answer of the moment, for the whole
// run (a thread per input would cost more than the exchange).
class LoopbackPrinter {
 public:
  LoopbackPrinter() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_.Get(), 4) != 0 ||
        ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::abort();
    }
    port_ = ntohs(address.sin_port);
    std::thread([this] { AnswerForEver(); }).detach();
  }
  unsigned Port() const { return port_; }
  void SetAnswer(std::string_view answer) {
    const std::lock_guard lock(mutex_);
    answer_.assign(answer);
  }

 private:
  void AnswerForEver() {
    for (;;) {
      const platform::UniqueFd connection(::accept(listener_.Get(), nullptr, nullptr));
      if (!connection) continue;
      std::string answer;
      {
        const std::lock_guard lock(mutex_);
        answer = answer_;
      }
      Serve(connection.Get(), answer);
    }
  }

  platform::UniqueFd listener_{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  unsigned port_ = 0;
  std::mutex mutex_;
  std::string answer_;
};

// The real client, sent to the loopback server whatever printer is named.
class LoopbackHttpClient : public platform::HttpClient {
 public:
  explicit LoopbackHttpClient(unsigned port) : port_(port) {}
  std::unique_ptr<platform::HttpConnection> Connect(const std::string& userAgent, const std::string&, unsigned,
                                                    platform::ConnectFailure& failure) override {
    return client_.Connect(userAgent, "127.0.0.1", port_, failure);
  }

 private:
  platform::CurlHttpClient client_;
  unsigned port_;
};

// The program, started once on the doubles with the loopback client; its log
// is emptied after each input so that the run's memory stays flat.
struct Program {
  FakePlatform fake;
  LoopbackHttpClient http;
  std::optional<CDownloaderApp> app;  // made once the client is in place
  explicit Program(unsigned port) : http(port) {
    fake.services.http = &http;
    app.emplace(fake.services, std::vector<std::string>{"downloader"});
    app->InitInstance();
  }
  void ForgetLog() {
    fake.system.files->clear();
    fake.system.debugLines.clear();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Made once and never destroyed: the printer's thread runs to the end.
  static LoopbackPrinter& printer = *new LoopbackPrinter;
  static Program program(printer.Port());
  if (size == 0) return 0;
  const bool put = (data[0] & 1) != 0;
  printer.SetAnswer({reinterpret_cast<const char*>(data) + 1, size - 1});
  {
    CDeviceInfo device(*program.app);
    std::string document = put ? "<settings/>" : "";
    const bool done = put ? device.Set_Device_Info(IO_NETWORK, "printer", "/DevMgmt/ProductConfigDyn.xml", document)
                          : device.Get_Device_Info(IO_NETWORK, "printer", "/DevMgmt/ProductConfigDyn.xml", document);
    // A settings write counts only when the printer took it: an answer whose
    // first status line is final and not 2xx is never a success.
    const std::string statusLine = StatusLineOf({reinterpret_cast<const char*>(data) + 1, size - 1});
    const bool interim = statusLine.starts_with("HTTP/1.1 1") || statusLine.starts_with("HTTP/1.0 1");
    if (done && put && !interim && !IsSuccessStatus(statusLine)) std::abort();
  }
  program.ForgetLog();
  return 0;
}
