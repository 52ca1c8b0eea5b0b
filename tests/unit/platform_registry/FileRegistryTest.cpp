// Lookups, key creation, string writes and what a rewrite keeps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <memory>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "StoreTestFolder.h"
#include "platform/registry/FileRegistry.h"

namespace platform {
namespace {

using store_test::ReadBytes;
using store_test::StoreTestFolder;
using store_test::WriteBytes;
using ::testing::ElementsAre;

// Paths given to the registry name no hive: this one is found under, and written as,
// HKEY_LOCAL_MACHINE\SOFTWARE and so on.
constexpr const char* kProgramKey = "SOFTWARE\\Corvane\\corvanep";

// A store as an installer leaves it, with a comment, another hive and the
// program's values.
const std::string kInstalled =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; written by the printer installer\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n"
    "\"Port\"=\"IP_10.0.0.7\"\r\n"
    "; the spooler's name of the printer\r\n"
    "\"PrinterName\"=\"Corvane C5\"\r\n"
    "\"ConnectionType\"=\"network\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Corvane]\r\n"
    "\"Window\"=dword:00000001\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Corvane C5]\r\n"
    "\"Name\"=\"Corvane C5\"\r\n"
    "\r\n";

// Turns a string value's data, UTF-16LE bytes with a two-byte NUL at the end, into UTF-8. "P1" is
// held as 50 00 31 00 00 00: the last two bytes are cut and the other four are converted. Data
// shorter than two bytes is not cut.
std::string Text(const RegValue& value) {
  std::string bytes(value.data.begin(), value.data.end());
  if (bytes.size() >= 2) bytes.resize(bytes.size() - 2);  // the terminating NUL
  return Utf16LeBytesToUtf8(bytes);
}

class FileRegistryTest : public ::testing::Test {
 protected:
  // Reads a value that is expected to exist as a string. It uses EXPECT because the ASSERT macros
  // return from the function without a value and so do not compile in one that returns a string.
  std::string ReadString(std::string_view path, std::string_view name) {
    RegValue value;
    const RegStatus status = registry_.QueryValue(path, name, value);
    EXPECT_EQ(status, RegStatus::Ok) << registry_.LastProblem();
    EXPECT_EQ(value.type, RegType::Sz);
    return Text(value);
  }

