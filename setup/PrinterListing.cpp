/*
 * Turns surveyed printers into text, either as tab-separated lines for other programs or as a
 * numbered list for people. Both take the address from AddressOf, so a printer is shown under the
 * same address in each. Nothing is printed or asked here.
 */
#include "setup/PrinterListing.h"

#include "setup/PrinterSurvey.h"

namespace setup {
namespace {

std::string Field(std::string text) {
  for (char& c : text) {
    // A tab or line break inside a value would shift the fields or split the line, so each becomes
    // a blank.
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text.empty() ? "-" : text;
}

std::string Described(const SurveyedPrinter& printer) {
  switch (printer.kind) {
    case SurveyedPrinter::Kind::Maker:
      return printer.model + ", firmware " + printer.firmwareDate;
    case SurveyedPrinter::Kind::Other:
      return printer.model + " (not a model of the manifest)";
    case SurveyedPrinter::Kind::Silent:
      return "no answer at " + AddressOf(printer);
    case SurveyedPrinter::Kind::NoAddress:
      return "no printer address";
  }
  return {};
}

}  // namespace

std::string ListLine(const SurveyedPrinter& printer) {
  // The offer takes the place of the note in the last field.
  const std::string note = printer.addOffered ? "add-offered" : printer.note;
  return Field(printer.queue) + "\t" + KindWord(printer.kind) + "\t" + Field(printer.port.name) + "\t" +
         Field(AddressOf(printer)) + "\t" + Field(printer.model) + "\t" + Field(printer.firmwareDate) + "\t" +
         Field(printer.makeAndModel) + "\t" + Field(note) + "\n";
}

std::string AddAdvice(const SurveyedPrinter& printer) {
  return "Its only queue is driverless IPP, and an IPP printer may refuse the firmware as a raw document; "
         "make a queue that sends it unchanged: downloader-setup --add " +
         AddressOf(printer);
}

std::string NumberedList(const std::vector<SurveyedPrinter>& printers) {
  std::string text;
  for (std::size_t i = 0; i < printers.size(); ++i) {
    const SurveyedPrinter& printer = printers[i];
    // Numbers start at 1, so entry 1 is printers[0].
    text += std::to_string(i + 1) + ". " + printer.queue + " (" + (printer.port.name.empty() ? "-" : printer.port.name) +
            "): " + Described(printer) + "\n";
    if (printer.addOffered) {
      text += "   " + AddAdvice(printer) + "\n";
    } else if (!printer.note.empty() && printer.kind == SurveyedPrinter::Kind::NoAddress) {
      text += "   " + printer.note + "\n";
    }
  }
  return text;
}

}  // namespace setup
