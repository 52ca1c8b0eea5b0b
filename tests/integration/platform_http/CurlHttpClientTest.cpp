// CurlHttpClient against a real web server on the loopback interface.
#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/http/CurlHttpClient.h"
#include "tests/support/netns/LoopbackIPv6.h"
#include "tests/integration/platform_http/ScopedEnvironment.h"
#include "tests/integration/platform_http/TcpTestPeer.h"

namespace {

using platform::HttpRequest;
using platform::HttpResponse;
using Failure = HttpResponse::Failure;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Handed to every connection made here and compared with the User-Agent header the server records,
// so the name travels through the client unchanged.
constexpr const char* kAgent = "Downloader";

// What the server saw of one request.
struct SeenRequest {
  std::string method;
  std::string path;
  std::string body;
  std::string userAgent;
  // Kept as text so that a missing header (empty) differs from a length of zero ("0").
  std::string contentLength;
  bool hadExpect = false;
  // The client's end of the TCP connection. Two requests with the same port came over the same
  // connection.
  int remotePort = -1;
};

// A web server on its own thread. Handlers are registered on Routes() before
// Start(); a handler may stall until the server is torn down.
class WebServer {
 public:
  // The release comes before stop and join: a handler waiting in StallUntilTornDown() would
  // otherwise never return, and the join would wait for it forever. The thread is not joinable
  // when Start() was not called or could not bind, and then there is nothing to stop.
  ~WebServer() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_changed_.notify_all();
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  httplib::Server& Routes() { return server_; }

  // Binds on the calling thread, so the port is known before the server thread exists and Port()
  // needs no lock. The ASSERT only leaves this function, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to end the test as well.
  void Start(const std::string& address) {
    port_ = server_.bind_to_any_port(address);
    ASSERT_GT(port_, 0) << "cannot listen on " << address;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  unsigned Port() const { return static_cast<unsigned>(port_); }

  void Record(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    // The values are matched to the fields of SeenRequest by position, so the order here must
    // follow the order of declaration there.
    seen_.push_back({request.method, request.path, request.body, request.get_header_value("User-Agent"),
                     request.get_header_value("Content-Length"), request.has_header("Expect"), request.remote_port});
  }

  // Returns a copy made under the lock, because a handler may append on a server thread while the
  // test looks at the list.
  std::vector<SeenRequest> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  // For handlers only. On the test's thread it would never return, since the destructor that sets
  // released_ runs after the test body. The predicate lets a handler that arrives after the
  // release pass straight through.
  void StallUntilTornDown() {
    std::unique_lock lock(mutex_);
    released_changed_.wait(lock, [this] { return released_; });
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Guards released_ and seen_, which the test's thread and the server's threads share.
  std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
  std::vector<SeenRequest> seen_;
};

// Each test registers its routes, starts the server and only then connects, because Connect()
// reads the port that Start() sets. Members are destroyed in reverse order, so the client goes
// before the server it talked to.
class CurlHttpClientTest : public ::testing::Test {
 protected:
  // Success here does not show that a server answers: the client also hands out a connection for a
  // port that refuses, and the failure appears in Send().
  std::unique_ptr<platform::HttpConnection> Connect(const std::string& host = "127.0.0.2") {
    platform::ConnectFailure failure;
    auto connection = client_.Connect(kAgent, host, server_.Port(), failure);
    EXPECT_NE(connection, nullptr);
    EXPECT_EQ(failure.errorCode, 0);
    return connection;
  }
  // One request on a new connection. Without a connection the test has
  // failed already, and the answer says so instead of the test going on.
  HttpResponse SendOnNewConnection(const platform::HttpRequest& request, const std::string& host = "127.0.0.2") {
    auto connection = Connect(host);
    if (!connection) {
      HttpResponse none;
      // No test here expects this failure, so whichever one a test checks for, the comparison
      // fails and prints the reason.
      none.failure = Failure::OpenRequest;
      none.errorText = "no connection to " + host;
      return none;
    }
    return connection->Send(request);
  }

  // The default limit is 8 MiB (8388608 bytes), far above the small pages served here. Tests of
  // the limit pass their own.
  static HttpRequest Get(std::string path, std::size_t maxBodyBytes = 8u << 20) {
    HttpRequest request;
    request.verb = "GET";
    request.path = std::move(path);
    request.maxBodyBytes = maxBodyBytes;
    return request;
  }

  WebServer server_;
  platform::CurlHttpClient client_;
};

TEST_F(CurlHttpClientTest, GetReturnsTheBodyAndTheRawHeaders) {
  const std::string document = "<ProductStatusDyn>100%</ProductStatusDyn>";
  server_.Routes().Get("/DevMgmt/ProductStatusDyn.xml",
                       [&](const httplib::Request& request, httplib::Response& response) {
                         server_.Record(request);
                         response.set_content(document, "text/xml");
                       });
  ASSERT_NO_FATAL_FAILURE(server_.Start("127.0.0.2"));

  const HttpResponse response = SendOnNewConnection(Get("/DevMgmt/ProductStatusDyn.xml"));

  ASSERT_EQ(response.failure, Failure::None) << response.errorText;
  EXPECT_EQ(response.body, document);
  EXPECT_THAT(response.rawHeaders, StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(response.rawHeaders, HasSubstr("\r\nContent-Type: text/xml\r\n"));
  // The leading line break ties the match to the start of a header line. The document has 41
  // bytes, so the line wanted is "Content-Length: 41".
  EXPECT_THAT(response.rawHeaders, HasSubstr("\r\nContent-Length: " + std::to_string(document.size()) + "\r\n"));
  // The raw headers keep the blank line that ends them and hold nothing of the body.
  EXPECT_THAT(response.rawHeaders, EndsWith("\r\n\r\n"));
  const auto seen = server_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].userAgent, kAgent);
}

// An error status is not a failure of the exchange: failure stays None, and a caller learns of the
// 404 from the status line in rawHeaders.
TEST_F(CurlHttpClientTest, NotFoundPageIsAnOrdinaryResponse) {
  server_.Routes().Get("/DevMgmt/MediaDyn.xml", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("<html><body>Not Found</body></html>", "text/html");
  });
  ASSERT_NO_FATAL_FAILURE(server_.Start("127.0.0.2"));

