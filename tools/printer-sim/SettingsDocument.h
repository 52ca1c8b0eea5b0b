#pragma once
// Reads a settings document PUT to "/DevMgmt/ProductConfigDyn.xml" the way
// the printer does: namespace-aware, so every prefix must be declared (the
// writer repeats the declarations of the printer's own document on its
// root), elements recognised by namespace and local name, and only this
// shape taken:
//
//   prdcfgdyn:ProductConfigDyn
//     prdcfgdyn:ProductSettings                      exactly one
//       prdcfgdyn:ProductLanguage
//         dd:PreferredLanguage                       taken at once
//         dd:ColdResetLanguageReboot                 taken at the restart it asks for
//       prdcfgdyn:CountryAndRegionNameNoReboot       taken at once
//       prdcfgdyn:CountryAndRegionNameReboot         taken at the restart it asks for
//       dd:EnabledFeatures
//         dd:ProductFeatures                         any number
//
// Every element is optional but ProductSettings; none may come twice but
// ProductFeatures; languages and countries may not be empty.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/printer-sim/PrinterDocuments.h"

namespace printer_sim {

struct SettingsChange {
  std::optional<std::string> language;            // dd:PreferredLanguage, takes effect at once
  std::optional<std::string> country;             // prdcfgdyn:CountryAndRegionNameNoReboot, at once
  std::optional<std::string> languageAtRestart;   // dd:ColdResetLanguageReboot
  std::optional<std::string> countryAtRestart;    // prdcfgdyn:CountryAndRegionNameReboot
  std::vector<std::string> features;              // dd:ProductFeatures, reported only

  bool NeedsRestart() const { return languageAtRestart.has_value() || countryAtRestart.has_value(); }
};

// Nothing, with error set, for a body that is not well-formed, whose root
// is not the configuration document, that uses an undeclared prefix, or
// that is not of the shape above. The dd elements are those of ddNamespace,
// the name the printer's documents give dd.
std::optional<SettingsChange> ParseSettingsDocument(std::string_view body, std::string& error,
                                                    std::string_view ddNamespace = xmlns::kDd);

}  // namespace printer_sim
