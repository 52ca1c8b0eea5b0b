#pragma once
// The printers as downloader-setup shows them.
//
// --list: one queue a line, eight fields separated by tabs, "-" for an
// empty one, in this order (documented in the manual page; new fields only
// ever go at the end):
//   QUEUE  KIND  PORT  ADDRESS  MODEL  FIRMWARE  DRIVER  NOTE
// KIND is maker, other, silent or no-address; ADDRESS the numeric address or
// host name (the port name for USB); MODEL and FIRMWARE what the printer
// says of itself; DRIVER the queue's make and model; NOTE "add-offered" when
// a maker's printer has only driverless IPP queues, else why a queue has no
// address or answer.
#include <cstdio>
#include <string>
#include <vector>

#include "setup/SurveyedPrinter.h"

namespace setup {

std::string ListLine(const SurveyedPrinter& printer);

// The numbered list for the terminal, with the notes under each entry.
std::string NumberedList(const std::vector<SurveyedPrinter>& printers);

// The advice for a maker's printer that has only a driverless IPP queue.
std::string AddAdvice(const SurveyedPrinter& printer);

}  // namespace setup
