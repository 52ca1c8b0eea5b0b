// The lines of --list: eight tab-separated fields, "-" for an empty one.
#include <gtest/gtest.h>

#include "setup/PrinterListing.h"

namespace setup {
namespace {

// Compares the two texts made from a surveyed printer, the tab-separated line and the numbered
// entry for people, with whole expected strings. One filled-in printer goes through both, so the
// same fields can be followed into each layout; a second, nearly empty one shows what stands in
// for fields without a value.
SurveyedPrinter Driverless() {
  SurveyedPrinter printer;
  printer.queue = "Office";
  printer.makeAndModel = "Corvane Brivora 500 series - IPP Everywhere";
  printer.port = {platform::QueuePort::Kind::Network, "IP_192.0.2.7", "192.0.2.7", ""};
  printer.kind = SurveyedPrinter::Kind::Maker;
  printer.model = "Corvane Brivora 500 series";
  printer.firmwareDate = "20240603";
  printer.driverlessIpp = true;
  printer.addOffered = true;
  return printer;
}

TEST(PrinterListingTest, MakersPrinterWithOnlyADriverlessQueue) {
  EXPECT_EQ(ListLine(Driverless()),
            "Office\tmaker\tIP_192.0.2.7\t192.0.2.7\tCorvane Brivora 500 series\t20240603\tCorvane Brivora 500 series - "
            "IPP Everywhere\tadd-offered\n");
  EXPECT_EQ(NumberedList({Driverless()}),
            "1. Office (IP_192.0.2.7): Corvane Brivora 500 series, firmware 20240603\n"
            "   Its only queue is driverless IPP, and an IPP printer may refuse the firmware as a raw document; make a "
            "queue that sends it unchanged: downloader-setup --add 192.0.2.7\n");
}

TEST(PrinterListingTest, FieldsKeepTheirPlaceWhateverTheyHold) {
  SurveyedPrinter printer;
  printer.queue = "Odd";
  // The tab inside the value must come out as a blank, or the line would split into nine fields
  // instead of eight. The kind is left at its default, which prints as "no-address".
  printer.makeAndModel = "tab\there";
  printer.note = "no printer address";
  EXPECT_EQ(ListLine(printer), "Odd\tno-address\t-\t-\t-\t-\ttab here\tno printer address\n");
}

}  // namespace
}  // namespace setup
