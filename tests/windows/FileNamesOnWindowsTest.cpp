// Files the program reads, named in UTF-8, in folders whose names the ANSI
// code page cannot hold.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/CDebug.h"
#include "delivery/ByteStream.h"
#include "delivery/RFUPackager.h"
#include "platform/win32/WideText.h"
#include "tests/support/platform/system/FakeSystemServices.h"

namespace {

// Checks that the firmware packager opens a file by a UTF-8 path with German and Japanese
// characters in both folder and file name. The fixture makes the folder under the temp path, Write
// fills a file there through wide-character calls, and the test hands the returned UTF-8 path to
// the packager. The destructor deletes the file first, because RemoveDirectoryW removes only an
// empty folder.
class FileNamesOnWindowsTest : public ::testing::Test {
 protected:
  FileNamesOnWindowsTest() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    // GetTempPathW ends its result with a backslash, so none is added; the process id keeps
    // simultaneous runs apart.
    folder_ = platform::FromWide(std::wstring_view(temp, length)) + "Prüfung 日本 " +
              std::to_string(::GetCurrentProcessId());
    EXPECT_TRUE(::CreateDirectoryW(platform::ToWide(folder_).c_str(), nullptr)) << folder_;
  }
  ~FileNamesOnWindowsTest() override {
    ::DeleteFileW(platform::ToWide(file_).c_str());
    ::RemoveDirectoryW(platform::ToWide(folder_).c_str());
  }

  // Writes the file through the system's own wide-character calls.
  std::string Write(const std::string& name, const std::string& bytes) {
    // Remembered for the destructor, which deletes just this one file: a second Write under
    // another name would leave the first behind and keep the folder from being removed.
    file_ = folder_ + "\\" + name;
    // Share mode 0 bars other opens until the handle is closed, so that must happen before the
    // packager reads.
    HANDLE handle = ::CreateFileW(platform::ToWide(file_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << file_;
    DWORD written = 0;
    ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(handle);
    return file_;
  }

  std::string folder_;
  std::string file_;
  platform::FakeSystemServices system_;
};

TEST_F(FileNamesOnWindowsTest, ThePackagerReadsThem) {
  const std::string path = Write("Größe-ファーム.rfu", "FIRMWARE");
  CDebug log("downloader", system_);
  RFUPackager packager(&log, "");
  EXPECT_EQ(packager.fileSize(path), 8u);
  ByteStream stream;
  ASSERT_TRUE(packager.addFile(stream, path));
  EXPECT_EQ(std::string(stream.begin(), stream.end()), "FIRMWARE");
}

}  // namespace
