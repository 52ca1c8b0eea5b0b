/*
 * Collects an automatic-update section node by node: a DownloadFile tag opens a record, and its
 * later text node completes the newest one.
 */
#include "xml/AutoFwDl_PrintJob.h"

#include "xml/ManifestValues.h"

void AutoFwDl_PrintJob::Process_Node() {
  if (Is_Tag("<AutoFwDl>")) {
    TakeAttribute("name", name);
    TakeAttribute("registryLocation", registryLocation);
  }
  if (Is_Tag("<DownloadFile>") && Is_Path("<AutoFwDl>")) {
    tag_AutoFwDl_Model& record = models.emplace_back();
    TakeAttribute("ready", record.ready);
    TakeAttribute("version", record.version);
    TakeAttribute("busytime", record.busytime);
    if (Is_Having_Attribute("models")) AppendCommaList(Get_Attribute_Value(), record.models);
  }
  // The text is a node of its own, so the file name goes to the record added last.
  if (Is_Text_Node() && Is_Path("<AutoFwDl><DownloadFile>") && !models.empty()) models.back().fileName = Text();
  if (Is_Path("<AutoFwDl><NotReadyStates><NotReadyState>")) notReadyStates.push_back(Get_TextValue());
}
