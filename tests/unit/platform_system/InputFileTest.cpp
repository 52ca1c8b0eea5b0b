// Input files against the real file system: what stands at a name is told
// apart without ever waiting on it, and a regular file's bytes, size and
// times are what the system says.
#include "platform/system/InputFile.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <string>

#include "tests/support/platform/system/WatchedFifo.h"

namespace {

namespace fs = std::filesystem;

class InputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("inputfile-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }

  fs::path dir;
};

struct KindCase {
  const char* name;
  const char* what;  // "@fifo", "@folder", "@socket", "@missing", "@unreadable" or an absolute path
  platform::InputFileKind kind;
  const char* description;
};

const KindCase kKindCases[] = {
    {"Fifo", "@fifo", platform::InputFileKind::NotRegular, "is not a regular file (a FIFO, a device or a socket)"},
    {"Folder", "@folder", platform::InputFileKind::Folder, "is a folder, not a file"},
    {"Socket", "@socket", platform::InputFileKind::NotRegular, "is not a regular file (a FIFO, a device or a socket)"},
    {"CharacterDevice", "/dev/null", platform::InputFileKind::NotRegular,
     "is not a regular file (a FIFO, a device or a socket)"},
    {"Missing", "@missing", platform::InputFileKind::Missing, "does not exist"},
    {"BelowAFile", "@belowafile", platform::InputFileKind::Missing, "does not exist"},
};

class InputFileKindTest : public InputFileTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(InputFileKindTest, IsToldApartWithoutWaiting) {
  const KindCase& c = GetParam();
  const std::string what = c.what;
  fs::path path = dir / "name";
  std::unique_ptr<WatchedFifo> fifo;
  int socketFd = -1;
  if (what == "@fifo") {
    fifo = std::make_unique<WatchedFifo>(path);
    ASSERT_TRUE(fifo->Made());
  } else if (what == "@folder") {
    fs::create_directory(path);
  } else if (what == "@socket") {
    socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    ::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  } else if (what == "@belowafile") {
    path = Write("file", "x") / "name";
  } else if (what[0] == '/') {
    path = what;
  }
  const platform::InputFile file(path);
  EXPECT_EQ(file.Kind(), c.kind);
  EXPECT_FALSE(file.IsRegular());
  EXPECT_EQ(platform::DescribeInputFile(file), c.description);
  if (fifo) {
    EXPECT_FALSE(fifo->Released()) << "the open waited for a writer of the FIFO";
  }
  if (socketFd >= 0) ::close(socketFd);
}

INSTANTIATE_TEST_SUITE_P(Names, InputFileKindTest, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

TEST_F(InputFileTest, ARegularFileIsReadWholeWithItsSize) {
  const std::string bytes = "first line\nsecond line\n" + std::string(100000, 'x');
  platform::InputFile file(Write("doc.xml", bytes));
  ASSERT_TRUE(file.IsRegular());
  EXPECT_EQ(file.Size(), bytes.size());
  EXPECT_EQ(platform::DescribeInputFile(file), "");
  platform::InputFileBuffer buffer(file);
  std::istream in(&buffer);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "first line");
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "second line");
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line.size(), 100000u);
  EXPECT_FALSE(std::getline(in, line));
}

TEST_F(InputFileTest, AWriteMeanwhileChangesTheStamp) {
  const fs::path path = Write("fw.rfu", "12345678");
  const platform::InputFile file(path);
  ASSERT_TRUE(file.IsRegular());
  ASSERT_EQ(file.CurrentStamp(), file.Stamp());
  std::ofstream(path, std::ios::binary | std::ios::app) << "9";
  ASSERT_TRUE(file.CurrentStamp().has_value());
  EXPECT_EQ(file.CurrentStamp()->size, 9u);
  EXPECT_NE(file.CurrentStamp(), file.Stamp());
  EXPECT_EQ(file.Size(), 8u);  // as it was opened
}

TEST_F(InputFileTest, AFileWithoutReadPermissionCannotBeOpened) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const fs::path path = Write("secret", "x");
  fs::permissions(path, fs::perms::none);
  const platform::InputFile file(path);
  EXPECT_EQ(file.Kind(), platform::InputFileKind::Unopenable);
  EXPECT_EQ(platform::DescribeInputFile(file), "cannot be opened (Permission denied)");
}

}  // namespace
