// What each form of value line in a store gives: the type and the bytes as
// the classic registry holds them, in each file encoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "StoreTestFolder.h"
#include "platform/registry/FileRegistry.h"
#include "platform/registry/RegFileEncoding.h"

namespace platform {
namespace {

using store_test::StoreTestFolder;

// Builds the expected bytes of a string value: UTF-16 code units, low byte first, then a
// terminating zero unit. Sz(u"A") gives 41 00 00 00. A character above U+FFFF takes two units, so
// U+1F5A8 becomes D83D DDA8 and is stored as 3D D8 A8 DD before the terminator.
std::vector<uint8_t> Sz(const std::u16string& text) {
  std::vector<uint8_t> bytes;
  for (const char16_t unit : text + u'\0') {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

struct ValueLineCase {
  // May hold several store lines parted by \n, which StoreBytes turns into CR LF.
  std::string lines;  // below the key line
  // The name to ask for, which may differ in case from the one in the lines; empty means the
  // default value, written as @.
  std::string name;
  RegType type;
  std::vector<uint8_t> data;
};

// A dword is expected low byte first, so FEDCBA98 reads back as 98 BA DC FE. The number in
// hex(...) is itself hexadecimal, hence type 11 for hex(b). A backslash at a line's end continues
// the byte list, which makes the three Expand lines one value, "%TMP%" with its terminator. Where
// a name occurs twice the later line wins, without regard to case and also after a deletion.
const std::vector<ValueLineCase> kCases = {
    {"\"Port\"=\"USB001\"", "Port", RegType::Sz, Sz(u"USB001")},
    {"\"Path\"=\"C:\\\\Program Files\\\\\\\"Corvane\\\"\"", "Path", RegType::Sz,
     Sz(u"C:\\Program Files\\\"Corvane\"")},
    {"\"Empty\"=\"\"", "Empty", RegType::Sz, {0, 0}},
    {"\"Semi\"=\"a;b=c [d]\"", "Semi", RegType::Sz, Sz(u"a;b=c [d]")},
    {"\"Text\"=\"Grüße €\"", "Text", RegType::Sz, Sz(u"Grüße €")},
    {"\"Emoji\"=\"\xF0\x9F\x96\xA8\"", "Emoji", RegType::Sz, Sz(u"\U0001F5A8")},
    {"@=\"default\"", "", RegType::Sz, Sz(u"default")},
    {"\"@\"=\"at\"", "@", RegType::Sz, Sz(u"at")},
    {"\"Spaced\" =  \"x\"  ", "Spaced", RegType::Sz, Sz(u"x")},
    {"\"Count\"=dword:0000001f", "Count", RegType::Dword, {0x1F, 0, 0, 0}},
    {"\"Big\"=DWORD:FEDCBA98", "Big", RegType::Dword, {0x98, 0xBA, 0xDC, 0xFE}},
    {"\"Short\"=dword:7", "Short", RegType::Dword, {7, 0, 0, 0}},
    {"\"Bin\"=hex:01,ab,FF", "Bin", RegType::Binary, {0x01, 0xAB, 0xFF}},
    {"\"NoBytes\"=hex:", "NoBytes", RegType::Binary, {}},
    {"\"Expand\"=hex(2):25,00,54,00,\\\n  4d,00,50,00,\\\n  25,00,00,00", "Expand",
     RegType::ExpandSz, Sz(u"%TMP%")},
    {"\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00",
     "Multi",
     RegType::MultiSz,
     {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}},
    {"\"Raw\"=hex(1):41,00,00,00", "Raw", RegType::Sz, Sz(u"A")},
    {"\"Qword\"=hex(b):01,02,03,04,05,06,07,08",
     "Qword",
     static_cast<RegType>(11),
     {1, 2, 3, 4, 5, 6, 7, 8}},
    {"\"Twice\"=\"first\"\n\"TWICE\"=\"second\"", "twice", RegType::Sz, Sz(u"second")},
    {"\"Back\"=-\n\"Back\"=\"again\"", "Back", RegType::Sz, Sz(u"again")},
};

class ValueLineTest : public ::testing::TestWithParam<RegFileEncoding> {
 protected:
  // The store text with the key line and the case's lines, in the encoding
  // under test, with CR LF line ends.
  std::string StoreBytes(const std::string& lines) const {
    std::string text =
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n" + lines +
        "\n\n";
    std::string crlf;
    // The line ends are changed before encoding, while a newline is still one byte. In UTF-16 it
    // takes two, and a lone CR byte put in front would shift all units after it.
    for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return EncodeRegFile(crlf, GetParam());
  }

  StoreTestFolder folder_;
};

TEST_P(ValueLineTest, GivesTypeAndBytes) {
  for (const ValueLineCase& c : kCases) {
    SCOPED_TRACE(c.lines);
    store_test::WriteBytes(folder_.Store(), StoreBytes(c.lines));
    // A new registry for each case, made after the store is rewritten, so that nothing read for
    // the case before can answer.
    FileRegistry registry(folder_.Store());
    RegValue value;
    // An assertion here ends the whole loop, since type and data mean nothing after a failed read;
    // the trace names the case.
    ASSERT_EQ(registry.QueryValue("SOFTWARE\\Test", c.name, value), RegStatus::Ok)
        << registry.LastProblem();
    EXPECT_EQ(value.type, c.type);
    EXPECT_EQ(value.data, c.data);
  }
}

TEST_P(ValueLineTest, DeletedOrMissingValueIsNotFound) {
  store_test::WriteBytes(folder_.Store(), StoreBytes("\"Gone\"=\"x\"\n\"Gone\"=-"));
  FileRegistry registry(folder_.Store());
  RegValue value;
  EXPECT_EQ(registry.QueryValue("SOFTWARE\\Test", "Gone", value), RegStatus::NotFound);
  EXPECT_EQ(registry.QueryValue("SOFTWARE\\Test", "Never", value), RegStatus::NotFound);
  // Checked right after the query it belongs to, before the next failing one can replace the text.
  EXPECT_NE(registry.LastProblem().find("\"Never\""), std::string::npos) << registry.LastProblem();
  EXPECT_EQ(registry.QueryValue("SOFTWARE\\Other", "Gone", value), RegStatus::NotFound);
}

INSTANTIATE_TEST_SUITE_P(Encodings, ValueLineTest,
                         ::testing::Values(RegFileEncoding::Utf8, RegFileEncoding::Utf8Bom,
                                           RegFileEncoding::Utf16LeBom),
                         [](const auto& info) {
                           // Gives readable test names in place of index numbers; GoogleTest takes
                           // only letters, digits and underscores here.
                           switch (info.param) {
                             case RegFileEncoding::Utf8:
                               return std::string("Utf8");
                             case RegFileEncoding::Utf8Bom:
                               return std::string("Utf8Bom");
                             case RegFileEncoding::Utf16LeBom:
                               return std::string("Utf16LeBom");
                           }
                           return std::string();
                         });

}  // namespace
}  // namespace platform
