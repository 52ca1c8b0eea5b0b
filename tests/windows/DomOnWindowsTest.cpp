// The DOM on the system's XML DOM: nothing outside the text is ever read,
// and the tree is the same as the Linux DOM's where the system's component
// shows less than the text holds.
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

// A pipe named as an outside entity or definition (the Linux tests name a
// FIFO): a reader would connect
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
