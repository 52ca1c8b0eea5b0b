#pragma once
// Small printer documents for unit tests: just the elements the program
// reads, with their prefixes declared on the root.
#include <string>

inline std::string StatusDocument(const std::string& word) {
  return "<psdyn:ProductStatusDyn xmlns:psdyn=\"urn:a\" xmlns:pscat=\"urn:b\"><psdyn:Status><pscat:StatusCategory>" +
         word + "</pscat:StatusCategory></psdyn:Status></psdyn:ProductStatusDyn>";
}

inline std::string MediaDocument(const std::string& size) {
  return "<mediadyn:MediaDyn xmlns:mediadyn=\"urn:m\" xmlns:dd=\"urn:d\"><dd:MediaSizeName>" + size +
         "</dd:MediaSizeName></mediadyn:MediaDyn>";
}

inline std::string ConfigDocument(const std::string& model, const std::string& date) {
  return "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\" xmlns:dd=\"urn:d\"><prdcfgdyn:ProductInformation>"
         "<dd:Version><dd:Date>" +
         date + "</dd:Date></dd:Version><dd:MakeAndModel>" + model +
         "</dd:MakeAndModel></prdcfgdyn:ProductInformation></prdcfgdyn:ProductConfigDyn>";
}
