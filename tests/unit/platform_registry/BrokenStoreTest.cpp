// A store that does not parse: every call says which file, line and fault,
// and nothing ever rewrites it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "StoreTestFolder.h"
#include "tests/support/platform/system/WatchedFifo.h"
#include "platform/registry/FileRegistry.h"

namespace platform {
namespace {

using store_test::ReadBytes;
using store_test::StoreTestFolder;
using store_test::WriteBytes;

constexpr const char* kHead =
    "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n";

struct BrokenCase {
  // Written to the store as they stand, so a case can hold UTF-16, NULs or bytes that are not
  // text. Literals with NULs inside are built with an explicit length, otherwise the string would
  // end at the first one.
  std::string bytes;
  int line;
  std::string fault;  // part of the problem sentence
};

const std::vector<BrokenCase> kBrokenCases = {
    {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n\"A\"=\"1\"\r\n", 1, "the first line must be"},
    {"REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n", 1, "\"REGEDIT4\" format"},
    {std::string(kHead) + "\"A\"=\"1\"\r\n\"Name\"=\"abc\r\n", 5, "unterminated string"},
    {std::string(kHead) + "\"Name\"=\"ends in a backslash\\\r\n", 4, "unterminated string"},
    {std::string(kHead) + "\"Name\"=\"C:\\Temp\"\r\n", 4, "unknown escape \"\\T\""},
    {std::string(kHead) + "\"Bin\"=hex:01,0g\r\n", 4, "bad hex digit in \"0g\""},
    {std::string(kHead) + "\"Bin\"=hex(2):41,00,\\\r\n  42,zz\r\n", 5, "bad hex digit in \"zz\""},
    {std::string(kHead) + "\"Bin\"=hex:01,,02\r\n", 4, "empty item"},
    {std::string(kHead) + "\"Bin\"=hex:01,\\\r\n", 4, "past the end of the file"},
    {std::string(kHead) + "\"Bin\"=hex(zz):01\r\n", 4, "hex type number"},
    {std::string(kHead) + "\"N\"=dword:123456789\r\n", 4, "1 to 8 hex digits"},
    {std::string(kHead) + "\"N\"=string:abc\r\n", 4, "unknown kind of value"},
    {std::string(kHead) + "\"N\"\r\n", 4, "expected \"=\""},
    {std::string(kHead) + "\"N\"=\"x\" trailing\r\n", 4, "unexpected text after the value"},
    {std::string(kHead) + "this is not a registry line\r\n", 4, "unexpected text"},
    {std::string(kHead) + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\r\n", 4, "must end with \"]\""},
    {std::string(kHead) + "[SOFTWARE\\Other]\r\n", 4, "unknown hive"},
    {std::string(kHead) + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\\\Other]\r\n", 4, "empty key name"},
    {std::string(kHead) + "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n", 4, "key deletions"},
    {"Windows Registry Editor Version 5.00\r\n\"A\"=\"1\"\r\n", 2, "before the first key line"},
    {std::string(kHead) + "\"A\"=\"\xC3\x28\"\r\n", 4, "invalid UTF-8"},
    {store_test::Utf16LeFile(std::string(kHead) + "\"A\"=\"1\"\r\n") + "\x41", 5,
     "half a character"},
    {store_test::Utf16LeFile(kHead) + std::string("\"\0\0\xD8\"\0\r\0\n\0", 10), 4,
     "unpaired surrogate"},
    {"\xFE\xFF" + std::string("\0W", 2), 1, "big-endian"},
};

TEST(BrokenStoreTest, EveryCallFailsAndTheFileStaysByteIdentical) {
  StoreTestFolder folder;
  for (const BrokenCase& c : kBrokenCases) {
    // The loop runs in a single test, so a failure needs the fault text to tell which case it came
    // from.
    SCOPED_TRACE(c.fault);
    WriteBytes(folder.Store(), c.bytes);
    // Made afresh for each case and after the file is written, so neither a read nor a problem
    // text from the case before can carry over.
    FileRegistry registry(folder.Store());
    const std::string expected =
        "registry store " + folder.Store() + " line " + std::to_string(c.line) + ": ";

    // Starts as true, so the check below shows that a failing CreateKey sets it to false rather
    // than leaving it alone.
    bool created = true;
    EXPECT_EQ(registry.CreateKey("SOFTWARE\\New", &created), RegStatus::StoreUnreadable);
    EXPECT_FALSE(created);
    // With a start position of 0, rfind can match at the very beginning only, so this tests that
    // the problem starts with the store's path and line.
    EXPECT_EQ(registry.LastProblem().rfind(expected, 0), 0u) << registry.LastProblem();
    EXPECT_NE(registry.LastProblem().find(c.fault), std::string::npos) << registry.LastProblem();
    // Writes and reads alike give StoreUnreadable and not NotFound, so a caller can tell a broken
    // store from a missing key or value.
    EXPECT_EQ(registry.SetString("SOFTWARE\\Test", "A", "2"), RegStatus::StoreUnreadable);
    EXPECT_EQ(registry.OpenKey("SOFTWARE\\Test"), RegStatus::StoreUnreadable);
    RegValue value;
    EXPECT_EQ(registry.QueryValue("SOFTWARE\\Test", "A", value), RegStatus::StoreUnreadable);
    std::vector<std::string> names;
    EXPECT_EQ(registry.EnumSubkeys("SOFTWARE", names), RegStatus::StoreUnreadable);
    // Compared after both write attempts, CreateKey and SetString, as well as the reads.
    EXPECT_EQ(ReadBytes(folder.Store()), c.bytes);
  }
}

TEST(BrokenStoreTest, StoreOverSixteenMebibytesIsRefusedUnread) {
  StoreTestFolder folder;
  WriteBytes(folder.Store(), "Windows Registry Editor Version 5.00\r\n");
  // Here truncate makes the file grow: the added part reads as zero bytes, with no need to write
  // them out. One byte over the limit is the smallest size that must be refused.
  ASSERT_EQ(::truncate(folder.Store().c_str(), FileRegistry::kMaxStoreBytes + 1), 0);
  FileRegistry registry(folder.Store());
  EXPECT_EQ(registry.OpenKey("SOFTWARE"), RegStatus::StoreUnreadable);
  EXPECT_NE(registry.LastProblem().find("larger than 16 MiB"), std::string::npos)
      << registry.LastProblem();
  EXPECT_EQ(registry.CreateKey("SOFTWARE\\New", nullptr), RegStatus::StoreUnreadable);
  // A write would have put a new text of another size in place, so the size is enough to show that
  // the refused CreateKey left the file alone.
  EXPECT_EQ(std::filesystem::file_size(folder.Store()), FileRegistry::kMaxStoreBytes + 1);
}

// A store name that stands for no regular file: refused at once, never
// waited on (a FIFO would hold the program until some writer came along),
// and never replaced by a write.
struct NotAFileCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  bool fifo;  // else a folder
  // Begins with a blank because it is joined straight onto the store's path.
  const char* problem;
};

const NotAFileCase kNotAFileCases[] = {
    {"Fifo", true, " cannot be read: it is not a regular file"},
    {"Folder", false, " cannot be read: it is a folder, not a file"},
};

class NotAFileStoreTest : public ::testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFileStoreTest, IsUnreadableAtOnce) {
  const NotAFileCase& c = GetParam();
  StoreTestFolder folder;
  // Stays null in the folder case. Declared after the folder, it is destroyed before it, and it
  // lives until the last check has asked it whether a reader was waiting.
  std::unique_ptr<WatchedFifo> fifo;
  if (c.fifo) {
    fifo = std::make_unique<WatchedFifo>(folder.Store());
    ASSERT_TRUE(fifo->Made());
  } else {
    std::filesystem::create_directory(folder.Store());
  }
  FileRegistry registry(folder.Store());
  EXPECT_EQ(registry.OpenKey("SOFTWARE"), RegStatus::StoreUnreadable);
  // The whole sentence is compared, with no line number in it, since no line was ever read.
  EXPECT_EQ(registry.LastProblem(), "registry store " + folder.Store() + c.problem);
  EXPECT_EQ(registry.CreateKey("SOFTWARE\\New", nullptr), RegStatus::StoreUnreadable);
  // A write that renamed a new file over the name would leave a regular file where the FIFO was.
  EXPECT_EQ(std::filesystem::is_fifo(folder.Store()), c.fifo);
  if (fifo) {
    EXPECT_FALSE(fifo->Released()) << "the store was read by waiting for a writer of the FIFO";
  }
}

INSTANTIATE_TEST_SUITE_P(Names, NotAFileStoreTest, ::testing::ValuesIn(kNotAFileCases),
                         [](const ::testing::TestParamInfo<NotAFileCase>& info) { return info.param.name; });

}  // namespace
}  // namespace platform
