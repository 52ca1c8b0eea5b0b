/*
 * Drives XML_PARSER over small documents in memory through a subclass that logs tag, path and text
 * at each visit and can pass itself to a lambda. Checks inside a lambda see the parser in the
 * middle of its walk, while those after the load call judge the finished log. The walk runs inside
 * Load_XML_Buffer, so locals captured by a lambda are filled once that call returns.
 */
#include "xml/XML_PARSER.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Records what the walk shows at every node.
class RecordingParser : public XML_PARSER {
 public:
  struct Visit {
    std::string tag, path, text;
    bool operator==(const Visit&) const = default;
  };
  std::vector<Visit> visits;
  std::function<void(RecordingParser&)> onNode;

  // Logs the visit before the callback runs, so queries made by onNode cannot alter the entry.
  void Process_Node() override {
    visits.push_back({Tag(), Path(), Text()});
    if (onNode) onNode(*this);
  }
};

// Lets gmock print a visit in readable form when a match fails.
std::ostream& operator<<(std::ostream& out, const RecordingParser::Visit& v) {
  return out << "{" << v.tag << ", " << v.path << ", " << v.text << "}";
}

TEST(XmlParserTest, WalkOrderTagsAndPaths) {
  RecordingParser parser;
  ASSERT_TRUE(parser.Load_XML_Buffer(std::string(
      "<?xml version=\"1.0\"?><AutoFwDl><DownloadFile>fw.rfu</DownloadFile><!--c--><![CDATA[raw]]></AutoFwDl>")));
  using V = RecordingParser::Visit;
  // A path names the ancestors and leaves out the node's own tag: the text "fw.rfu" has a path
  // ending in <DownloadFile>, the element around it one ending in <AutoFwDl>. The comment node is
  // visited but shows no text.
  EXPECT_THAT(parser.visits,
              ElementsAre(V{"<#document>", "", ""},
                          // The declaration changes nothing: the document's values show again.
                          V{"<#document>", "<#document>", ""}, V{"<AutoFwDl>", "<#document>", ""},
                          V{"<DownloadFile>", "<#document><AutoFwDl>", ""},
                          V{"<#TEXT#>", "<#document><AutoFwDl><DownloadFile>", "fw.rfu"},
                          V{"<#comment>", "<#document><AutoFwDl>", ""},
                          V{"<#CDATA#>", "<#document><AutoFwDl>", "raw"}));
}

TEST(XmlParserTest, PathsByTagsOrByBlankSeparatedNames) {
  // The flags start as false, so the two EXPECT_TRUE checks at the end also fail if the text node
  // is never visited.
  struct Seen {
    bool atElement = false, atText = false, atElementByNames = false, atTextByNames = false;
  } seen;
  RecordingParser parser;
  parser.onNode = [&](RecordingParser& p) {
    if (p.Is_Tag("DownloadFile")) {
      // At the element itself the path still ends in its parent, so neither spelling matches here.
      // Both match one level down, at the text.
      seen.atElement = p.Is_Path("<AutoFwDl><DownloadFile>");
      seen.atElementByNames = p.Is_Path("AutoFwDl DownloadFile");
    }
    if (p.Is_Text_Node()) {
      seen.atText = p.Is_Path("<AutoFwDl><DownloadFile>");
      seen.atTextByNames = p.Is_Path("AutoFwDl DownloadFile");
      EXPECT_FALSE(p.Is_Path("<AutoFwDl>"));  // the path must end with it
      EXPECT_TRUE(p.Is_Path("<DownloadFile>"));
    }
    if (p.Is_Document_Node()) {
      EXPECT_TRUE(p.Is_Tag("<#document>"));
    }
  };
  ASSERT_TRUE(parser.Load_XML_Buffer(std::string("<AutoFwDl><DownloadFile>fw</DownloadFile></AutoFwDl>")));
  EXPECT_FALSE(seen.atElement);
  EXPECT_FALSE(seen.atElementByNames);
  EXPECT_TRUE(seen.atText);
  EXPECT_TRUE(seen.atTextByNames);
}

