// What kind of printer a CUPS destination is, from its "printer-type" as
// libcups hands it over: another host's printers and classes are told apart
// from this machine's own queues.
#include <gtest/gtest.h>

#include "platform/spooler/CupsHandles.h"

namespace {

using namespace platform::cups;

// A destination with one attribute, built and freed by libcups.
class Destination {
 public:
  Destination(const char* name, const char* value) {
    dest_.num_options = cupsAddOption(name, value, dest_.num_options, &dest_.options);
  }
  ~Destination() { cupsFreeOptions(dest_.num_options, dest_.options); }
  const cups_dest_t& Get() const { return dest_; }

 private:
  cups_dest_t dest_{};
};

TEST(CupsDestinationKindTest, TheTypeBitsSayWhereThePrinterLives) {
  struct Case {
    const char* type;
    bool remote;
    bool isClass;
  };
  const std::string remote = std::to_string(CUPS_PRINTER_REMOTE | CUPS_PRINTER_BW);
  const std::string localClass = std::to_string(CUPS_PRINTER_CLASS | CUPS_PRINTER_BW);
  const std::string remoteClass = std::to_string(CUPS_PRINTER_CLASS | CUPS_PRINTER_REMOTE);
  const std::string local = std::to_string(CUPS_PRINTER_BW | CUPS_PRINTER_DUPLEX);
  const Case cases[] = {
      {local.c_str(), false, false},       {remote.c_str(), true, false}, {localClass.c_str(), false, true},
      {remoteClass.c_str(), true, true},   {"", false, false},            {"12x", false, false},
      {"-2", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const Destination dest("printer-type", c.type);
    EXPECT_EQ(IsRemote(dest.Get()), c.remote);
    EXPECT_EQ(IsClass(dest.Get()), c.isClass);
  }
  const Destination withoutType("printer-info", "Brivora");
  EXPECT_FALSE(IsRemote(withoutType.Get()));
  EXPECT_EQ(Attribute(withoutType.Get(), "printer-info"), "Brivora");
  EXPECT_EQ(Attribute(withoutType.Get(), "device-uri"), "");
}

}  // namespace
