// The DOM on the system's XML DOM: nothing outside the text is ever read,
// and the tree is the same as the Linux DOM's where the system's component
// shows less than the text holds.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPlaces.h"
#include "platform/dom/Dom.h"

namespace {

using platform::DomAttribute;
using platform::DomDocument;
using platform::DomNode;
using platform::DomNodeType;

std::vector<std::string> Names(const std::vector<DomAttribute>& attributes) {
  std::vector<std::string> names;
  for (const DomAttribute& a : attributes) names.push_back(a.name + "=" + a.value);
  return names;
}

// A pipe named as an outside entity or definition: a reader would connect
// to it, and the pipe, waiting without blocking, tells.
TEST(DomOnWindowsTest, APipeNamedOutsideIsNeverOpened) {
  const std::string name = "\\\\.\\pipe\\" + windows_test::UniqueName("dom-entity");
  const HANDLE pipe = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096,
                                         4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  for (const std::string& system : {name, "file:" + name}) {
    DomDocument entity;
    EXPECT_FALSE(entity.LoadXml("<!DOCTYPE r [<!ENTITY x SYSTEM \"" + system + "\">]><r>&x;</r>"));
    DomDocument definition;
    EXPECT_TRUE(definition.LoadXml("<!DOCTYPE r SYSTEM \"" + system + "\"><r/>")) << definition.LastError();
  }
  // Without a reader, the pipe is still listening.
  EXPECT_FALSE(::ConnectNamedPipe(pipe, nullptr));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING));
  ::CloseHandle(pipe);
}

// An outside definition named by address is never fetched: a listener on the
// loopback address sees no connection.
TEST(DomOnWindowsTest, OutsideDefinitionIsNeverFetched) {
  WSADATA data;
  ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(listener, INVALID_SOCKET);
  u_long nonBlocking = 1;
  ASSERT_EQ(::ioctlsocket(listener, FIONBIO, &nonBlocking), 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  int length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/manifest.dtd";

  DomDocument system;
  EXPECT_TRUE(system.LoadXml("<!DOCTYPE PrintJobs SYSTEM \"" + url + "\"><PrintJobs/>")) << system.LastError();
  DomDocument publicId;
  EXPECT_TRUE(publicId.LoadXml("<!DOCTYPE PrintJobs PUBLIC \"-//Corvane//DTD Manifest//EN\" \"" + url +
                               "\"><PrintJobs/>"))
      << publicId.LastError();
  DomDocument entity;
  EXPECT_FALSE(entity.LoadXml("<!DOCTYPE PrintJobs [<!ENTITY e SYSTEM \"" + url + "\">]><PrintJobs>&e;</PrintJobs>"));
  DomDocument file;
  const std::string path = ::testing::TempDir() + windows_test::UniqueName("outside-dtd") + ".xml";
  {
    const HANDLE out = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    const std::string text = "<!DOCTYPE PrintJobs SYSTEM \"" + url + "\"><PrintJobs/>";
    DWORD written = 0;
    ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(out);
  }
  EXPECT_TRUE(file.LoadFile(path)) << file.LastError();
  ::DeleteFileA(path.c_str());

  // A connection, had one been made, would wait in the backlog.
  const SOCKET accepted = ::accept(listener, nullptr, nullptr);
  const int error = ::WSAGetLastError();
  if (accepted != INVALID_SOCKET) ::closesocket(accepted);
  ::closesocket(listener);
  ::WSACleanup();
  EXPECT_EQ(accepted, INVALID_SOCKET);
  EXPECT_EQ(error, WSAEWOULDBLOCK);
}

// Namespace declarations are attributes in written order with their values,
// the default namespace's included, and an element's text carries the
// declarations it inherits.
TEST(DomOnWindowsTest, NamespaceDeclarationsAreAttributesAsWritten) {
  DomDocument document;
  ASSERT_TRUE(document.LoadXml(
      "<p:Root xmlns:p=\"urn:p\" b=\"1\" xmlns=\"urn:d&amp;x\" p:a=\"2\">"
      "<Job xmlns:q=\"urn:q\" q:c=\"3\"><Inner xmlns=\"\" d=\"4\"/></Job></p:Root>"))
      << document.LastError();
  const DomNode root = document.DocumentElement();
  EXPECT_EQ(Names(root.Attributes()), (std::vector<std::string>{"xmlns:p=urn:p", "b=1", "xmlns=urn:d&x", "p:a=2"}));
  const DomNode job = root.FirstChild();
  EXPECT_EQ(Names(job.Attributes()), (std::vector<std::string>{"xmlns:q=urn:q", "q:c=3"}));
  EXPECT_EQ(Names(job.FirstChild().Attributes()), (std::vector<std::string>{"xmlns=", "d=4"}));
  EXPECT_EQ(job.Xml(), "<Job xmlns:q=\"urn:q\" q:c=\"3\" xmlns:p=\"urn:p\" xmlns=\"urn:d&amp;x\">"
                       "<Inner xmlns=\"\" d=\"4\"/></Job>");
}

// The document's own children in order, whatever stands before and after
// the document element.
TEST(DomOnWindowsTest, EveryChildOfTheDocumentIsShown) {
  DomDocument document;
  ASSERT_TRUE(document.LoadXml("<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"r.dtd\"><!--before--><?pi data?>"
                               "<r/><!--after-->"))
      << document.LastError();
  std::vector<std::string> names;
  for (DomNode node = document.Document().FirstChild(); !node.IsNull(); node = node.NextSibling()) {
    names.push_back(node.Name() + ":" + node.Text());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"xml:", "#comment:before", "pi:data", "r:", "#comment:after"}));
}

// The limits of the Linux parser: the document element and 256 levels below
// it.
TEST(DomOnWindowsTest, DepthLimitIsTheLinuxParsers) {
  const auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<d>";
    for (int i = 0; i < depth; ++i) text += "</d>";
    return text;
  };
  DomDocument within;
  EXPECT_TRUE(within.LoadXml(nested(257))) << within.LastError();
  DomDocument over;
  EXPECT_FALSE(over.LoadXml(nested(258)));
  EXPECT_EQ(over.LastError(), "more than 256 levels of elements below the document element");
}

// What the system's component lets through and the program refuses, each
// with its reason.
TEST(DomOnWindowsTest, RefusalsGiveTheirReason) {
  struct Case {
    std::string text, reason;
  };
  const Case cases[] = {
      {"<!DOCTYPE r SYSTEM \"r.dtd\"><r a=\"&outside;\"/>", "undefined entity &outside;"},
      {"<!DOCTYPE r [<!ATTLIST r a CDATA \"1\">]><r/>", "attribute list declarations refused"},
      {"<a p:x=\"1\"/>", "namespace prefix p not declared"},
      {"<a xmlns:p=\"\"/>", "xmlns:p: an empty namespace name is not allowed"},
      {std::string("<a>\0</a>", 8), "NUL character in the document"},
  };
  for (const Case& c : cases) {
    DomDocument document;
    EXPECT_FALSE(document.LoadXml(c.text)) << c.text;
    EXPECT_EQ(document.LastError(), c.reason) << c.text;
  }
  // The system's parser says why it refuses.
  DomDocument broken;
  EXPECT_FALSE(broken.LoadXml("<a><b></a>"));
  EXPECT_FALSE(broken.LastError().empty());
}

}  // namespace
