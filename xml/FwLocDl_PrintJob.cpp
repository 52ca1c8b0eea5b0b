/*
 * Builds a list of downloads from the parser's node calls. A Download tag appends an entry, and
 * later Localization and Firmware tags fill the last one, so nodes must arrive in document order.
 * Times are read with the ManifestValues functions, which clamp a bad value instead of failing.
 */
#include "xml/FwLocDl_PrintJob.h"

#include "xml/ManifestValues.h"

void FwLocDl_PrintJob::Process_Node() {
  if (Is_Tag("<FwLocDl>")) {
    TakeAttribute("name", name);
    TakeAttribute("printerFamily", printerFamily);
    TakeAttribute("driverName", driverName);
    TakeAttribute("mode", mode);
    TakeAttribute("registryLocation", registryLocation);
    // Get_Attribute_Value() takes no name and relies on the Is_Having_Attribute call just before
    // it, so the two must stay paired. Just the exact text "true" allows a downgrade; "True" or
    // "1" gives false.
    if (Is_Having_Attribute("allowDowngrade")) allowDowngrade = Get_Attribute_Value() == "true";
  }
  if (Is_Tag("<Download>") && Is_Path("<FwLocDl>")) {
    tag_Download download;
    if (Is_Having_Attribute("rebootTime")) download.rebootTime = ReadInt32(Get_Attribute_Value());
    if (Is_Having_Attribute("calibrationTime")) download.calibrationTime = ReadUInt32(Get_Attribute_Value());
    if (Is_Having_Attribute("models")) AppendCommaList(Get_Attribute_Value(), download.models);
    downloads.push_back(std::move(download));
  }
  // Localization and Firmware belong to the last Download entry; before the
  // first one they are ignored.
  if (Is_Tag("<Localization>") && Is_Path("<Download>") && !downloads.empty()) {
    tag_Localization localization;
    if (Is_Having_Attribute("programmingTime")) localization.programmingTime = ReadInt32(Get_Attribute_Value());
    TakeAttribute("fileName", localization.fileName);
    if (Is_Having_Attribute("languages")) AppendCommaList(Get_Attribute_Value(), localization.languages);
    if (Is_Having_Attribute("exitStates")) AppendCommaList(Get_Attribute_Value(), localization.exitStates);
    downloads.back().localizations.push_back(std::move(localization));
  }
  if (Is_Tag("<Firmware>") && Is_Path("<Download>") && !downloads.empty()) {
    // A download has one firmware but many localizations: a second Firmware tag writes into the
    // same record, and its states are appended to the earlier ones.
    tag_Firmware& firmware = downloads.back().firmware;
    if (Is_Having_Attribute("programmingTime")) firmware.programmingTime = ReadInt32(Get_Attribute_Value());
    TakeAttribute("dateCode", firmware.dateCode);
    TakeAttribute("fileName", firmware.fileName);
    if (Is_Having_Attribute("exitStates")) AppendCommaList(Get_Attribute_Value(), firmware.exitStates);
    if (Is_Having_Attribute("waitStates")) AppendCommaList(Get_Attribute_Value(), firmware.waitStates);
  }
  if (Is_Tag("<LaunchApp>") && Is_Path("<FwLocDl>")) TakeAttribute("cmdLine", cmdLine);
}
