// Manifests written in other encodings than UTF-8 give the same jobs as their
// UTF-8 twins: the job element's text, and what the section readers take from
// it, are the same whatever encoding the manifest file declares.
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/dom/Dom.h"
#include "xml/AutoFwDl_PrintJob.h"
#include "xml/CustomPrnDl_PrintJob.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

#ifdef _WIN32
// The UTF-8 text in another encoding, converted by the system's code pages
// (not by the code under test).
std::string Encode(const std::string& utf8, const char* encoding) {
  // Held as a std::string so that the comparisons below compare characters and not pointers.
  const std::string name = encoding;
  // With a null buffer the call only returns the number of wide characters needed. The length is
  // passed explicitly, so no terminating null is counted or converted.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  // Wide characters on Windows are already UTF-16 units, so just the byte order is left to choose.
  // The unit 0x65E5 becomes E5 65 in little endian and 65 E5 in big endian. A surrogate pair
  // passes through as two units.
  if (name == "UTF-16LE" || name == "UTF-16BE") {
    std::string out;
    for (const wchar_t unit : wide) {
      const char high = static_cast<char>(unit >> 8);
      const char low = static_cast<char>(unit & 0xFF);
      out += name == "UTF-16LE" ? std::string{low, high} : std::string{high, low};
    }
    return out;
  }
  // A name missing from this list gives 0, which Windows would take as the system's default code
  // page. The check at the end turns that into a test failure, so a new case needs its code page
  // added here.
  const UINT codePage = name == "WINDOWS-1252" ? 1252
                        : name == "WINDOWS-1250" ? 1250
                        : name == "ISO-8859-15"  ? 28605
                        : name == "SHIFT_JIS"    ? 932
                                                 : 0;
  BOOL lossy = FALSE;
  // lossy is set when a character has no equivalent and the default character is used in its
  // place. The encoded file would then differ from its twin before the reader had seen it.
  const int size = ::WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, &lossy);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), length, out.data(), size, nullptr, &lossy);
  EXPECT_TRUE(codePage != 0 && size > 0 && !lossy) << "the text does not fit " << encoding;
  return out;
}
#else
// The UTF-8 text in another encoding, converted by the C library's iconv (not
// by the code under test).
std::string Encode(const std::string& utf8, const char* encoding) {
  // iconv_open takes the target encoding first and the source second. It reports failure with -1
  // cast to iconv_t and not with null, hence the comparison below.
  iconv_t converter = ::iconv_open(encoding, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "no converter to " << encoding;
    return {};
  }
  // iconv wants a pointer to non-const input, so it works on a copy.
  std::string in = utf8;
  // Four output bytes for each input byte plus 16 to spare is ample here: ASCII merely doubles in
  // UTF-16.
  std::string out(in.size() * 4 + 16, '\0');
  char* from = in.data();
  std::size_t fromLeft = in.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  // iconv moves both pointers and counts both sizes down as it goes. A result of -1 covers a
  // character that the target lacks as well as a full buffer.
  const std::size_t converted = ::iconv(converter, &from, &fromLeft, &to, &toLeft);
  ::iconv_close(converter);
  EXPECT_NE(converted, static_cast<std::size_t>(-1)) << "the text does not fit " << encoding;
  // toLeft is what was not used. With 100 ASCII bytes going to UTF-16, the buffer has 416 bytes,
  // 216 are left over and the result is cut to 200.
  out.resize(out.size() - toLeft);
  return out;
}
#endif

// The declared name and the converter's name are separate because a manifest can declare plain
// UTF-16, while the converter must be told the byte order. The byte order mark is separate too, as
// the converters with a named order write none.
struct EncodingCase {
  const char* name;
  const char* declared;  // the declaration's encoding; nullptr: no declaration
  const char* iconvName;
  const char* byteOrderMark;
  const char* text;  // UTF-8; characters the encoding has, outside ASCII
};

