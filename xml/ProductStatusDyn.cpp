/*
 * Keeps the text of a StatusCategory element found directly under Status; a later match replaces
 * an earlier one.
 */
#include "xml/ProductStatusDyn.h"

void ProductStatusDyn::Process_Node() {
  if (Is_Tag("<pscat:StatusCategory>") && Is_Path("<psdyn:ProductStatusDyn><psdyn:Status>")) {
    statusCategory = Get_TextValue();
  }
}

std::string ProductStatusDyn::Summary() const {
  return "ProductStatusDyn parsing results:\nStatusCategory [" + statusCategory + "]";
}
