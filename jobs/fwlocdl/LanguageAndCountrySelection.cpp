// The user's choice of language and country, written back to the printer.
#include <algorithm>

#include "app/CDownloaderApp.h"
#include "app/SharedTexts.h"
#include "jobs/fwlocdl/FwLocDl.h"
#include "jobs/fwlocdl/FwLocDlCodes.h"

namespace {

constexpr char kConfigurationPage[] = "/DevMgmt/ProductConfigDyn.xml";

}  // namespace

// Picks the kind of settings document from three things: whether the choice differs from the
// printer's, whether the printer is in its generic product prompt, and what is waiting to be sent.
// Each path that reaches the write at the end has built a document first. The parameters are
// copies, so reading the configuration again cannot alter them.
int FwLocDl::SetLanguageAndCountrySelected(std::string language, std::string country) {
  // Cleared on entry so that a second call does not inherit the first one's answer. Once set below
  // it stays true even if the read or the write then fails.
  settingsChanged = false;
  log_->Write("FwLocDl -SetLanguageAndCountrySelected language [%s] country [%s]", language, country);

  if (language == configuration.currentLanguage && country == configuration.currentCountry) {
    if (status.statusCategory != kStatusGenericProductPrompt) {
      log_->Write("FwLocDl -SetLanguageAndCountrySelected - user made no changes. Not in generic prompt mode.");
      // With the same settings, no prompt and no localization waiting, there is nothing to tell
      // the printer, so the job leaves without writing.
      if (localizationToSend == nullptr) return fwloc::kSuccess;
      log_->Write("FwLocDl -SetLanguageAndCountrySelected - Set preferred language");
      configuration.BuildLanguageAndCountryXML(language, country, ProductConfigDyn::kPreferredLanguage);
    } else if (firmwareToSend == nullptr && localizationToSend == nullptr) {
      log_->Write("FwLocDl -SetLanguageAndCountrySelected - user made no changes. We are in generic prompt mode. No "
                  "firmware or loc update.");
      configuration.BuildLanguageAndCountryXML(language, country, ProductConfigDyn::kPromptColdResetLanguage);
    } else {
      log_->Write("FwLocDl -SetLanguageAndCountrySelected - user made no changes. We are in generic prompt mode. "
                  "Firmware or loc update necessary.");
      configuration.BuildLanguageAndCountryXML(language, country, ProductConfigDyn::kPromptPreferredLanguage);
    }
  } else {
    // A change of country alone is enough to come here. The log lines must come before the read
    // below, which refills the object holding the old values.
    settingsChanged = true;
    if (language != configuration.currentLanguage) {
      log_->Write("FwLocDl -SetLanguageAndCountrySelected - user changed language from [%s] to [%s].",
                  configuration.currentLanguage, language);
    }
    if (country != configuration.currentCountry) {
      log_->Write("FwLocDl -SetLanguageAndCountrySelected - user changed country from [%s] to [%s].",
                  configuration.currentCountry, country);
    }
    // The decision below is about the languages the printer had before.
    const std::vector<std::string> available = configuration.availableLanguages;
    if (!application_->ReadXMLFile(connection, kConfigurationPage, &configuration)) {
      log_->Write("FwLocDl -SetLanguageAndCountrySelected - ReadXMLFile failed");
      return fwloc::kDocumentNotRead;
    }
    // With "en" and "fr" available and no firmware to send, choosing "de" takes this branch and
    // looks for a localization, while "fr" takes the other. If firmware is to be sent, "fr" comes
    // here too.
    if (std::find(available.begin(), available.end(), language) == available.end() || firmwareToSend != nullptr) {
      log_->Write("FwLocDl -SetLanguageAndCountrySelected - Set preferred language (update of loc partition needed)");
      configuration.BuildLanguageAndCountryXML(language, country, ProductConfigDyn::kPreferredLanguage);
      FindLocalization(language);
    } else {
      log_->Write("FwLocDl -SetLanguageAndCountrySelected - Set cold reboot language (no update of loc partition "
                  "needed)");
      configuration.BuildLanguageAndCountryXML(language, country, ProductConfigDyn::kColdResetLanguage);
      // The printer already has this language, so a localization picked earlier is dropped.
      localizationToSend = nullptr;
    }
  }

  if (!application_->WriteXMLFile(connection, kConfigurationPage, configuration.outgoingText)) {
    log_->Write("FwLocDl -SetLanguageAndCountrySelected - WriteXMLFile failed");
    return fwloc::kWriteBackFailed;
  }
  return fwloc::kSuccess;
}
