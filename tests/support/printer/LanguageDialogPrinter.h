#pragma once
// The printer the language and location dialog tests show: English and the
// United States set, firmware of 2024-06-03, a few languages and countries
// (with "unk" in both lists), and an update bundle of 2010-01-01.
#include "jobs/fwlocdl/FwLocDl.h"

inline void SetUpLanguageDialogPrinter(FwLocDl& job) {
  job.configuration.currentLanguage = "en";
  job.configuration.currentCountry = "unitedStates";
  job.configuration.firmwareDate = "20240603";
  job.configuration.makeAndModel = "Corvane Brivora 500";
  job.capabilities.supportedLanguages = {"en", "fr", "de", "zs", "zt", "unk"};
  job.capabilities.supportedCountries = {"unitedStates", "germany", "france", "unk"};
  job.status.statusCategory = "ready";
  job.fileDateCode = 20100101;
}
