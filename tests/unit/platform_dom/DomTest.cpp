// The DOM accepts only well-formed XML and shows it as the classic DOM does.
#include "platform/dom/Dom.h"
#include "platform/text/TextConversion.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace {

using platform::DomDocument;
using platform::DomNode;
using platform::DomNodeType;

TEST(DomTest, RejectsTextThatIsNotWellFormed) {
  const char* const cases[] = {
      "<a/><b/>",                                  // two roots
      "<a/>tail",                                  // text after the root
      "<a x=\"1\" x=\"2\"/>",                      // duplicate attribute
      "<a>fish & chips</a>",                       // a bare ampersand
      "<a>&undefined;</a>",                        // an undefined entity
      "<p:a/>",                                    // an undeclared prefix
      "<a p:x=\"1\"/>",                            // an undeclared attribute prefix
      "<a>\x01</a>",                               // a control character
      "<a>\xC3\x28</a>",                           // invalid UTF-8
      "<a x=\"<\"/>",                              // "<" in an attribute
      "<a>]]></a>",                                // "]]>" in text
      "<a><!-- x -- y --></a>",                    // "--" in a comment
      "<a/><?xml version=\"1.0\"?>",               // a late declaration
      " <?xml version=\"1.0\"?><a/>",              // a declaration after white space
      "<a><b></a></b>",                            // crossed elements
      "<a",                                        // cut short
      "",                                          // nothing
      "<a xmlns:p=\"\"><p:b/></a>",                // a prefix bound to nothing
      "<a>&#0;</a>",                               // a character reference to NUL
  };
  for (const char* text : cases) {
    DomDocument document;
    EXPECT_FALSE(document.LoadXml(text)) << text;
    EXPECT_TRUE(document.DocumentElement().IsNull()) << text;
    EXPECT_FALSE(document.LastError().empty()) << text;
  }
}