  const HttpResponse response = SendOnNewConnection(Get("/DevMgmt/MediaDyn.xml"));

  ASSERT_EQ(response.failure, Failure::None) << response.errorText;
  EXPECT_THAT(response.rawHeaders, StartsWith("HTTP/1.1 404 Not Found\r\n"));
  EXPECT_EQ(response.body, "<html><body>Not Found</body></html>");
}

// Sends bodies of 19, 0 and 300000 bytes through one connection object. The empty one must still
// announce "Content-Length: 0", and the answer's own body must be dropped without spoiling the
// next request.
TEST_F(CurlHttpClientTest, PutSendsTheBodyWithItsLengthAndNoExpectation) {
  server_.Routes().Put("/DevMgmt/ProductConfigDyn.xml",
                       [&](const httplib::Request& request, httplib::Response& response) {
                         server_.Record(request);
                         response.set_content("<ignored/>", "text/xml");
                       });
  ASSERT_NO_FATAL_FAILURE(server_.Start("127.0.0.2"));
  auto connection = Connect();
  ASSERT_NE(connection, nullptr);

  // Bodies past a few kilobytes would make libcurl ask for a 100 Continue.
  for (const std::string& body : {std::string("<ProductConfigDyn/>"), std::string(), std::string(300000, 'x')}) {
    SCOPED_TRACE(body.size());
    HttpRequest request;
    request.verb = "PUT";
    request.path = "/DevMgmt/ProductConfigDyn.xml";
    request.body = body;
    request.sendBody = true;
    request.readBody = false;
    const HttpResponse response = connection->Send(request);
    ASSERT_EQ(response.failure, Failure::None) << response.errorText;
    EXPECT_THAT(response.rawHeaders, StartsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(response.body, "");
    const auto seen = server_.Seen();
    ASSERT_FALSE(seen.empty());
    // The handler records before it answers, so once Send() has returned the last entry is this
    // round's request.
    EXPECT_EQ(seen.back().method, "PUT");
    EXPECT_EQ(seen.back().body, body);
    EXPECT_EQ(seen.back().contentLength, std::to_string(body.size()));
    EXPECT_FALSE(seen.back().hadExpect);
  }
}

TEST_F(CurlHttpClientTest, ConnectionIsKeptAliveBetweenRequests) {
  server_.Routes().Get("/page", [&](const httplib::Request& request, httplib::Response& response) {
    server_.Record(request);
    response.set_content("<a/>", "text/xml");
  });
  ASSERT_NO_FATAL_FAILURE(server_.Start("127.0.0.2"));
  auto connection = Connect();
  ASSERT_NE(connection, nullptr);

  ASSERT_EQ(connection->Send(Get("/page")).failure, Failure::None);
  ASSERT_EQ(connection->Send(Get("/page")).failure, Failure::None);

  const auto seen = server_.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].remotePort, seen[1].remotePort);
}

// The server binds the bare address, while the client takes the host in the bracketed form used in
// URLs.
TEST_F(CurlHttpClientTest, IPv6AddressInBrackets) {
  if (!test_support::netns::IPv6LoopbackAvailable()) GTEST_SKIP() << test_support::netns::kNoIPv6Loopback;
  server_.Routes().Get(
      "/page", [](const httplib::Request&, httplib::Response& response) { response.set_content("<v6/>", "text/xml"); });
  ASSERT_NO_FATAL_FAILURE(server_.Start("::1"));

  const HttpResponse response = SendOnNewConnection(Get("/page"), "[::1]");

  ASSERT_EQ(response.failure, Failure::None) << response.errorText;
  EXPECT_EQ(response.body, "<v6/>");
}

