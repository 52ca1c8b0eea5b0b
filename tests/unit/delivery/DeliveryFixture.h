#pragma once
// An application on the fake platform whose executable lives in a folder of
// the test's own, so that files "beside the program" can be made.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/CDownloaderApp.h"
#include "tests/support/platform/FakePlatform.h"

// The installer's values for the network printer "Brivora" at 10.0.0.5.
inline constexpr char kNetworkPrinterRegistry[] =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n\"Port\"=\"IP_10.0.0.5\"\r\n\"PrinterName\"=\"Brivora\"\r\n"
    "\"ConnectionType\"=\"network\"\r\n\"IPAddress\"=\"10.0.0.5\"\r\n\"MACAddress\"=\"0012A9B3C4D5\"\r\n";

class DeliveryFixture : public ::testing::Test {
 protected:
  DeliveryFixture() {
    folder = std::filesystem::path(::testing::TempDir()) /
             ("delivery-" + std::to_string(::getpid()) + "-" + std::to_string(Counter()++));
    std::filesystem::create_directories(folder);
    fake.system.executablePath = (folder / "downloader").string();
    app.InitInstance();
  }
  ~DeliveryFixture() override { std::filesystem::remove_all(folder); }

  static int& Counter() {
    static int counter = 0;
    return counter;
  }

  // Writes a file beside the program and returns its name.
  std::string File(const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return name;
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  FakePlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
  std::filesystem::path folder;
};