TEST(DomTest, HostileDocumentsAreRejectedWithoutReadingAnything) {
  // Deeper than the parser's depth limit: never walked, never a stack overflow.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<d>";
  for (int i = 0; i < 5000; ++i) deep += "</d>";
  DomDocument deepDocument;
  EXPECT_FALSE(deepDocument.LoadXml(deep));

  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
  for (int i = 2; i <= 9; ++i) {
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&lol" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><lolz>&lol9;</lolz>";
  DomDocument laughsDocument;
  EXPECT_FALSE(laughsDocument.LoadXml(laughs));

#ifndef _WIN32  // the Windows tests have their own, with a named pipe
  // An external entity naming a local file: the file is never opened. A FIFO
  // would block any reader, so the test would hang if it were.
  const std::filesystem::path fifo = std::filesystem::path(::testing::TempDir()) / "dom-entity-fifo";
  std::filesystem::remove(fifo);
  ASSERT_EQ(std::system(("mkfifo '" + fifo.string() + "'").c_str()), 0);
  const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + fifo.string() +
                               "\">]><r>&x;</r>";
  DomDocument externalDocument;
  EXPECT_FALSE(externalDocument.LoadXml(external));
  // A document type naming the FIFO as its outside definition is accepted,
  // and the definition is never read.
  const std::string externalDtd = "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"file://" + fifo.string() + "\"><r/>";
  DomDocument dtdDocument;
  EXPECT_TRUE(dtdDocument.LoadXml(externalDtd)) << dtdDocument.LastError();
  std::filesystem::remove(fifo);
#endif
  // A plain document type without declarations does no harm.
  DomDocument plain;
  EXPECT_TRUE(plain.LoadXml("<!DOCTYPE r><r/>"));
}

// A document type that only names an outside definition is accepted; entity
// declarations, and entities only the outside definition could supply, are
// refused.
TEST(DomTest, DocumentTypesNamingAnOutsideDefinition) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"<!DOCTYPE PrintJobs SYSTEM \"manifest.dtd\"><PrintJobs><AutoFwDl/></PrintJobs>", true},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE PrintJobs SYSTEM 'manifest.dtd'>\n<PrintJobs/>", true},
      {"<!DOCTYPE PrintJobs PUBLIC \"-//Corvane//DTD Manifest//EN\" \"manifest.dtd\"><PrintJobs/>", true},
      {"<!DOCTYPE PrintJobs SYSTEM \"manifest.dtd\" [<!ELEMENT PrintJobs ANY>]><PrintJobs/>", true},
      {"<!DOCTYPE PrintJobs SYSTEM \"manifest.dtd\" [<!ENTITY e \"x\">]><PrintJobs>&e;</PrintJobs>", false},
      {"<!DOCTYPE PrintJobs SYSTEM \"manifest.dtd\" [<!ENTITY e \"x\">]><PrintJobs/>", false},
      {"<!DOCTYPE PrintJobs SYSTEM \"manifest.dtd\" [<!ENTITY e SYSTEM \"job.xml\">]><PrintJobs>&e;</PrintJobs>",
       false},
      {"<!DOCTYPE PrintJobs SYSTEM \"manifest.dtd\" [<!ENTITY % p SYSTEM \"more.dtd\"> %p;]><PrintJobs/>", false},
      {"<!DOCTYPE PrintJobs SYSTEM \"manifest.dtd\" [%p;]><PrintJobs/>", false},
      {"<!DOCTYPE PrintJobs SYSTEM \"manifest.dtd\"><PrintJobs>&outside;</PrintJobs>", false},
      {"<!DOCTYPE PrintJobs SYSTEM \"manifest.dtd\"><PrintJobs name=\"&outside;\"/>", false},
      // Attribute defaults would add attributes, and namespaces, the tree does not show.
      {"<!DOCTYPE PrintJobs [<!ATTLIST PrintJobs xmlns:p CDATA \"urn:p\">]><PrintJobs><p:a/></PrintJobs>", false},
      {"<!DOCTYPE PrintJobs [<!ATTLIST PrintJobs version CDATA #IMPLIED>]><PrintJobs/>", false},
      {"<!DOCTYPE PrintJobs [<!ENTITY e SYSTEM \"x.gif\" NDATA gif>]><PrintJobs/>", false},
  };
  for (const Case& c : cases) {
    DomDocument document;
    EXPECT_EQ(document.LoadXml(c.text), c.accepted) << c.text << ": " << document.LastError();
    EXPECT_EQ(document.DocumentElement().IsNull(), !c.accepted) << c.text;
  }
}

// A listener on the loopback address that accepts nothing by itself: a
// connection, had one been made, waits in its backlog.
class LoopbackListener {
 public:
  LoopbackListener() {
#ifdef _WIN32
    WSADATA data;
    started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    u_long nonBlocking = 1;
    if (socket_ == INVALID_SOCKET || ::ioctlsocket(socket_, FIONBIO, &nonBlocking) != 0) return;
    int length = sizeof address_;
#else
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return;
    socklen_t length = sizeof address_;
#endif
    address_.sin_family = AF_INET;
    address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address_), sizeof address_) == 0 &&
                 ::listen(socket_, 4) == 0 &&
                 ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address_), &length) == 0;
  }
  ~LoopbackListener() {
#ifdef _WIN32
    if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
    if (started_) ::WSACleanup();
#else
    if (socket_ >= 0) ::close(socket_);
#endif
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool Listening() const { return listening_; }
  unsigned Port() const { return ntohs(address_.sin_port); }

  // True when no connection waits.
  bool NoneConnected() {
#ifdef _WIN32
    const SOCKET accepted = ::accept(socket_, nullptr, nullptr);
    const bool none = accepted == INVALID_SOCKET && ::WSAGetLastError() == WSAEWOULDBLOCK;
    if (accepted != INVALID_SOCKET) ::closesocket(accepted);
#else
    const int accepted = ::accept(socket_, nullptr, nullptr);
    const bool none = accepted < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (accepted >= 0) ::close(accepted);
#endif
    return none;
  }

 private:
#ifdef _WIN32
  bool started_ = false;
  SOCKET socket_ = INVALID_SOCKET;
#else
  int socket_ = -1;
#endif
  sockaddr_in address_{};
  bool listening_ = false;
};