// Some literals are split before a letter such as e, d or a. A hex escape takes in as many hex
// digits as follow, so without the split that letter would become part of the byte.
const EncodingCase kEncodingCases[] = {
    {"Windows1252", "windows-1252", "WINDOWS-1252", "",
     "Mise \xC3\xA0 jour \xE2\x80\x93 \xE2\x80\x98Gr\xC3\xB6\xC3\x9F" "e\xE2\x80\x99 \xE2\x82\xAC \xC5\x93"},
    {"Windows1250", "windows-1250", "WINDOWS-1250", "",
     "Aktualizace \xE2\x80\x93 \xC5\x81\xC3\xB3" "d\xC5\xBA \xC5\xBEluou\xC4\x8Dk\xC3\xBD \xE2\x80\x9E" "a\xE2\x80\x9D"},
    {"Iso885915", "ISO-8859-15", "ISO-8859-15", "", "Mise \xC3\xA0 jour \xE2\x82\xAC \xC5\x93 \xC5\xB8 \xC5\xA0"},
    {"Utf16LittleEndianWithBom", "UTF-16", "UTF-16LE", "\xFF\xFE",
     "Mise \xC3\xA0 jour \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC \xF0\x9F\x96\xA8"},
    {"Utf16BigEndianWithBom", "UTF-16", "UTF-16BE", "\xFE\xFF", "Mise \xC3\xA0 jour \xE6\x97\xA5\xE6\x9C\xAC"},
    {"Utf16WithBomNoDeclaration", nullptr, "UTF-16LE", "\xFF\xFE", "Mise \xC3\xA0 jour \xE6\x97\xA5\xE6\x9C\xAC"},
    {"Utf16LittleEndianWithoutBom", "UTF-16", "UTF-16LE", "", "Mise \xC3\xA0 jour \xE6\x97\xA5\xE6\x9C\xAC"},
    {"Utf16BigEndianWithoutBom", "UTF-16", "UTF-16BE", "", "Mise \xC3\xA0 jour \xE6\x97\xA5\xE6\x9C\xAC"},
    // Kanji, full-width kana and half-width katakana (one byte each, three in UTF-8).
    {"ShiftJis", "Shift_JIS", "SHIFT_JIS", "",
     "\xE3\x83\x95\xE3\x82\xA1\xE3\x83\xBC\xE3\x83\xA0\xE6\x9B\xB4\xE6\x96\xB0 "
     "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85"},
};

// A manifest with the text in names, attribute values, element text and a
// comment, declaring `declared` (or nothing).
std::string Manifest(const char* declared, const std::string& text) {
  // The text is inserted without escaping, so a case must not contain quotes, ampersands, angle
  // brackets or a double hyphen. A comma would break the expected model names, since the models
  // attribute is a comma-separated list.
  std::string xml;
  // The result is still UTF-8 here, whatever it declares; the declaration becomes true once Encode
  // has converted the whole text. Without a declaration the parser has just the byte order mark to
  // go by.
  if (declared != nullptr) xml += "<?xml version=\"1.0\" encoding=\"" + std::string(declared) + "\"?>\n";
  xml += "<PrintJobs>\n  <!-- " + text + " -->\n";
  xml += "  <AutoFwDl name=\"" + text + "\" registryLocation=\"SOFTWARE/" + text + "\">\n";
  xml += "    <NotReadyStates><NotReadyState>" + text + "</NotReadyState></NotReadyStates>\n";
  xml += "    <DownloadFile ready=\"true\" version=\"20260101\" busytime=\"2.5\" models=\"" + text + " 500, " + text +
         " 520\">" + text + ".rfu</DownloadFile>\n";
  xml += "  </AutoFwDl>\n";
  xml += "  <CustomPrnDl name=\"" + text + "\" mode=\"REGULAR\">\n";
  xml += "    <DownloadFile language=\"frww\" printOrder=\"1\" pageSize=\"A4\">" + text + ".prn</DownloadFile>\n";
  xml += "    <ExitStates><ExitState>" + text + "</ExitState></ExitStates>\n";
  xml += "  </CustomPrnDl>\n</PrintJobs>\n";
  return xml;
}

// What the dispatcher sees in a manifest file: the texts of the children of
// PrintJobs (the element's XML, or a comment's text).
struct LoadedManifest {
  // For these manifests the children are the comment at 0, AutoFwDl at 1 and CustomPrnDl at 2. The
  // declaration stays empty when the file has none.
  bool loaded = false;
  std::string declaration;
  std::vector<std::string> children;
};

LoadedManifest Load(const std::string& path) {
  LoadedManifest result;
  platform::DomDocument manifest;
  result.loaded = manifest.LoadFile(path);
  // A function that returns a value cannot use ASSERT, so the failure is recorded here and the
  // test itself stops on the loaded flag.
  EXPECT_TRUE(result.loaded) << path << ": " << manifest.LastError();
  const platform::DomNode first = manifest.Document().FirstChild();
  // The DOM presents the XML declaration as a processing instruction in front of the root. Without
  // a declaration the first node is the root, and nothing is stored.
  if (!first.IsNull() && first.Type() == platform::DomNodeType::ProcessingInstruction) {
    result.declaration = first.Xml();
  }
  // The manifest has line breaks and indents between its elements. The test's count of three
  // children relies on the DOM not returning those as nodes of their own.
  for (auto node = manifest.DocumentElement().FirstChild(); !node.IsNull(); node = node.NextSibling()) {
    result.children.push_back(node.Type() == platform::DomNodeType::Element ? node.Xml() : node.Text());
  }
  return result;
}