  // Must stay above registry_, which takes its path from this folder while the fixture is being
  // built. No store exists until a test or the registry writes one.
  StoreTestFolder folder_;
  FileRegistry registry_{folder_.Store()};
};

TEST_F(FileRegistryTest, KeysAndValueNamesIgnoreCase) {
  WriteBytes(folder_.Store(), kInstalled);
  EXPECT_EQ(ReadString("software\\CORVANE\\CorvaneP", "printername"), "Corvane C5");
  // One backslash at the end of a path is accepted; the last two checks of this test show that one
  // at the start, or two in a row, is not.
  EXPECT_EQ(ReadString("SOFTWARE\\Corvane\\corvanep\\", "Port"), "IP_10.0.0.7");
  // This key has no section of its own: it exists because a deeper key, the printer's, is written
  // with it in its path.
  EXPECT_EQ(registry_.OpenKey("system\\currentcontrolset"), RegStatus::Ok);
  EXPECT_EQ(registry_.OpenKey("Software\\Corvane\\corvanep\\Missing"), RegStatus::NotFound);
  // Other hives are kept but not reachable.
  EXPECT_EQ(registry_.OpenKey("Software\\Corvane\\Window"), RegStatus::NotFound);
  // A malformed path gives Failed and not NotFound, so a wrong call is not taken for a missing
  // key.
  EXPECT_EQ(registry_.OpenKey("\\SOFTWARE"), RegStatus::Failed);
  EXPECT_EQ(registry_.OpenKey("SOFTWARE\\\\Corvane"), RegStatus::Failed);
}

TEST_F(FileRegistryTest, EnumSubkeysGivesDirectSubkeysAsWrittenInFileOrder) {
  // Each section tests one rule: Zeta comes back as ZETA in a deeper path and must be listed once,
  // in its first spelling; alpha has no section of its own, only a subkey; the name in the other
  // hive must not appear; and the parent's own section comes last.
  WriteBytes(folder_.Store(),
             "Windows Registry Editor Version 5.00\n\n"
             "[HKEY_LOCAL_MACHINE\\Print\\Printers\\Zeta]\n\n"
             "[HKEY_LOCAL_MACHINE\\Print\\Printers\\alpha\\PrinterDriverData]\n\n"
             "[HKEY_CURRENT_USER\\Print\\Printers\\Other hive]\n\n"
             "[HKEY_LOCAL_MACHINE\\Print\\Printers\\ZETA\\DsSpooler]\n\n"
             "[HKEY_LOCAL_MACHINE\\Print\\Printers\\Middle]\n\n"
             "[HKEY_LOCAL_MACHINE\\Print\\Printers]\n\n");
  std::vector<std::string> names;
  ASSERT_EQ(registry_.EnumSubkeys("print\\printers", names), RegStatus::Ok);
  EXPECT_THAT(names, ElementsAre("Zeta", "alpha", "Middle"));
  // The empty path stands for the root of the hive. The list still holds three names from the call
  // before, so getting just "Print" shows that it is replaced and not added to.
  ASSERT_EQ(registry_.EnumSubkeys("", names), RegStatus::Ok);
  EXPECT_THAT(names, ElementsAre("Print"));
  // A key without subkeys gives Ok and an empty list, while a key that does not exist gives
  // NotFound.
  ASSERT_EQ(registry_.EnumSubkeys("Print\\Printers\\Middle", names), RegStatus::Ok);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(registry_.EnumSubkeys("Print\\Scanners", names), RegStatus::NotFound);
}

TEST_F(FileRegistryTest, CreateKeyMakesTheStoreAndMissingParentsOnce) {
  bool created = false;
  // Neither the store nor a parent exists yet, so this one call writes the header and a section
  // for each of the three levels.
  ASSERT_EQ(registry_.CreateKey(kProgramKey, &created), RegStatus::Ok) << registry_.LastProblem();
  EXPECT_TRUE(created);
  const std::string expected =
      "Windows Registry Editor Version 5.00\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\n";
  EXPECT_EQ(ReadBytes(folder_.Store()), expected);
  struct stat info {};
  ASSERT_EQ(::stat(folder_.Store().c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also carries. A new
  // store can be read by everyone and written by its owner.
  EXPECT_EQ(info.st_mode & 07777, 0644u);

  // The same key in another case counts as existing: the call succeeds, turns created from true to
  // false and leaves the file as it was.
  ASSERT_EQ(registry_.CreateKey("software\\corvane\\CORVANEP", &created), RegStatus::Ok);
  EXPECT_FALSE(created);
  EXPECT_EQ(ReadBytes(folder_.Store()), expected);
  EXPECT_EQ(registry_.OpenKey("SOFTWARE\\Corvane"), RegStatus::Ok);
}

TEST_F(FileRegistryTest, NewKeysFollowTheirAncestorsSectionsAndKeepItsSpelling) {
  WriteBytes(folder_.Store(), kInstalled);
  bool created = false;
  // The first three parts exist and are written as the file spells them; the missing Jobs and Last
  // keep the spelling of the call, and each gets a section.
  ASSERT_EQ(registry_.CreateKey("software\\corvane\\corvanep\\Jobs\\Last", &created),
            RegStatus::Ok);
  EXPECT_TRUE(created);
  // SOFTWARE is the nearest key that exists, so the new section goes behind the sections already
  // below it, including the two just added, and takes over its capitals.
  ASSERT_EQ(registry_.CreateKey("Software\\Maker", &created), RegStatus::Ok);
  std::string expected = kInstalled;
  // The match starts at the line ending of the last value. Adding 2 steps over that CRLF to the
  // blank line, and since each inserted section begins with a blank line of its own, the old one
  // still separates the other hive.
  expected.insert(expected.find("\r\n\r\n[HKEY_CURRENT_USER") + 2,
                  "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep\\Jobs]\r\n"
                  "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep\\Jobs\\Last]\r\n"
                  "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker]\r\n");
  EXPECT_EQ(ReadBytes(folder_.Store()), expected);
}

TEST_F(FileRegistryTest, SetStringReplacesInPlaceOrAppendsAfterTheKeysValues) {
  WriteBytes(folder_.Store(), kInstalled);
  // The name matches without regard to case, and the line keeps the file's spelling of it. In the
  // text, each quote and each backslash gets a backslash in front.
  ASSERT_EQ(registry_.SetString(kProgramKey, "printerNAME", "Corvane \"C7\" \\ A4"), RegStatus::Ok);
  ASSERT_EQ(registry_.SetString(kProgramKey, "MACAddress", "00:11:22:33:44:55"), RegStatus::Ok);
  // An empty name means the key's default value, which the file writes as @ without quotes.
  ASSERT_EQ(registry_.SetString(kProgramKey, "", "default"), RegStatus::Ok);
  std::string expected = kInstalled;
  // 26 is the length of the whole old line: 13 for the quoted name, 1 for the equals sign and 12
  // for the quoted text.
  expected.replace(expected.find("\"PrinterName\"=\"Corvane C5\""), 26,
                   "\"PrinterName\"=\"Corvane \\\"C7\\\" \\\\ A4\"");
  // Both new values belong after the last value and before the blank line, in the order in which
  // they were set.
  expected.insert(expected.find("\r\n\r\n[HKEY_CURRENT_USER") + 2,
                  "\"MACAddress\"=\"00:11:22:33:44:55\"\r\n@=\"default\"\r\n");
  EXPECT_EQ(ReadBytes(folder_.Store()), expected);
  EXPECT_EQ(ReadString(kProgramKey, "PrinterName"), "Corvane \"C7\" \\ A4");
  EXPECT_EQ(ReadString(kProgramKey, "macaddress"), "00:11:22:33:44:55");
}

TEST_F(FileRegistryTest, SetStringOnAMissingKeyChangesNothing) {
  WriteBytes(folder_.Store(), kInstalled);
  // Unlike CreateKey, SetString does not make a missing key. The problem names the full path with
  // its hive, which the caller did not give.
  EXPECT_EQ(registry_.SetString("SOFTWARE\\Nobody", "A", "1"), RegStatus::NotFound);
  EXPECT_NE(registry_.LastProblem().find("HKEY_LOCAL_MACHINE\\SOFTWARE\\Nobody"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(folder_.Store()), kInstalled);
}

TEST_F(FileRegistryTest, TextThatAQuotedLineCannotCarryIsWrittenAsHexAndReadsBack) {
  // The line break is what rules out a quoted line, since a quoted string has to end on the line
  // it starts on. The length makes the hex list wrap.
  const std::string text =
      "line one\r\nline two, long enough to wrap the hex list over several lines";
  ASSERT_EQ(registry_.CreateKey(kProgramKey, nullptr), RegStatus::Ok);
  ASSERT_EQ(registry_.SetString(kProgramKey, "Note", text), RegStatus::Ok);
  const std::string file = ReadBytes(folder_.Store());
  // The text is written as UTF-16LE bytes of type 1: "l" is 6c,00 and "i" is 69,00.
  EXPECT_NE(file.find("\"Note\"=hex(1):6c,00,69,00,"), std::string::npos) << file;
  // A wrapped line ends in a comma and a backslash, and the next one is indented by two blanks.
  // The line ending is LF because CreateKey made this store from nothing.
  EXPECT_NE(file.find(",\\\n  "), std::string::npos) << file;
  EXPECT_EQ(ReadString(kProgramKey, "Note"), text);
  // Written again, the hex lines give way to a quoted line.
  ASSERT_EQ(registry_.SetString(kProgramKey, "Note", "short"), RegStatus::Ok);
  // The continuation lines have to go together with the first one: left behind, they would be text
  // that belongs to no value, and the store would no longer parse.
  EXPECT_EQ(ReadBytes(folder_.Store()),
            "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\n\"Note\"=\"short\"\n");
}

TEST_F(FileRegistryTest, KeyThatExistsOnlyThroughSubkeysGetsItsSectionBeforeThem) {
  // Neither Print nor Printers has a section here, and the last line has no line ending, so the
  // two writes below meet both cases in one file.
  WriteBytes(folder_.Store(),
             "Windows Registry Editor Version 5.00\n\n; printers\n"
             "[HKEY_LOCAL_MACHINE\\Print\\Printers\\P1]\n\"Port\"=\"USB001\"");
  EXPECT_EQ(registry_.OpenKey("Print"), RegStatus::Ok);
  // Printers exists only through P1, so SetString succeeds and gives it a section right before
  // P1's, below the comment, spelled as in P1's path. Print gets none, as nothing is stored in it.
  ASSERT_EQ(registry_.SetString("print\\printers", "Count", "1"), RegStatus::Ok);
  // The last line must first get its missing line ending, or the new value would run on behind
  // "USB001".
  ASSERT_EQ(registry_.SetString("Print\\Printers\\P1", "Name", "P1"), RegStatus::Ok);
  EXPECT_EQ(ReadBytes(folder_.Store()),
            "Windows Registry Editor Version 5.00\n\n; printers\n"
            "[HKEY_LOCAL_MACHINE\\Print\\Printers]\n\"Count\"=\"1\"\n\n"
            "[HKEY_LOCAL_MACHINE\\Print\\Printers\\P1]\n\"Port\"=\"USB001\"\n\"Name\"=\"P1\"\n");
}

TEST_F(FileRegistryTest, RewriteKeepsUtf16EncodingAndModeAndWritesThroughALink) {
  const std::string real = folder_.File("real.reg");
  WriteBytes(real, store_test::Utf16LeFile(kInstalled));
  // Differs from the 0644 of a newly made store, so the check below can tell a kept mode from a
  // default one.
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  // The target is relative, so it is looked up in the link's own folder and not in the working
  // directory of the test.
  std::filesystem::create_symlink("real.reg", folder_.Store());
  // The "ü" is two bytes in UTF-8 but a single unit in UTF-16, so it comes out right only if the
  // text is converted on its way into the file.
  ASSERT_EQ(registry_.SetString(kProgramKey, "Port", "USB001 ü"), RegStatus::Ok)
      << registry_.LastProblem();
  std::string expected = kInstalled;
  // 11 is the length of the old port name, so only the text between the quotes is exchanged.
  expected.replace(expected.find("IP_10.0.0.7"), 11, "USB001 ü");
  EXPECT_EQ(ReadBytes(real), store_test::Utf16LeFile(expected));
  // Renaming a new file over the link's name would have put a regular file there and left the real
  // store with its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.Store()));
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Nothing is left behind but the lock file.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
    files.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  std::sort(files.begin(), files.end());
  // The lock file takes its name from the real file and not from the link, so writers that come by
  // either name meet at the same lock.
  EXPECT_THAT(files, ElementsAre("real.reg", "real.reg.lock", "registry.reg"));
}

TEST_F(FileRegistryTest, Utf8BomAndLastLineWithoutEndingAreKept) {
  // The byte order mark has to stay in front of the header, and the last line has no line ending.
  // The rewrite adds one in the file's own style, CRLF, before the new value.
  WriteBytes(folder_.Store(),
             "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n\"A\"=\"1\"");
  ASSERT_EQ(registry_.SetString("SOFTWARE\\Test", "B", "2"), RegStatus::Ok);
  EXPECT_EQ(ReadBytes(folder_.Store()),
            "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n\"A\"=\"1\"\r\n\"B\"=\"2\"\r\n");
}

TEST_F(FileRegistryTest, MissingOrEmptyStore) {
  RegValue value;
  std::vector<std::string> names;
  // A missing store is reported as NotFound and not as unreadable, but the problem text still says
  // that it is the store that is absent.
  EXPECT_EQ(registry_.OpenKey(kProgramKey), RegStatus::NotFound);
  EXPECT_EQ(registry_.LastProblem(), "registry store " + folder_.Store() + " does not exist");
  EXPECT_EQ(registry_.QueryValue(kProgramKey, "Port", value), RegStatus::NotFound);
  EXPECT_EQ(registry_.EnumSubkeys("", names), RegStatus::NotFound);
  // Lookups must not create the store.
  EXPECT_FALSE(std::filesystem::exists(folder_.Store()));

  // An empty file is not a broken one: it reads as a store without keys, and the first write gives
  // it the header line.
  WriteBytes(folder_.Store(), "");
  EXPECT_EQ(registry_.OpenKey(kProgramKey), RegStatus::NotFound);
  bool created = false;
  ASSERT_EQ(registry_.CreateKey("SOFTWARE", &created), RegStatus::Ok);
  EXPECT_TRUE(created);
  EXPECT_EQ(ReadBytes(folder_.Store()),
            "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n");

  // The store's folder is not created for it. The system's own error text ends up in the problem,
  // and created, still true from the call above, must come back false.
  FileRegistry nowhere(folder_.File("no-such-folder/registry.reg"));
  EXPECT_EQ(nowhere.CreateKey(kProgramKey, &created), RegStatus::Failed);
  EXPECT_FALSE(created);
  EXPECT_NE(nowhere.LastProblem().find("No such file or directory"), std::string::npos)
      << nowhere.LastProblem();
}

TEST(FileRegistryPathTest, DefaultPathComesFromTheEnvironment) {
  const char* saved = std::getenv("CORVANE_REGISTRY_FILE");
  // Copied because the setenv calls below may overwrite or free the text that getenv pointed to.
  const std::string restore = saved != nullptr ? saved : "";
  ::setenv("CORVANE_REGISTRY_FILE", "/srv/test/registry.reg", 1);
  EXPECT_EQ(FileRegistry::DefaultPath(), "/srv/test/registry.reg");
  ::setenv("CORVANE_REGISTRY_FILE", "", 1);
  // An empty variable counts as one that is not set, so the built-in path is used.
  EXPECT_EQ(FileRegistry::DefaultPath(), "/etc/corvane/registry.reg");
  ::unsetenv("CORVANE_REGISTRY_FILE");
  EXPECT_EQ(FileRegistry::DefaultPath(), "/etc/corvane/registry.reg");
  // The environment belongs to the whole test process, so later tests must find it as it was. If
  // the variable was not set before, the unsetenv above has already seen to that.
  if (saved != nullptr) ::setenv("CORVANE_REGISTRY_FILE", restore.c_str(), 1);
}

// The store is read once for a key and its value, but a change that another
// process makes between two reads is always seen: a store replaced by a
// rename, one rewritten in place (longer or of the same size, as an editor
// may), whether the file had been left alone for a while or was written a
// moment before the first read.
struct StoreChange {
  const char* name;
  bool settled;  // the store was left alone for over a second before the first read
  void (*change)(const std::string& store, const std::string& text);
};

// The path ends up at another file with an identity of its own, and at no moment is the store
// missing or half written. It returns void because the ASSERT macros need that.
void ReplaceByRename(const std::string& store, const std::string& text) {
  WriteBytes(store + ".new", text);
  ASSERT_EQ(std::rename((store + ".new").c_str(), store.c_str()), 0);
}

void RewriteInPlace(const std::string& store, const std::string& text) {
  // This mode keeps the same file and does not empty it first, so the new text must be at least as
  // long as the old one, or the end of the old text would stay behind.
  std::FILE* file = std::fopen(store.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  std::fclose(file);
}

// The stores differ in the port alone, so two ports of equal length give files of equal size.
std::string StoreWithPort(const std::string& port) {
  return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n"
         "\"Port\"=\"" + port + "\"\r\n";
}

TEST(FileRegistryReadsAgainTest, AChangeBetweenTwoReadsIsSeen) {
  const StoreChange changes[] = {
      {"replaced by a rename", true, ReplaceByRename},
      {"rewritten in place, longer", true, RewriteInPlace},
      {"rewritten in place, same size", true, RewriteInPlace},
      {"rewritten in place at once, same size", false, RewriteInPlace},
  };
  StoreTestFolder folder;
  // Kept from the first loop to the second: each registry must have read the old text before its
  // store changes. Entry i belongs to changes[i] and to the file with that number.
  std::vector<std::unique_ptr<FileRegistry>> registries;
  // The stores are written together ahead of the wait, so one sleep settles them all instead of
  // one for each case.
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    WriteBytes(folder.File("store" + std::to_string(i) + ".reg"), StoreWithPort("IP_10.0.0.7"));
  }
  // Longer than the time a store must be left alone before a read is kept.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    const std::string store = folder.File("store" + std::to_string(i) + ".reg");
    // Written again right before the read, so this store's last change is only moments old when
    // the registry first sees it.
    if (!changes[i].settled) WriteBytes(store, StoreWithPort("IP_10.0.0.7"));
    registries.push_back(std::make_unique<FileRegistry>(store));
    RegValue value;
    ASSERT_EQ(registries[i]->OpenKey(kProgramKey), RegStatus::Ok);
    ASSERT_EQ(registries[i]->QueryValue(kProgramKey, "Port", value), RegStatus::Ok);
    EXPECT_EQ(Text(value), "IP_10.0.0.7");
  }
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(changes[i].name);
    const std::string store = folder.File("store" + std::to_string(i) + ".reg");
    // Case 1 is the longer rewrite: 13 characters against 11 make the file two bytes bigger. In
    // the other cases the new port also has 11 characters, so the size gives no hint of the
    // change.
    const std::string port = i == 1 ? "IP_10.0.0.100" : "IP_10.0.0.8";
    changes[i].change(store, StoreWithPort(port));
    RegValue value;
    // Asked without another OpenKey, so QueryValue must notice the change by itself.
    ASSERT_EQ(registries[i]->QueryValue(kProgramKey, "Port", value), RegStatus::Ok);
    EXPECT_EQ(Text(value), port);
  }
}

}  // namespace
}  // namespace platform
