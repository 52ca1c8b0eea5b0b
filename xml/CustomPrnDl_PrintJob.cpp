/*
 * Collects a custom print section node by node, opening a record at each DownloadFile tag and
 * taking its file name from the text node that follows.
 */
#include "xml/CustomPrnDl_PrintJob.h"

void CustomPrnDl_PrintJob::Process_Node() {
  if (Is_Tag("<CustomPrnDl>")) {
    TakeAttribute("name", name);
    TakeAttribute("registryLocation", registryLocation);
    TakeAttribute("mode", mode);
  }
  if (Is_Tag("<DownloadFile>") && Is_Path("<CustomPrnDl>")) {
    tag_aDownloadFile& record = downloadFiles.emplace_back();
    TakeAttribute("language", record.language);
    TakeAttribute("printOrder", record.printOrder);
    TakeAttribute("pageSize", record.pageSize);
  }
  // Text without a record is dropped, since back() on an empty vector is undefined.
  if (Is_Text_Node() && Is_Path("<CustomPrnDl><DownloadFile>") && !downloadFiles.empty()) {
    downloadFiles.back().fileName = Text();
  }
  if (Is_Path("<CustomPrnDl><ExitStates><ExitState>")) exitStates.push_back(Get_TextValue());
  if (Is_Path("<CustomPrnDl><WaitStates><WaitState>")) waitStates.push_back(Get_TextValue());
}