// An outside definition named by address is never fetched: a listener on the
// loopback address sees no connection.
TEST(DomTest, OutsideDefinitionIsNeverFetched) {
  LoopbackListener listener;
  ASSERT_TRUE(listener.Listening());
  const std::string url = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/manifest.dtd";

  DomDocument system;
  EXPECT_TRUE(system.LoadXml("<!DOCTYPE PrintJobs SYSTEM \"" + url + "\"><PrintJobs/>")) << system.LastError();
  DomDocument publicId;
  EXPECT_TRUE(publicId.LoadXml("<!DOCTYPE PrintJobs PUBLIC \"-//Corvane//DTD Manifest//EN\" \"" + url +
                               "\"><PrintJobs/>"))
      << publicId.LastError();
  DomDocument entity;
  EXPECT_FALSE(entity.LoadXml("<!DOCTYPE PrintJobs [<!ENTITY e SYSTEM \"" + url + "\">]><PrintJobs>&e;</PrintJobs>"));
  EXPECT_TRUE(listener.NoneConnected());
}

// A manifest file over a limit is refused with the reason, whatever it is
// encoded in, before the well-formedness check spends its time on it.
TEST(DomTest, FilesOverTheLimitsAreRefusedWithTheReason) {
  std::string attributes;
  for (std::size_t i = 0; i <= platform::kMaxAttributesPerElement; ++i) attributes += " a" + std::to_string(i) + "=''";
  const std::string tooMany = "<PrintJobs><AutoFwDl" + attributes + "/></PrintJobs>";
  const std::filesystem::path dir = ::testing::TempDir();
  struct Case {
    std::string name, bytes;
  };
  const Case cases[] = {
      {"many-attributes-utf8.xml", tooMany},
      {"many-attributes-utf16.xml", "\xFF\xFE" + platform::Utf8ToUtf16LeBytes(tooMany)},
      {"many-attributes-cp1252.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + tooMany},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
    DomDocument document;
    EXPECT_FALSE(document.LoadFile((dir / c.name).string())) << c.name;
    EXPECT_EQ(document.LastError(), "more than " + std::to_string(platform::kMaxAttributesPerElement) +
                                        " attributes in the element <AutoFwDl>")
        << c.name;
    EXPECT_TRUE(document.DocumentElement().IsNull()) << c.name;
  }
  // A long name is shown by its start, cut between characters.
  std::string name = "x";
  for (int i = 0; i < 100; ++i) name += "\xC3\xA9";
  DomDocument longName;
  EXPECT_FALSE(longName.LoadXml("<" + name + attributes + "/>"));
  EXPECT_EQ(longName.LastError(), "more than " + std::to_string(platform::kMaxAttributesPerElement) +
                                      " attributes in the element <" + name.substr(0, 63) + "...>");
}

TEST(DomTest, ShowsNamesPrefixesAndAttributesAsWritten) {
  DomDocument document;
  ASSERT_TRUE(document.LoadXml(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- first -->\n"
      "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\" b=\"2\" xmlns:dd=\"urn:d\" a=\"&amp;1\">\n"
      "  <dd:Date>2024-06-03</dd:Date>\n  <?target data?>\n</prdcfgdyn:ProductConfigDyn>"));
  DomNode node = document.Document().FirstChild();
  EXPECT_EQ(node.Type(), DomNodeType::ProcessingInstruction);
  EXPECT_EQ(node.Name(), "xml");
  node = node.NextSibling();
  EXPECT_EQ(node.Type(), DomNodeType::Comment);
  EXPECT_EQ(node.Name(), "#comment");
  node = node.NextSibling();
  ASSERT_EQ(node, document.DocumentElement());
  EXPECT_EQ(node.Name(), "prdcfgdyn:ProductConfigDyn");
  const std::vector<platform::DomAttribute> attributes = node.Attributes();
  ASSERT_EQ(attributes.size(), 4u);
  const std::vector<std::string> names{attributes[0].name, attributes[1].name, attributes[2].name,
                                       attributes[3].name};
  EXPECT_EQ(names, (std::vector<std::string>{"xmlns:prdcfgdyn", "b", "xmlns:dd", "a"}));
  EXPECT_EQ(attributes[3].value, "&1");
  EXPECT_TRUE(node.FirstChild().FirstChild().Attributes().empty());
  const DomNode date = node.FirstChild();
  EXPECT_EQ(date.Name(), "dd:Date");
  EXPECT_EQ(date.FirstChild().Type(), DomNodeType::Text);
  EXPECT_EQ(date.FirstChild().Text(), "2024-06-03");
  EXPECT_EQ(date.NextSibling().Type(), DomNodeType::ProcessingInstruction);
  EXPECT_EQ(date.NextSibling().NextSibling(), DomNode());
  // Text handed over as Unicode ignores its encoding declaration.
  DomDocument unicode;
  ASSERT_TRUE(unicode.LoadXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>"));
  EXPECT_EQ(unicode.DocumentElement().FirstChild().Text(), "\xC3\xA9");
}

TEST(DomTest, LoadsFilesInTheirOwnEncoding) {
  const std::filesystem::path dir = ::testing::TempDir();
  struct Case {
    std::string name, bytes;
  };
  const Case cases[] = {
      {"utf8.xml", "<PrintJobs><a n=\"\xC3\xA9\"/></PrintJobs>"},
      {"utf8bom.xml", "\xEF\xBB\xBF<PrintJobs><a n=\"\xC3\xA9\"/></PrintJobs>"},
      {"latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><PrintJobs><a n=\"\xE9\"/></PrintJobs>"},
      {"utf16.xml", "\xFF\xFE" + platform::Utf8ToUtf16LeBytes("<PrintJobs><a n=\"\xC3\xA9\"/></PrintJobs>")},
      {"cp1252-single-quotes.xml",
       "<?xml version='1.0' encoding='windows-1252' standalone='yes'?><PrintJobs><a n=\"\xE9\"/></PrintJobs>"},
      {"latin9-blanks.xml",
       "<?xml version=\"1.0\"\n   encoding = \"iso-8859-15\" ?>\n<PrintJobs><a n=\"\xE9\"/></PrintJobs>"},
      {"utf8bom-cp1252.xml",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?><PrintJobs><a n=\"\xE9\"/></PrintJobs>"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
    DomDocument document;
    ASSERT_TRUE(document.LoadFile((dir / c.name).string())) << c.name << ": " << document.LastError();
    const DomNode a = document.DocumentElement().FirstChild();
    ASSERT_EQ(a.Attributes().size(), 1u) << c.name;
    EXPECT_EQ(a.Attributes()[0].value, "\xC3\xA9") << c.name;
    // A declaration that is kept names the encoding the tree holds.
    const DomNode first = document.Document().FirstChild();
    if (first.Type() == DomNodeType::ProcessingInstruction) {
      const std::string declaration = first.Xml();
      EXPECT_TRUE(declaration.find("encoding=\"UTF-8\"") != std::string::npos ||
                  declaration.find("encoding='UTF-8'") != std::string::npos ||
                  declaration.find("encoding") == std::string::npos)
          << c.name << ": " << declaration;
    }
  }
  DomDocument missing;
  EXPECT_FALSE(missing.LoadFile((dir / "no-such-file.xml").string()));
}

TEST(DomTest, ElementXmlStandsOnItsOwn) {
  DomDocument document;
  ASSERT_TRUE(document.LoadXml(
      "<PrintJobs xmlns=\"urn:default\" xmlns:x=\"urn:x\" other=\"1\"><Job x:a=\"&lt;1&gt;\"><f>a&amp;b</f></Job>"
      "</PrintJobs>"));
  const std::string xml = document.DocumentElement().FirstChild().Xml();
  DomDocument reparsed;
  ASSERT_TRUE(reparsed.LoadXml(xml)) << xml;
  const DomNode job = reparsed.DocumentElement();
  EXPECT_EQ(job.Name(), "Job");
  ASSERT_FALSE(job.Attributes().empty());
  EXPECT_EQ(job.Attributes()[0].name, "x:a");
  EXPECT_EQ(job.Attributes()[0].value, "<1>");
  EXPECT_EQ(job.FirstChild().FirstChild().Text(), "a&b");
  EXPECT_EQ(xml.find("other="), std::string::npos);
}

// Bytes from a printer that name their encoding are read in it, as a file
// is; bytes that name none are left to the caller's character set.
struct DeclaredEncodingCase {
  const char* name;
  std::string bytes;
  platform::DeclaredEncoding result;
  std::string text;  // the root element's text once the UTF-8 is loaded
};

class DeclaredEncodingTest : public ::testing::TestWithParam<DeclaredEncodingCase> {};

TEST_P(DeclaredEncodingTest, ReadsTheBytesInTheEncodingTheyName) {
  const DeclaredEncodingCase& c = GetParam();
  std::string utf8 = "untouched";
  std::string reason;
  EXPECT_EQ(platform::DecodeDeclaredXml(c.bytes, utf8, reason), c.result) << reason;
  if (c.result != platform::DeclaredEncoding::kFollowed) {
    EXPECT_EQ(utf8, "untouched");
    EXPECT_EQ(reason.empty(), c.result == platform::DeclaredEncoding::kNone);
    return;
  }
  DomDocument document;
  ASSERT_TRUE(document.LoadXml(utf8)) << document.LastError();
  EXPECT_EQ(document.DocumentElement().FirstChild().Text(), c.text);
  // The text never claims the encoding it was read in.
  const std::size_t declared = utf8.find("encoding=");
  if (declared != std::string::npos) {
    EXPECT_EQ(utf8.substr(declared + 10, 5), "UTF-8") << utf8;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DeclaredEncodingTest,
    ::testing::Values(
        DeclaredEncodingCase{"undeclared", "<a>\xE9</a>", platform::DeclaredEncoding::kNone, ""},
        DeclaredEncodingCase{"declaration_without_encoding", "<?xml version=\"1.0\"?><a>\xE9</a>",
                             platform::DeclaredEncoding::kNone, ""},
        DeclaredEncodingCase{"utf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA9</a>",
                             platform::DeclaredEncoding::kFollowed, "\xC3\xA9"},
        DeclaredEncodingCase{"utf8_byte_order_mark", "\xEF\xBB\xBF<a>\xC3\xA9</a>",
                             platform::DeclaredEncoding::kFollowed, "\xC3\xA9"},
        DeclaredEncodingCase{"latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>100% s\xE9rie</a>",
                             platform::DeclaredEncoding::kFollowed, "100% s\xC3\xA9rie"},
        DeclaredEncodingCase{"cp1252_single_quotes", "<?xml version='1.0' encoding='windows-1252'?><a>\x80</a>",
                             platform::DeclaredEncoding::kFollowed, "\xE2\x82\xAC"},
        DeclaredEncodingCase{"utf16_byte_order_mark",
                             "\xFF\xFE" + platform::Utf8ToUtf16LeBytes("<a>\xC3\xA9</a>"),
                             platform::DeclaredEncoding::kFollowed, "\xC3\xA9"},
        DeclaredEncodingCase{"unknown_encoding", "<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><a/>",
                             platform::DeclaredEncoding::kUnusable, ""}),
    [](const ::testing::TestParamInfo<DeclaredEncodingCase>& info) { return std::string(info.param.name); });

}  // namespace
