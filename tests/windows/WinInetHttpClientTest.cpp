// The WinINet client against the printer simulator of the Linux build on
// loopback, which the fixture windows_printers starts: a ready printer, one
// that never answers, one that cuts its documents, one that drips them, one
// whose status changes, and an address where nothing listens.
#include "platform/win32/WinInetHttpClient.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, which must come first.
#include <windows.h>
#include <wininet.h>

#include <memory>
#include <string>
#include <thread>

namespace platform {
namespace {

constexpr unsigned kWebPort = 8080;

// connection is null when the client refused the server; failure then holds the step and the error
// code.
struct Connected {
  std::unique_ptr<HttpConnection> connection;
  ConnectFailure failure;
};

// The client is a local and is gone on return, so the tests send on a connection that has outlived
// the WinInetHttpClient that made it. A refusal goes back in failure, which lets a test expect
// one.
Connected ConnectTo(const std::string& host, unsigned port = kWebPort) {
  WinInetHttpClient client;
  Connected result;
  result.connection = client.Connect("Downloader", host, port, result.failure);
  return result;
}

// The remaining fields keep their defaults, and tests change single ones on the returned copy. The
// path goes in unencoded, because its encoding is part of what is tested.
HttpRequest Get(const std::string& path) {
  HttpRequest request;
  request.verb = "GET";
  request.path = path;
  return request;
}

// Sends one request on a connection of its own. ADD_FAILURE does not end the test, so without a
// connection the caller goes on with an empty response.
HttpResponse Exchange(const std::string& host, const HttpRequest& request) {
  Connected printer = ConnectTo(host);
  if (!printer.connection) {
    ADD_FAILURE() << "no connection to " << host << ": " << printer.failure.errorCode;
    return {};
  }
  return printer.connection->Send(request);
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// A peer on loopback that takes one connection, records the request (head
// and the body its length announces) and answers with a fixed response.
class RecordingPeer {
 public:
  // The socket listens and port_ is known before the thread starts, so a client can connect even
  // before Serve reaches accept: the connection waits in the listen queue. If a step fails, port_
  // stays 0 and no thread runs.
  explicit RecordingPeer(std::string answer) : answer_(std::move(answer)) {
    WSADATA data;
    started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port; getsockname reads the chosen number back into
    // address.
    address.sin_port = 0;
    ::inet_pton(AF_INET, kAddress, &address.sin_addr);
    int length = sizeof address;
    if (listener_ == INVALID_SOCKET || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 1) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no listening socket: " << ::WSAGetLastError();
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // Closing the listener first makes an accept that is still waiting fail, so the join does not
  // hang on a test that never connected. WSACleanup follows the last socket call and balances only
  // a WSAStartup that succeeded.
  ~RecordingPeer() {
    if (listener_ != INVALID_SOCKET) ::closesocket(listener_);
    if (thread_.joinable()) thread_.join();
    if (started_) ::WSACleanup();
  }

  static constexpr const char* kAddress = "127.0.0.45";
  unsigned Port() const { return port_; }
  // What arrived; complete once the exchange has ended.
  std::string Received() {
    // The join makes Serve's writes to received_ visible here, so the string needs no lock. A
    // second call finds nothing to join and returns the same text.
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void Serve() {
    const SOCKET peer = ::accept(listener_, nullptr, nullptr);
    if (peer == INVALID_SOCKET) return;
    char buffer[4096];
    // npos means that the end of the head has not been seen yet. The head may arrive in pieces, so
    // the search covers everything received so far.
    std::size_t expected = std::string::npos;
    while (expected == std::string::npos || received_.size() < expected) {
      const int got = ::recv(peer, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(got));
      const std::size_t end = received_.find("\r\n\r\n");
      if (expected == std::string::npos && end != std::string::npos) {
        const std::size_t field = received_.find("\r\nContent-Length: ");
        // 18 is the length of the searched text, from its CRLF to the blank after the colon. A
        // missing field gives npos, which is not below end, so the body counts as 0. With end at
        // 200 and a length of 12, expected becomes 200 + 4 + 12 = 216.
        const std::size_t body = field < end ? std::stoul(received_.substr(field + 18)) : 0;
        expected = end + 4 + body;
      }
    }
    ::send(peer, answer_.data(), static_cast<int>(answer_.size()), 0);
    ::shutdown(peer, SD_SEND);
    ::closesocket(peer);
  }

  std::string answer_;
  bool started_ = false;
  SOCKET listener_ = INVALID_SOCKET;
  unsigned port_ = 0;
  std::thread thread_;
  // Written by thread_ alone and read only after the join.
  std::string received_;
};

TEST(WinInetHttpClientTest, SendsThePlainRequestLineAgentAndBody) {
  struct Case {
    std::string verb;
    std::string path;
    std::string body;
    std::string expected;  // the request line and, for a PUT, the body
  };
  const Case cases[] = {
      {"GET", " Show firewall prompt", "", "GET /%20Show%20firewall%20prompt HTTP/1.1\r\n"},
      {"PUT", "/DevMgmt/ProductConfigDyn.xml", "<a>caf\xc3\xa9</a>", "PUT /DevMgmt/ProductConfigDyn.xml HTTP/1.1\r\n"},
      {"PUT", "/DevMgmt/ProductConfigDyn.xml", "", "PUT /DevMgmt/ProductConfigDyn.xml HTTP/1.1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb + " [" + c.body + "]");
    // Each case needs a new peer, since a peer accepts a single connection. The 404 also shows
    // that an error status is not a failure of the exchange.
    RecordingPeer peer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    Connected printer = ConnectTo(RecordingPeer::kAddress, peer.Port());
    ASSERT_TRUE(printer.connection);
    HttpRequest request = Get(c.path);
    request.verb = c.verb;
    request.body = c.body;
    // Set for the empty PUT as well, which must still announce Content-Length: 0.
    request.sendBody = c.verb == "PUT";
    request.readBody = c.verb == "GET";
    const HttpResponse response = printer.connection->Send(request);
    EXPECT_EQ(response.failure, HttpResponse::Failure::None) << response.errorText;
    const std::string received = peer.Received();
    // The expected text ends in CRLF, so it fixes the request line to its end, including the HTTP
    // version.
    EXPECT_TRUE(StartsWith(received, c.expected)) << received;
    EXPECT_NE(received.find("\r\nUser-Agent: Downloader\r\n"), std::string::npos) << received;
    EXPECT_NE(received.find("\r\nHost: " + std::string(RecordingPeer::kAddress) + ":" + std::to_string(peer.Port())),
              std::string::npos)
        << received;
    // The peer sends no interim 100 response, so a client that asked for one would be left waiting
    // before its body.
    EXPECT_EQ(received.find("Expect:"), std::string::npos) << received;
    if (c.verb == "PUT") {
      // The length counts bytes, not characters: the accented letter takes two in UTF-8, which
      // makes the first body 12 bytes long.
      EXPECT_NE(received.find("\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n"), std::string::npos)
          << received;
      EXPECT_TRUE(received.ends_with("\r\n\r\n" + c.body)) << received;
    }
  }
}

TEST(WinInetHttpClientTest, GetsADocumentWithItsRawHeaders) {
  const HttpResponse response = Exchange(PRINTER_READY, Get("/DevMgmt/ProductStatusDyn.xml"));
  ASSERT_EQ(response.failure, HttpResponse::Failure::None) << response.errorText;
  EXPECT_TRUE(StartsWith(response.rawHeaders, "HTTP/1.1 200 ")) << response.rawHeaders;
  EXPECT_NE(response.rawHeaders.find("\r\nContent-Type: text/xml"), std::string::npos) << response.rawHeaders;
  EXPECT_TRUE(response.rawHeaders.ends_with("\r\n\r\n")) << response.rawHeaders;
  EXPECT_TRUE(StartsWith(response.body, "<?xml")) << response.body;
  // The closing tag shows that the body was read through to its end, not just its first block.
  EXPECT_NE(response.body.find("</psdyn:ProductStatusDyn>"), std::string::npos);
}

// The status document changes from one read to the next: every read must
// reach the printer, never the client's cache.
TEST(WinInetHttpClientTest, EveryReadReachesThePrinter) {
  Connected printer = ConnectTo(PRINTER_WAKING);
  ASSERT_TRUE(printer.connection);
  const HttpResponse first = printer.connection->Send(Get("/DevMgmt/ProductStatusDyn.xml"));
  // A cached answer would repeat the first document and still say calibrating.
  const HttpResponse second = printer.connection->Send(Get("/DevMgmt/ProductStatusDyn.xml"));
  ASSERT_EQ(first.failure, HttpResponse::Failure::None) << first.errorText;
  ASSERT_EQ(second.failure, HttpResponse::Failure::None) << second.errorText;
  EXPECT_NE(first.body.find(">calibrating<"), std::string::npos) << first.body;
  EXPECT_NE(second.body.find(">ready<"), std::string::npos) << second.body;
}

TEST(WinInetHttpClientTest, PagePathsGoFromTheRootWithBlanksEncoded) {
  struct Case {
    std::string path;
    std::string status;
  };
  const Case cases[] = {
      {"DevMgmt/MediaDyn.xml", "HTTP/1.1 200 "},
      // Any status is an answer; the page of a missing document comes with it.
      {"/DevMgmt/Missing.xml", "HTTP/1.1 404 "},
      {" Show firewall prompt", "HTTP/1.1 404 "},
  };
  // All cases share one connection, so a 404 must leave it usable for the next request.
  Connected printer = ConnectTo(PRINTER_READY);
  ASSERT_TRUE(printer.connection);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const HttpResponse response = printer.connection->Send(Get(c.path));
    ASSERT_EQ(response.failure, HttpResponse::Failure::None) << response.errorText;
    EXPECT_TRUE(StartsWith(response.rawHeaders, c.status)) << response.rawHeaders;
    EXPECT_FALSE(response.body.empty());
  }
}

TEST(WinInetHttpClientTest, PutsTheSettingsDocumentAsItIs) {
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><prdcfgdyn:ProductConfigDyn "
      "xmlns:prdcfgdyn=\"http://www.corvane.com/schemas/device/productconfigdyn/2016/01/22\" "
      "xmlns:dd=\"http://www.corvane.com/schemas/device/datatypes/2014/06/10\"><prdcfgdyn:ProductSettings>"
      "<prdcfgdyn:ProductLanguage><dd:PreferredLanguage>en</dd:PreferredLanguage></prdcfgdyn:ProductLanguage>"
      "</prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>";
  HttpRequest put;
  put.verb = "PUT";
  put.path = "/DevMgmt/ProductConfigDyn.xml";
  put.body = document;
  put.sendBody = true;
  // With readBody off the response body stays empty, while the status line is still available in
  // rawHeaders.
  put.readBody = false;
  Connected printer = ConnectTo(PRINTER_READY);
  ASSERT_TRUE(printer.connection);
  const HttpResponse response = printer.connection->Send(put);
  ASSERT_EQ(response.failure, HttpResponse::Failure::None) << response.errorText;
  EXPECT_TRUE(StartsWith(response.rawHeaders, "HTTP/1.1 200 ")) << response.rawHeaders;
  EXPECT_TRUE(response.body.empty());

  // The printer kept the document word for word.
  const HttpResponse state = printer.connection->Send(Get("/sim/state"));
  ASSERT_EQ(state.failure, HttpResponse::Failure::None) << state.errorText;
  // The line feed after the document rules out anything appended to it.
  EXPECT_NE(state.body.find("_document = " + document + "\n"), std::string::npos) << state.body;
}

// A printer that refuses the settings answers; what it answered is in the
// status line, for the channel to judge.
TEST(WinInetHttpClientTest, ARefusedPutIsAnAnswerWhoseStatusLineSaysSo) {
  HttpRequest put;
  put.verb = "PUT";
  put.path = "/DevMgmt/ProductConfigDyn.xml";
  put.body = "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"http://www.corvane.com/schemas/device/productconfigdyn/"
             "2016/01/22\" xmlns:dd=\"http://www.corvane.com/schemas/device/datatypes/2014/06/10\">"
             "<prdcfgdyn:ProductSettings><prdcfgdyn:ProductLanguage><dd:PreferredLanguage>ja</dd:PreferredLanguage>"
             "</prdcfgdyn:ProductLanguage></prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>";
  put.sendBody = true;
  put.readBody = false;
  const HttpResponse response = Exchange(PRINTER_READY, put);
  ASSERT_EQ(response.failure, HttpResponse::Failure::None) << response.errorText;
  EXPECT_TRUE(StartsWith(response.rawHeaders, "HTTP/1.1 400 Bad Request\r\n")) << response.rawHeaders;
}

TEST(WinInetHttpClientTest, ARefusedConnectionIsASendFailureWithTheClientsReason) {
  // Connecting succeeds even though nothing listens, because WinINet contacts the server only when
  // a request is sent. Exchange would otherwise report a missing connection here.
  const HttpResponse response = Exchange(PRINTER_ABSENT, Get("/DevMgmt/ProductStatusDyn.xml"));
  EXPECT_EQ(response.failure, HttpResponse::Failure::Send);
  EXPECT_EQ(response.errorCode, ERROR_INTERNET_CANNOT_CONNECT) << response.errorText;
  EXPECT_FALSE(response.errorText.empty());
}

TEST(WinInetHttpClientTest, APrinterThatNeverAnswersEndsAtTheReceiveLimit) {
  HttpRequest request = Get("/DevMgmt/ProductStatusDyn.xml");
  request.receiveTimeoutMs = 2000;
  const HttpResponse response = Exchange(PRINTER_SILENT, request);
  // The wait for the response head is part of sending, so a silent printer fails in Send and not
  // in Receive.
  EXPECT_EQ(response.failure, HttpResponse::Failure::Send);
  EXPECT_EQ(response.errorCode, ERROR_INTERNET_TIMEOUT) << response.errorText;
  EXPECT_FALSE(response.errorText.empty());
}

// Each wait is short, but the whole exchange has its own limit.
TEST(WinInetHttpClientTest, APrinterThatDripsItsDocumentEndsAtTheExchangeLimit) {
  HttpRequest request = Get("/DevMgmt/ProductConfigDyn.xml");
  request.exchangeTimeoutMs = 3000;
  const HttpResponse response = Exchange(PRINTER_DRIP, request);
  // The head has arrived by then and the limit strikes while the body is being read, hence
  // Receive. The error code is the same as for a silent printer; only the step tells them apart.
  EXPECT_EQ(response.failure, HttpResponse::Failure::Receive);
  EXPECT_EQ(response.errorCode, ERROR_INTERNET_TIMEOUT) << response.errorText;
  EXPECT_FALSE(response.errorText.empty());
}

TEST(WinInetHttpClientTest, ADocumentCutOffIsAReceiveFailure) {
  const HttpResponse response = Exchange(PRINTER_CUT, Get("/DevMgmt/ProductConfigDyn.xml"));
  EXPECT_EQ(response.failure, HttpResponse::Failure::Receive) << response.errorText;
  EXPECT_FALSE(response.errorText.empty());
}

TEST(WinInetHttpClientTest, ReadingStopsAtTheBodyLimit) {
  HttpRequest request = Get("/DevMgmt/ProductConfigDyn.xml");
  request.maxBodyBytes = 100;
  const HttpResponse response = Exchange(PRINTER_READY, request);
  EXPECT_EQ(response.failure, HttpResponse::Failure::BodyTooLarge);
  // The part read up to the limit is kept, and not a byte beyond it.
  EXPECT_EQ(response.body.size(), 100u);
}

TEST(WinInetHttpClientTest, RefusesWhatWouldLeaveTheRequestLineOrTheServer) {
  Connected printer = ConnectTo(PRINTER_READY);
  ASSERT_TRUE(printer.connection);
  // A line break would start a header of its own. The second path needs its explicit length of 4,
  // or the string would end at the NUL and become the harmless "/a".
  for (const std::string& path : {std::string("/DevMgmt/a\r\nX-Injected: yes"), std::string("/a\0b", 4), std::string("/a\tb")}) {
    const HttpResponse response = printer.connection->Send(Get(path));
    EXPECT_EQ(response.failure, HttpResponse::Failure::OpenRequest);
  }
  HttpRequest post = Get("/DevMgmt/ProductConfigDyn.xml");
  post.verb = "POST";
  EXPECT_EQ(printer.connection->Send(post).failure, HttpResponse::Failure::OpenRequest);

  // The ports lie just outside 1 to 65535, and the hosts are empty or carry a user name or a path.
  // These are refused on connecting, at the Server step, before there is a connection to send on.
  for (const auto& [host, port] : {std::pair<std::string, unsigned>{PRINTER_READY, 0},
                                   {PRINTER_READY, 65536},
                                   {"", kWebPort},
                                   {"user@" PRINTER_READY, kWebPort},
                                   {PRINTER_READY "/path", kWebPort}}) {
    SCOPED_TRACE(host + ":" + std::to_string(port));
    const Connected refused = ConnectTo(host, port);
    EXPECT_FALSE(refused.connection);
    EXPECT_EQ(refused.failure.step, ConnectFailure::Step::Server);
  }
}

}  // namespace
}  // namespace platform
