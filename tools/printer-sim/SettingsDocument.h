#pragma once
// Reads a settings document PUT to "/DevMgmt/ProductConfigDyn.xml" the way
// the printer does: namespace-aware, so every prefix must be declared (the
// writer repeats the declarations of the printer's own document on its
// root), and elements are recognised by namespace and local name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// is not the configuration document, or that uses an undeclared prefix.
std::optional<SettingsChange> ParseSettingsDocument(std::string_view body, std::string& error);

}  // namespace printer_sim
