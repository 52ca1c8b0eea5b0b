/*
 * Gives the result codes of the jobs their words and a verdict. MeaningOfResult chooses a table by
 * the job's kind, since each kind has its own set of codes, and the table's switch answers through
 * Reached for an end without failure or through Failed. A code without a case comes out as a
 * failed "unknown result", so a newly added code is not taken for a success before it gets its
 * words here. No state is kept between calls.
 */
#include "report/ResultMeanings.h"

#include "jobs/autofwdl/AutoFwDlCodes.h"
#include "jobs/fwlocdl/FwLocDlCodes.h"

namespace {

// The spooler's list of local printers has no such printer, or it could not
// be had at all (CUPS not running): the job cannot tell the two apart.
constexpr const char* kNotInSpooler =
    "the printer is not a queue of the local print spooler, or the spooler could not be asked for its queues";

// Failed and Reached tie the verdict to the words, so that each case below states both in one
// call.
ResultMeaning Failed(std::string words) { return {std::move(words), false}; }
ResultMeaning Reached(std::string words) { return {std::move(words), true}; }

// Reached does not mean that firmware was installed. For a job that sent some, ReportDocument
// still compares the datecodes before and after the restart and may turn the verdict into a
// failure.
ResultMeaning AutomaticFirmware(int code) {
  switch (code) {
    case autofw::kSent:
      return Reached("firmware sent (none to a printer of the file connection); the progress dialog followed the printer");
    case autofw::kSectionNotLoaded: return Failed("the job's section of the manifest could not be read");
    case autofw::kRegistryFailed: return Failed("the printer's installer values could not be read");
    // The three tables share this text, so the same situation reads alike whichever job met it.
    case autofw::kPrinterNotInSpooler: return Failed(kNotInSpooler);
    case autofw::kSendFailed: return Failed("the firmware could not be sent to the printer");
    case autofw::kDocumentNotRead: return Failed("the printer did not answer");
    case autofw::kPrinterNotReady: return Failed("the printer did not become ready");
    case autofw::kNoDateCodes: return Failed("the firmware datecodes could not be read or compared");
    case autofw::kModelNotListed: return Failed("the manifest offers nothing for the printer's model");
    case autofw::kNoModel: return Failed("the printer gave no make and model");
    // Counts as reached although nothing goes out, because the job had nothing left to do.
    case autofw::kFirmwareNotOlder: return Reached("the printer's firmware is current; nothing to send");
    default: return Failed("unknown result");
  }
}

// Four ends count as reached here: done, nothing to apply, firmware newer than the manifest's, and
// a cancelled selection. Whether anything was delivered must be read from the job's deliveries,
// not from the verdict.
ResultMeaning FirmwareAndLocalization(int code) {
  switch (code) {
    case fwloc::kSuccess: return Reached("done");
    case fwloc::kSectionNotLoaded: return Failed("the job's section of the manifest could not be read");
    case fwloc::kRegistryFailed: return Failed("the printer's installer values could not be read");
    case fwloc::kPrinterNotInSpooler: return Failed(kNotInSpooler);
    case fwloc::kSendFailed: return Failed("the spooler did not take the data for the printer");
    case fwloc::kDocumentNotRead: return Failed("a document of the printer could not be read");
    case fwloc::kWriteBackFailed: return Failed("the printer refused the language and country settings");
    case fwloc::kPackagingFailed: return Failed("the files to send could not be packaged");
    case fwloc::kPrinterNotReady: return Failed("the printer did not become ready");
    case fwloc::kNotOnNetwork: return Failed("the network printer could not be found");
    // Written as a number, with the same words as 14 in CustomPrint. A switch takes each value
    // once, so a named constant of this value would have to replace the case, not join it.
    case 14: return Failed("the printer did not answer and has no hardware address to search for");
    case fwloc::kNoInstalledPrinter: return Failed("no installed printer uses the manifest's driver");
    case fwloc::kDownloadRunning: return Failed("another download to a printer is running");
    case fwloc::kNoDateCodes: return Failed("the firmware datecodes could not be read or compared");
    case fwloc::kNoCommunication: return Failed("the printer could not be reached");
    case fwloc::kNoMatchingDownload: return Failed("the manifest offers nothing for the printer's model");
    case fwloc::kCalibrating: return Failed("the printer is calibrating");
    case fwloc::kNothingApplied: return Reached("nothing to apply");
    case fwloc::kAnotherInstance: return Failed("another copy of the program runs this job");
    case fwloc::kFirmwareNewer: return Reached("the printer's firmware is newer than the manifest's");
    case fwloc::kPasswordSet: return Failed("the printer is protected by a password");
    // Stopping at the selection is the user's own decision and therefore not a failure.
    case fwloc::kSelectionCancelled: return Reached("the printer selection was cancelled");
    default: return Failed("unknown result");
  }
}

// The codes of this kind are plain numbers, so the compiler will not notice when the job's codes
// change; both sides must be kept in step by hand. The numbering has gaps: 1, 9 to 12, 17 and 19
// fall through to the unknown result.
ResultMeaning CustomPrint(int code) {
  switch (code) {
    case 0: return Reached("the print files were sent");
    case 2: return Failed("the job's section of the manifest could not be read");
    case 3: return Failed("the printer's installer values could not be read");
    case 4: return Failed(kNotInSpooler);
    case 5: return Failed("the manifest has no print file for the language and paper size");
    case 6: return Failed("the printer's status could not be read");
    case 7: return Failed("the printer is in a state that forbids printing");
    case 8: return Failed("a print file could not be sent");
    case 13: return Failed("the network printer could not be found");
    case 14: return Failed("the printer did not answer and has no hardware address to search for");
    // A success like 0, because the files did go out; the words only add the state the printer was
    // in.
    case 15: return Reached("the print files were sent while the printer was calibrating");
    case 16: return Failed("the program's locks could not be taken");
    case 18: return Failed("a firmware download is in progress");
    case 20: return Failed("the printer could not be reached");
    default: return Failed("unknown result");
  }
}

}  // namespace

// The kind is compared exactly, including case. "CustomPrnDl" with 5 gives the missing print file,
// while "customprndl" with 5 gives the unknown result, and so does an empty kind.
ResultMeaning MeaningOfResult(const std::string& jobKind, int code) {
  if (jobKind == "AutoFwDl") return AutomaticFirmware(code);
  if (jobKind == "FwLocDl") return FirmwareAndLocalization(code);
  if (jobKind == "CustomPrnDl") return CustomPrint(code);
  return Failed("unknown result");
}
