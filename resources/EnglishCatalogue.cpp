/*
 * Looks up the program's English texts by number in a table built into the program. The entries
 * stand in strictly ascending order, which a compile-time check enforces and the binary search in
 * Text relies on. A text comes back exactly as stored: markers such as [#s] and [#slf], the &
 * characters and the line breaks are left for the caller to deal with. A number that is not in the
 * table gives an empty string. Nothing is changed at run time, so lookups need no set-up and can
 * come in any order.
 */
#include "resources/EnglishCatalogue.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace {

// One row of the table. Long texts are written as several adjacent literals, which the language
// joins without adding anything, so the space between two words has to stand inside one of the
// pieces. In entry 104 the first piece ends with "Please allow " and the next starts with "this";
// without that last space the text would read "allowthis".
struct Entry {
  // The key of the lookup, used once in the table. The numbers are shared with the translated
  // libraries, so a text can be reworded freely, but giving it another number takes it out of step
  // with its translations. Gaps between numbers do no harm, since the search compares numbers and
  // does not compute positions from them.
  int number;
  // Refers to a string literal, which lives as long as the program, so the table owns and
  // allocates nothing. Entry 277 is a single space and therefore differs from the empty result for
  // an unknown number.
  std::string_view text;
};

// Sorted by number. A resource library carries the same numbers translated.
constexpr Entry kEntries[] = {
    {101, "&About Downloader..."},
    {102, "Auto Firmware Downloader"},
    {103, "Windows sockets initialization failed."},
    {104, "The installation has determined that the firmware in your printer needs to be updated. Please allow "
          "this update to happen without interruption."},
    {105, "While the printer is being updated, please do not touch the printer, the cable, or the PC.  Do not "
          "power cycle the printer."},
    {106, "You will see the printer display indicate Downloading, Erasing, Programming, and then the printer will "
          "restart.  At that time the Close button below will become enabled, and you may select it."},
    {107, "This operation normally takes about [#s] minute(s)."},
    {108, "Thank you for your patience.\nEnjoy your new Corvane Brivora printer!"},
    {109, "&Continue"},
    {110, "You will see the printer display indicate Downloading, Erasing, Programming, and then the printer will "
          "restart."},
    {111, "English"},
    {112, "French"},
    {113, "German"},
    {114, "Italian"},
    {115, "Spanish"},
    {116, "Language:"},
    {117, "Location:"},
    {118, "To make changes to either setting, please choose from the list and click Next."},
    {119, "&Next >>"},
    {120, "The current language and location settings on the [#s] printer are selected below."},
    {121, "If you don't want to make any changes at this time, click Cancel."},
    {122, "Your printer's language and location settings are now being updated."},
    {123, "This operation normally takes about [#s] seconds."},
    {124, "Cannot connect to device."},
    {125, "Device"},
    {126, "The printer's language and location settings have been updated."},
    {127, "You will see the printer display indicate Downloading, Erasing, Programming, and then the printer will "
          "restart.  At that time this window will close."},
    {128, "After the update is complete, the printer will restart. At that time this window will close."},
    {129, "Unable to find the correct printer on your system. [#slf]This bundle is specific to the [#s].\n\nInstall "
          "the software and try again, or verify the printer [#slf]update bundle is correct for your printer."},
    {130, "The test page will print when [#slf]your device has finished calibration."},
    {131, "Failure to print. Please try again.\n\nIf this problem persists, please turn your PC off and then on "
          "again."},
    {132, "An error occurred during the printer update. Please try again.\n\nIf this problem persists, please turn "
          "your PC off and then on again."},
    {133, "Unknown Error"},
    {134, "Swedish"},
    {135, "Danish"},
    {136, "Norwegian"},
    {137, "Dutch"},
    {138, "Finnish"},
    {139, "Portuguese"},
    {140, "Turkish"},
    {141, "Polish"},
    {142, "Russian"},
    {143, "Czech"},
    {144, "Hungarian"},
    {145, "Chinese (Traditional)"},
    {146, "Chinese (Simplified)"},
    {147, "Korean"},
    {148, "Thai"},
    {149, "Argentina"},
    {150, "Australia"},
    {151, "Austria"},
    {152, "Belarus"},
    {153, "Belgium"},
    {154, "Brazil"},
    {155, "Brunei"},
    {156, "Bulgaria"},
    {157, "Cambodia"},
    {158, "Canada"},
    {159, "Chile"},
    {160, "China"},
    {161, "Croatia"},
    {162, "Cyprus"},
    {163, "Czech Republic"},
    {164, "Denmark"},
    {165, "Egypt"},
    {166, "Estonia"},
    {167, "Finland"},
    {168, "France"},
    {169, "Germany"},
    {170, "Greece"},
    {171, "Hong Kong"},
    {172, "Hungary"},
    {173, "Iceland"},
    {174, "India"},
    {175, "Indonesia"},
    {176, "Ireland"},
    {177, "Israel"},
    {178, "Italy"},
    {179, "Jordan"},
    {180, "Korea"},
    {181, "Latvia"},
    {182, "Lebanon"},
    {183, "Liechtenstein"},
    {184, "Lithuania"},
    {185, "Luxembourg"},
    {186, "Malaysia"},
    {187, "Malta"},
    {188, "Mexico"},
    {189, "Morocco"},
    {190, "Netherlands The"},
    {191, "New Zealand"},
    {192, "North Africa"},
    {193, "Norway"},
    {194, "Pakistan"},
    {195, "Philippines"},
    {196, "Peru"},
    {197, "Poland"},
    {198, "Portugal"},
    {199, "Romania"},
    {200, "Russia"},
    {201, "Saudi Arabia"},
    {202, "Singapore"},
    {203, "Slovakia"},
    {204, "Slovenia"},
    {205, "South Africa"},
    {206, "Spain"},
    {207, "Sri Lanka"},
    {208, "Sweden"},
    {209, "Switzerland"},
    {210, "Taiwan"},
    {211, "Thailand"},
    {212, "Tunisia"},
    {213, "Turkey"},
    {214, "United Arab Emirates"},
    {215, "United Kingdom"},
    {216, "Ukraine"},
    {217, "United States"},
    {218, "Vietnam"},
    {219, "Afghanistan"},
    {220, "Select a printer."},
    {221, "&Cancel"},
    {222, "Language and location settings"},
    {223, "Arabic"},
    {224, "Bulgarian"},
    {225, "Catalan"},
    {226, "Greek"},
    {227, "Estonian"},
    {228, "Hebrew"},
    {229, "Croatian"},
    {230, "Indonesian"},
    {231, "Model"},
    {232, "USB Port/IP Address"},
    {233, "Device ID"},
    {234, "Communication Failed"},
    {235, "Japanese"},
    {236, "Kazakh"},
    {237, "Lithuanian"},
    {238, "Latvian"},
    {239, "Romanian"},
    {240, "After the update is complete, the printer will restart. At that time the Close button below will become "
          "enabled, and you may select it."},
    {241, "Slovak"},
    {242, "Slovenian"},
    {243, "Ukrainian"},
    {244, "Vietnamese"},
    {245, "Serbian"},
    {246, "Failure to print. Please turn your [#slf]printer off and then on again."},
    {247, "An error occurred during the printer update process.\nPlease turn your printer off and then on again."},
    {248, "A test page has been sent to your printer."},
    {249, "Unable to find the printer on the network.\n\nVerify the printer is turned on[#slf]and the network cable "
          "is plugged in."},
    {250, "The \"[#s]\" application must be closed [#slf]before you can print a test page."},
    {251, "Test Page"},
    {252, "Printer Update"},
    {253, "Corvane Printer Update"},
    {254, "Corvane Print Test Page"},
    {255, "Please allow the printer update to finish before printing a test page."},
    {256, "&Close"},
    {257, "Your printer is password protected. No changes will be made."},
    {258, "Please make changes to the settings, if needed, and then click Next."},
    {259, "Your printer's language and location settings are now being updated. The latest firmware is being "
          "downloaded at the same time."},
    {260, "Your printer's firmware may be updated at the same time."},
    {261, "The firmware in your printer is now being updated. "},
    {262, "Your printer is now being updated. Please allow this update to occur without interruption."},
    {263, "Your printer's firmware is up to date."},
    {264, "The firmware on the printer is newer than the firmware[#slf]in this update bundle. No changes will be "
          "made.\nFirmware datecode on the printer = [#s].\n\nA newer firmware bundle may be available at "
          "www.corvane.example. "},
    {265, "&Next >"},
    {266, "< &Back"},
    {267, "To update the firmware to the latest version, click Next. Firmware datecode on the printer = [#s]."},
    {268, "Click Cancel to keep the current firmware version."},
    {269, "The firmware on the printer matches the firmware in this update bundle. Firmware datecode = [#s]."},
    {270, "Click Next to make changes to the other printer settings, if needed. Click Cancel to exit."},
    {271, "Version [#s]"},
    {272, "Copyright (C) Corvane. All rights reserved."},
    {273, "Printer FW version [#s]"},
    {274, "Update bundle FW version [#s]"},
    {275, "No updates were applied to your device."},
    {276, "Unable to communicate with printer.\n\nVerify the printer is turned on[#slf]and the USB cable is plugged "
          "in."},
    {277, " "},
    {278, "Please wait..."},
    {279, "The printer is currently calibrating.\n\nPlease try again after the printer finishes calibrating."},
    {280, "Error code: [#s]."},
    {281, "The firmware on the printer is newer than the firmware in this update bundle. Firmware datecode on the "
          "printer = [#s]."},
    {282, "Hostname"},
    {283, "The selected printer is incompatible with this update bundle.\n\nYou must select an [#s] printer.  "},
};

