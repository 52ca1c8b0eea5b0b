#include "xml/MediaDyn.h"

void MediaDyn::Process_Node() {
  // Only a MediaSizeName directly inside the root; those in the trays are not
  // the default.
  if (Is_Tag("<dd:MediaSizeName>") && Is_Path("<mediadyn:MediaDyn>")) defaultMediaSizeName = Get_TextValue();
}

std::string MediaDyn::Summary() const {
  return "MediaDyn parsing results: MediaSizeName [" + defaultMediaSizeName + "]";
}
