// The program's reading and writing of printer documents over the USB
// channel: the simulator build of corvanepccompio.dll, loaded with the
// system's loader when the program asks for the library by name, against
// the ready printer simulator of the fixture usb_printers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/CDownloaderApp.h"
#include "platform/usb/BulkChannelApi.h"
#include "platform/win32/Win32LibraryLoader.h"
#include "platform/win32/Win32MessageLoop.h"
#include "tests/support/platform/FakePlatform.h"
#include "tests/windows/TestPlaces.h"
#include "xml/ProductConfigDyn.h"

namespace {

// The channel library's name gives the simulator build beside the program.
class SimulatorBuildLoader : public platform::LibraryLoader {
 public:
  std::unique_ptr<platform::LoadedLibrary> Load(const std::string& name, std::string& errorText) override {
    const bool channel = name == platform::kBulkChannelLibraryName;
    return system_.Load(channel ? windows_test::ProgramFolder() + "usb-sim\\" + name : name, errorText);
  }

 private:
  platform::Win32LibraryLoader system_;
};

TEST(DocumentsOverUsbOnWindowsTest, ReadWriteAndReadAgainThroughTheLoadedLibrary) {
  FakePlatform fake;
  SimulatorBuildLoader libraries;
  fake.services.libraries = &libraries;
  // The channel waits 50 ms for the printer's answer: real time here.
  platform::Win32MessageLoop loop;
  fake.services.loop = &loop;
  CDownloaderApp app(fake.services, {"downloader"});
  app.InitInstance();
  PrinterConnection usb;
  usb.ioType = IO_USB;
  usb.port = PRINTER_READY ":9101";
  usb.printerName = "Brivora";

  ProductConfigDyn config;
  ASSERT_TRUE(app.ReadXMLFile(usb, "/DevMgmt/ProductConfigDyn.xml", &config)) << fake.LogText();
  EXPECT_EQ(config.makeAndModel, "Corvane Brivora 500 series");
  std::string settings = "<prdcfgdyn:ProductConfigDyn" + config.rootAttributeText +
                         "><prdcfgdyn:ProductSettings><prdcfgdyn:ProductLanguage><dd:PreferredLanguage>es"
                         "</dd:PreferredLanguage></prdcfgdyn:ProductLanguage></prdcfgdyn:ProductSettings>"
                         "</prdcfgdyn:ProductConfigDyn>";
  EXPECT_TRUE(app.WriteXMLFile(usb, "/DevMgmt/ProductConfigDyn.xml", settings)) << fake.LogText();
  ASSERT_TRUE(app.ReadXMLFile(usb, "/DevMgmt/ProductConfigDyn.xml", &config)) << fake.LogText();
  EXPECT_EQ(config.currentLanguage, "es");
  EXPECT_THAT(fake.LogText(), ::testing::HasSubstr("DeviceInfo: SendHttpViaUsb OpenBulk worked on try (1)"));
}

}  // namespace