// Compares each entry with the one before it. Neighbours in ascending order are enough to show
// that the whole table is, because the order carries over from one pair to the next.
constexpr bool IsSorted() {
  // Starts at 1 because each step looks back at i - 1; a table with a single entry would pass
  // without any comparison.
  for (std::size_t i = 1; i < std::size(kEntries); ++i) {
    // Equality fails as well, so this also rules out duplicates: 104 followed by 106 passes, while
    // 104 followed by 104 or by 103 does not. With a duplicate, the search would find the first of
    // the two and the second could not be reached.
    if (kEntries[i - 1].number >= kEntries[i].number) return false;
  }
  return true;
}
// Evaluated while compiling, so it costs nothing at run time. A new entry in the wrong place stops
// the build here; otherwise the binary search could miss entries that are in the table.
static_assert(IsSorted(), "catalogue entries must be sorted by number");

}  // namespace

// Returns a copy, so the caller can fill in markers or change the text without affecting the table
// or later lookups.
std::string EnglishCatalogue::Text(int number) const {
  // Finds the first entry whose number is not less than the one asked for, in about eight
  // comparisons for a table of this size. The comparison takes the entry first and the number
  // second, because lower_bound calls it in that order. Asking for 110 stops at entry 110 itself,
  // as 109 is still less.
  const auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), number,
                                   [](const Entry& entry, int n) { return entry.number < n; });
  // The test for the end has to come first, since the end position has no entry to read. Asking
  // for 300 runs past the last number, 283, and reaches the end. Asking for 50 stops at entry 101,
  // whose number differs. Both give an empty string, so the caller can tell a missing text only by
  // its being empty.
  if (it == std::end(kEntries) || it->number != number) return {};
  // The conversion is written out because a string is not made from a string_view implicitly.
  return std::string(it->text);
}