// The first route announces its 100000 bytes in advance; the second names no length, so the client
// can only notice the excess by counting what arrives.
TEST_F(CurlHttpClientTest, BodyPastTheLimitStopsTheTransfer) {
  const std::string big(100000, 'b');
  server_.Routes().Get(
      "/sized", [&](const httplib::Request&, httplib::Response& response) { response.set_content(big, "text/plain"); });
  server_.Routes().Get("/chunked", [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [&](std::size_t offset, httplib::DataSink& sink) {
      if (offset >= big.size()) {
        sink.done();
        return true;
      }
      // Blocks of 4096 bytes pass the limit of 10000 with the third one (12288). Read to the end,
      // the last block would hold the remaining 1696 bytes.
      return sink.write(big.data() + offset, std::min<std::size_t>(4096, big.size() - offset));
    });
  });
  ASSERT_NO_FATAL_FAILURE(server_.Start("127.0.0.2"));

  for (const char* path : {"/sized", "/chunked"}) {
    SCOPED_TRACE(path);
    const HttpResponse response = SendOnNewConnection(Get(path, 10000));
    EXPECT_EQ(response.failure, Failure::BodyTooLarge);
    EXPECT_LE(response.body.size(), 10000u);
    EXPECT_FALSE(response.errorText.empty());
  }
}

// The provider never calls done(), so the client's limit has to end the transfer. The limit of
// 1048576 bytes equals 64 of these blocks.
TEST_F(CurlHttpClientTest, EndlessBodyEndsAtTheLimit) {
  server_.Routes().Get("/endless", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
      static const std::string block(16384, 'e');
      return sink.write(block.data(), block.size());
    });
  });
  ASSERT_NO_FATAL_FAILURE(server_.Start("127.0.0.2"));

  const HttpResponse response = SendOnNewConnection(Get("/endless", 1u << 20));

  EXPECT_EQ(response.failure, Failure::BodyTooLarge);
  EXPECT_LE(response.body.size(), 1u << 20);
}

TEST_F(CurlHttpClientTest, StalledBodyFailsInTheReceiveStep) {
  server_.Routes().Get("/stalls", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(1000, "text/xml", [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      // The first call delivers 9 of the 1000 bytes announced. The next call comes with offset 9
      // and stalls, leaving the client waiting for the rest.
      if (offset == 0) return sink.write("<partial>", 9);
      server_.StallUntilTornDown();
      return false;
    });
  });
  ASSERT_NO_FATAL_FAILURE(server_.Start("127.0.0.2"));
  HttpRequest request = Get("/stalls");
  request.receiveTimeoutMs = 2000;

  const HttpResponse response = SendOnNewConnection(request);

  EXPECT_EQ(response.failure, Failure::Receive);
  EXPECT_EQ(response.errorCode, CURLE_OPERATION_TIMEDOUT);
  EXPECT_FALSE(response.errorText.empty());
  // What arrived before the timeout is kept in the answer.
  EXPECT_EQ(response.body, "<partial>");
}

// Reading the response headers counts as part of the send step, so both cases report Send and not
// Receive. The first sends at least 100000 bytes in lines of about 1000, the second a single value
// of 102400 bytes.
TEST_F(CurlHttpClientTest, OversizedHeadersFailTheSendStepWithTheirReason) {
  // Many lines past the client's 64 KiB for all headers; one line past
  // libcurl's own limit for a single line.
  server_.Routes().Get("/many", [](const httplib::Request&, httplib::Response& response) {
    for (int i = 0; i < 100; ++i) response.set_header("X-Line-" + std::to_string(i), std::string(1000, 'h'));
    response.set_content("<a/>", "text/xml");
  });
  server_.Routes().Get("/one", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("X-Device-Diagnostics", std::string(100 * 1024, 'h'));
    response.set_content("<a/>", "text/xml");
  });
  ASSERT_NO_FATAL_FAILURE(server_.Start("127.0.0.2"));

  const HttpResponse many = SendOnNewConnection(Get("/many"));
  EXPECT_EQ(many.failure, Failure::Send);
  EXPECT_EQ(many.errorText, "response headers larger than 65536 bytes");
  const HttpResponse one = SendOnNewConnection(Get("/one"));
  EXPECT_EQ(one.failure, Failure::Send);
  EXPECT_THAT(one.errorText, ::testing::HasSubstr("response header line too long"));
}

