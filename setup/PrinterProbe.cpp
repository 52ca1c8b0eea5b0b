/*
 * Fetches one XML document from the printer and copies two of its values; a failed read returns an
 * answer with "answered" false and empty texts.
 */
#include "setup/PrinterProbe.h"

#include "app/CDownloaderApp.h"
#include "xml/ProductConfigDyn.h"

namespace setup {

PrinterProbe::Answer PrinterProbe::Ask(const PrinterConnection& connection) const {
  ProductConfigDyn document;
  Answer answer;
  if (!app_.ReadXMLFile(connection, "/DevMgmt/ProductConfigDyn.xml", &document)) return answer;
  answer.answered = true;
  answer.model = document.makeAndModel;
  answer.firmwareDate = document.firmwareDate;
  return answer;
}

}  // namespace setup
