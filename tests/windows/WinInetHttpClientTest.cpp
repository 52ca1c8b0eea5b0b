// The WinINet client against the printer simulator of the Linux build on
// loopback, which the fixture windows_printers starts: a ready printer, one
// that never answers, one that cuts its documents, and an address where
// nothing listens.
#include "platform/win32/WinInetHttpClient.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <wininet.h>

#include <memory>
#include <string>

namespace platform {
namespace {

constexpr unsigned kWebPort = 8080;

struct Connected {
  std::unique_ptr<HttpConnection> connection;
  ConnectFailure failure;
};

Connected ConnectTo(const std::string& host, unsigned port = kWebPort) {
  WinInetHttpClient client;
  Connected result;
  result.connection = client.Connect("Downloader", host, port, result.failure);
  return result;
}

HttpRequest Get(const std::string& path) {
  HttpRequest request;
  request.verb = "GET";
  request.path = path;
  return request;
}

HttpResponse Exchange(const std::string& host, const HttpRequest& request) {
  Connected printer = ConnectTo(host);
  if (!printer.connection) {
    ADD_FAILURE() << "no connection to " << host << ": " << printer.failure.errorCode;
    return {};
  }
  return printer.connection->Send(request);
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

TEST(WinInetHttpClientTest, GetsADocumentWithItsRawHeaders) {
  const HttpResponse response = Exchange(PRINTER_READY, Get("/DevMgmt/ProductStatusDyn.xml"));
  ASSERT_EQ(response.failure, HttpResponse::Failure::None) << response.errorText;
  EXPECT_TRUE(StartsWith(response.rawHeaders, "HTTP/1.1 200 ")) << response.rawHeaders;
  EXPECT_NE(response.rawHeaders.find("\r\nContent-Type: text/xml"), std::string::npos) << response.rawHeaders;
  EXPECT_TRUE(response.rawHeaders.ends_with("\r\n\r\n")) << response.rawHeaders;
  EXPECT_TRUE(StartsWith(response.body, "<?xml")) << response.body;
  EXPECT_NE(response.body.find("</psdyn:ProductStatusDyn>"), std::string::npos);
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
  EXPECT_NE(state.body.find("_document = " + document + "\n"), std::string::npos) << state.body;
}

TEST(WinInetHttpClientTest, ARefusedConnectionIsASendFailureWithTheClientsReason) {
  const HttpResponse response = Exchange(PRINTER_ABSENT, Get("/DevMgmt/ProductStatusDyn.xml"));
  EXPECT_EQ(response.failure, HttpResponse::Failure::Send);
  EXPECT_EQ(response.errorCode, ERROR_INTERNET_CANNOT_CONNECT) << response.errorText;
  EXPECT_FALSE(response.errorText.empty());
}

TEST(WinInetHttpClientTest, APrinterThatNeverAnswersEndsAtTheReceiveLimit) {
  HttpRequest request = Get("/DevMgmt/ProductStatusDyn.xml");
  request.receiveTimeoutMs = 2000;
  const HttpResponse response = Exchange(PRINTER_SILENT, request);
  EXPECT_EQ(response.failure, HttpResponse::Failure::Send);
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
  EXPECT_EQ(response.body.size(), 100u);
}

TEST(WinInetHttpClientTest, RefusesWhatWouldLeaveTheRequestLineOrTheServer) {
  Connected printer = ConnectTo(PRINTER_READY);
  ASSERT_TRUE(printer.connection);
  for (const std::string& path : {std::string("/DevMgmt/a\r\nX-Injected: yes"), std::string("/a\0b", 4), std::string("/a\tb")}) {
    const HttpResponse response = printer.connection->Send(Get(path));
    EXPECT_EQ(response.failure, HttpResponse::Failure::OpenRequest);
  }
  HttpRequest post = Get("/DevMgmt/ProductConfigDyn.xml");
  post.verb = "POST";
  EXPECT_EQ(printer.connection->Send(post).failure, HttpResponse::Failure::OpenRequest);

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