TEST(XmlParserTest, TextValueIsTheFirstTextChildOnly) {
  std::map<std::string, std::string> values;
  RecordingParser reader;
  reader.onNode = [&](RecordingParser& p) {
    for (const char* name : {"mixed", "cdata", "empty"}) {
      if (p.Is_Tag(name)) {
        // On an element this looks at the children: "mixed" gives "first", without "inner" or
        // "second". A CDATA child does not count as text, although the CDATA node itself gives
        // "raw".
        values[name] = p.Get_TextValue();
        // The element's own attributes are still there after the look.
        EXPECT_EQ(p.Get_Attribute_Count(), std::string(name) == "mixed" ? 1 : 0);
      }
    }
    if (p.Is_Tag("#CDATA#")) values["cdata-node"] = p.Get_TextValue();
  };
  ASSERT_TRUE(reader.Load_XML_Buffer(std::string(
      "<r><mixed a=\"1\">first<child>inner</child>second</mixed><cdata><![CDATA[raw]]></cdata><empty/></r>")));
  EXPECT_EQ(values["mixed"], "first");
  EXPECT_EQ(values["cdata"], "");
  EXPECT_EQ(values["cdata-node"], "raw");
  EXPECT_EQ(values["empty"], "");
}

TEST(XmlParserTest, AttributeQueries) {
  RecordingParser parser;
  parser.onNode = [](RecordingParser& p) {
    if (!p.Is_Tag("e")) return;
    EXPECT_EQ(p.Get_Attribute_Count(), 2);
    EXPECT_EQ(p.Get_Attribute_Name(0), "xmlns:dd");
    EXPECT_EQ(p.Get_Attribute_Value(1), "2");
    // With two attributes the valid indexes are 0 and 1. An index outside them gives an empty
    // string and leaves the reason in Status, which is read here before the next call replaces it.
    EXPECT_EQ(p.Get_Attribute_Name(2), "");
    EXPECT_EQ(p.Status(), "XML_PARSER::Get_Attribute_Name(int) failed");
    EXPECT_EQ(p.Get_Attribute_Value(-1), "");
    EXPECT_EQ(p.Status(), "XML_PARSER::Get_Attribute_Value(int) failed");
    // A name that is found selects the attribute returned by the Get_Attribute_Value without
    // arguments. Names are case-sensitive, so "B" is not found and that call then returns an error
    // text as its value.
    EXPECT_TRUE(p.Is_Having_Attribute("b"));
    EXPECT_EQ(p.Get_Attribute_Value(), "2");
    EXPECT_EQ(p.Status(), "Success");
    EXPECT_FALSE(p.Is_Having_Attribute("B"));
    EXPECT_EQ(p.Get_Attribute_Value(), "XML_PARSER::Get_Attribute_Value()  : Can't Retrieve an Attribute");
  };
  ASSERT_TRUE(parser.Load_XML_Buffer(std::string("<e xmlns:dd=\"urn:d\" b=\"2\"/>")));
}

TEST(XmlParserTest, TextThatIsNotXmlVisitsOnlyTheDocumentNode) {
  // None of these is one well-formed root element. The document node is visited all the same and
  // Status stays "Success", so the failure shows in the return value and in LoadProblem.
  for (const char* bad : {"", "<a>", "<a></b>", "text", "<a/><b/>", "<html><body>404</html>"}) {
    RecordingParser parser;
    EXPECT_FALSE(parser.Load_XML_Buffer(std::string(bad))) << bad;
    EXPECT_EQ(parser.visits.size(), 1u) << bad;
    EXPECT_EQ(parser.Status(), "Success");
    EXPECT_FALSE(parser.LoadProblem().empty());
  }
  RecordingParser parser;
  // A null pointer, unlike malformed text, starts no walk at all and reports through Status.
  EXPECT_FALSE(parser.Load_XML_Buffer(nullptr));
  EXPECT_EQ(parser.Status(), "XML buffer pointer NULL, no Document to parse");
  EXPECT_TRUE(parser.visits.empty());
}

TEST(XmlParserTest, WhiteSpaceBetweenElementsIsNotAText) {
  RecordingParser parser;
  ASSERT_TRUE(parser.Load_XML_Buffer(std::string("<a>\n  <b> x </b>\n</a>")));
  // The four visits are the document, a, b and the text in b. The line breaks around b give no
  // visit, while the blanks inside its text are kept.
  ASSERT_EQ(parser.visits.size(), 4u);
  EXPECT_EQ(parser.visits[3].text, " x ");
}

}  // namespace