// The whole body would take 200 seconds. Each gap of 200 ms stays below the receive limit of 1000
// ms, so only the 1500 ms for the whole exchange can stop it, after a handful of bytes. Both
// limits report the same failure and error code.
TEST_F(CurlHttpClientTest, ADripThatKeepsEveryWaitShortEndsAtTheExchangeLimit) {
  // A byte every 200 ms never trips the receive limit; the exchange limit ends it.
  server_.Routes().Get("/drips", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(1000, "text/xml", [&](std::size_t, std::size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return sink.write("d", 1);
    });
  });
  ASSERT_NO_FATAL_FAILURE(server_.Start("127.0.0.2"));
  HttpRequest request = Get("/drips");
  request.receiveTimeoutMs = 1000;
  request.exchangeTimeoutMs = 1500;

  const HttpResponse response = SendOnNewConnection(request);

  EXPECT_EQ(response.failure, Failure::Receive);
  EXPECT_EQ(response.errorCode, CURLE_OPERATION_TIMEDOUT);
  EXPECT_FALSE(response.errorText.empty());
  EXPECT_LT(response.body.size(), 1000u);
}

TEST_F(CurlHttpClientTest, ProxyVariablesOfTheEnvironmentAreIgnored) {
  server_.Routes().Get("/page", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<direct/>", "text/xml");
  });
  ASSERT_NO_FATAL_FAILURE(server_.Start("127.0.0.2"));
  const testpeer::ScopedEnvironment proxies({{"http_proxy", "http://127.0.0.3:9"},
                                             {"HTTP_PROXY", "http://127.0.0.3:9"},
                                             {"all_proxy", "http://127.0.0.3:9"},
                                             {"ALL_PROXY", "http://127.0.0.3:9"}});

  const HttpResponse response = SendOnNewConnection(Get("/page"));

  ASSERT_EQ(response.failure, Failure::None) << response.errorText;
  EXPECT_EQ(response.body, "<direct/>");
}

TEST(CurlHttpClientNoServerTest, NothingListeningFailsInTheSendStep) {
  const testpeer::RefusingPort refusing("127.0.0.2");
  platform::CurlHttpClient client;
  platform::ConnectFailure failure;
  auto connection = client.Connect(kAgent, "127.0.0.2", refusing.Port(), failure);
  // The refusal must not show yet: the TCP connection is opened by Send(), so that is where the
  // error is expected.
  ASSERT_NE(connection, nullptr);
  HttpRequest request;
  request.verb = "GET";
  request.path = "/DevMgmt/ProductConfigDyn.xml";

  const HttpResponse response = connection->Send(request);

  EXPECT_EQ(response.failure, Failure::Send);
  EXPECT_EQ(response.errorCode, CURLE_COULDNT_CONNECT);
  EXPECT_FALSE(response.errorText.empty());
}

// The client sets libcurl up on a thread of its own. A signal sent to the
// process while that thread runs must wait for one of the program's own
// threads, and a dropped client must leave no thread behind.
std::atomic<pid_t> signalledThread{0};
// Makes only a raw system call and an atomic store, because a signal handler can interrupt code
// that holds a lock or is allocating.
void NoteSignalledThread(int) { signalledThread = static_cast<pid_t>(::syscall(SYS_gettid)); }

// Linux lists one directory per thread of the process there, so a process with a single thread
// gives 1.
std::size_t ThreadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Exits 0 when the signal reached the calling thread and no thread is left.
[[noreturn]] void SignalWhileTheClientSetsUp() {
  // The handler must be in place before the signal is sent, since SIGUSR1 ends a process by
  // default.
  struct sigaction noting {};
  noting.sa_handler = NoteSignalledThread;
  sigemptyset(&noting.sa_mask);
  ::sigaction(SIGUSR1, &noting, nullptr);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  const std::size_t threadsBefore = ThreadCount();
  {
    // Has to be made before the signal is blocked. A thread inherits the mask of its creator, so a
    // later one would hold the signal back whatever the client did, and the check would prove
    // nothing.
    const platform::CurlHttpClient client;
    // This thread now holds the signal back: only the set-up thread, made
    // with this thread's mask as it was, could take it at once.
    ::pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
    ::kill(::getpid(), SIGUSR1);
  }
  ::pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);
  // A pending signal is delivered before the unblocking call returns, so the value is settled
  // here. It is 0 if no handler ran, and another thread's id if the set-up thread took the signal.
  const bool here = signalledThread.load() == static_cast<pid_t>(::syscall(SYS_gettid));
  std::_Exit(here && ThreadCount() == threadsBefore ? 0 : 1);
}

TEST(CurlHttpClientSetUpTest, ASignalDuringTheSetUpWaitsForTheProgramsThreadAndNoThreadOutlivesTheClient) {
  // A fresh process, where libcurl is not set up yet and the set-up thread
  // is still running when the signal is sent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Only a normal exit with code 0 passes; exit code 1 or death by the signal fails the test.
  EXPECT_EXIT(SignalWhileTheClientSetsUp(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