class ManifestEncodingTest : public ::testing::TestWithParam<EncodingCase> {
 protected:
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // files in the shared temporary directory.
    const std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / (std::to_string(::getpid()) + "-" + name);
    // Binary mode matters on Windows, where text mode would put a single byte before each line
    // feed and so break UTF-16. The stream is a temporary, so it is flushed and closed before the
    // path is returned and read.
    std::ofstream(path, std::ios::binary) << bytes;
    written_.push_back(path);
    return path.string();
  }
  // The destructor also runs after a failed assertion has left the test early, so the files are
  // removed in that case too.
  ~ManifestEncodingTest() override {
    for (const auto& path : written_) std::filesystem::remove(path);
  }

 private:
  std::vector<std::filesystem::path> written_;
};

TEST_P(ManifestEncodingTest, GivesTheSameJobsAsItsUtf8Twin) {
  const EncodingCase& c = GetParam();
  const std::string text = c.text;
  // The twin carries a UTF-8 declaration even in the case whose encoded file has none.
  const std::string twinPath = WriteFile(std::string(c.name) + "-twin.xml", Manifest("UTF-8", text));
  // The declaration is converted along with the rest, and the mark's raw bytes are put in front
  // afterwards. UTF-16 output contains zero bytes, so it has to stay a std::string with its length
  // all the way to the file.
  const std::string encodedPath = WriteFile(
      std::string(c.name) + ".xml", c.byteOrderMark + Encode(Manifest(c.declared, text), c.iconvName));

  const LoadedManifest twin = Load(twinPath);
  const LoadedManifest encoded = Load(encodedPath);
  ASSERT_TRUE(twin.loaded && encoded.loaded);
  // The indexes used below depend on this count.
  ASSERT_EQ(encoded.children.size(), 3u);
  EXPECT_EQ(encoded.children, twin.children);
  // Equality with the twin would also hold if both files were read wrongly in the same way, so the
  // comment is compared with the known text. The spaces are those that Manifest writes around it.
  EXPECT_EQ(encoded.children[0], " " + text + " ");
  // The tree holds UTF-8, and its declaration says so.
  if (c.declared != nullptr) {
    EXPECT_THAT(encoded.declaration, HasSubstr("encoding=\"UTF-8\""));
    EXPECT_THAT(encoded.declaration, Not(HasSubstr(c.declared)));
  }

  // The section readers take the same values from the job texts.
  AutoFwDl_PrintJob autoFwDl;
  ASSERT_TRUE(autoFwDl.Load_XML_Buffer(encoded.children[1]));
  EXPECT_EQ(autoFwDl.name, text);
  EXPECT_EQ(autoFwDl.registryLocation, "SOFTWARE/" + text);
  EXPECT_THAT(autoFwDl.notReadyStates, ElementsAre(text));
  ASSERT_EQ(autoFwDl.models.size(), 1u);
  EXPECT_EQ(autoFwDl.models[0].fileName, text + ".rfu");
  EXPECT_EQ(autoFwDl.models[0].version, "20260101");
  // The manifest has a space after the comma, and the second model must come out without it.
  EXPECT_THAT(autoFwDl.models[0].models, ElementsAre(text + " 500", text + " 520"));

  CustomPrnDl_PrintJob customPrnDl;
  ASSERT_TRUE(customPrnDl.Load_XML_Buffer(encoded.children[2]));
  EXPECT_EQ(customPrnDl.name, text);
  EXPECT_EQ(customPrnDl.mode, "REGULAR");
  EXPECT_THAT(customPrnDl.exitStates, ElementsAre(text));
  ASSERT_EQ(customPrnDl.downloadFiles.size(), 1u);
  EXPECT_EQ(customPrnDl.downloadFiles[0].fileName, text + ".prn");
  EXPECT_EQ(customPrnDl.downloadFiles[0].pageSize, "A4");
}

// The case names become part of the test names, where googletest accepts letters and digits but no
// hyphens. They must also differ from one another, and the temporary files are named after them.
INSTANTIATE_TEST_SUITE_P(Encodings, ManifestEncodingTest, ::testing::ValuesIn(kEncodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
