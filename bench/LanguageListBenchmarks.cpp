// language_list_bench: the work on a printer's language and country lists,
// from 1,000 to 100,000 entries. A printer that lists its languages (or
// the same few again and again) that many times must cost time in
// proportion, not with the square of the entries: each benchmark fits its
// times to a complexity curve, which Google Benchmark prints after the runs
// (the "BigO" line; the "RMS" line says how well the times fit it).
//
//   language_list_bench [benchmark flags]
//
// - Capabilities: the capabilities document (that many supported languages,
//   a few countries) loaded, and its summary for the log.
// - Configuration: the configuration document (that many available
//   languages, a few enabled features) loaded, its summary, and the
//   settings document built from it.
// One list of 100,000 entries is what a document may hold: two elements
// and two texts more would pass the limit of its nodes.
// - LanguageDialog: the language and location dialog filled from the
//   supported lists (the table's codes over and over) and closed, on the
//   scripted user interface and the virtual clock.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/support/platform/FakePlatform.h"
#include "tests/support/printer/LanguageDialogPrinter.h"
#include "app/CDownloaderApp.h"
#include "jobs/fwlocdl/FwLocDl.h"
#include "jobs/fwlocdl/SelectLangLocDlg.h"
#include "xml/ProductConfigCap.h"
#include "xml/ProductConfigDyn.h"

namespace {

const std::vector<std::string> kLanguages = {"en", "fr", "de", "it", "es", "sv", "da", "no", "nl", "xx"};
const std::vector<std::string> kCountries = {"unitedStates", "france", "germany", "italy", "spain", "atlantis"};

std::string Entries(const char* tag, const std::vector<std::string>& values, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text.append("<").append(tag).append(">").append(values[i % values.size()]).append("</").append(tag).append(">");
  }
  return text;
}

std::string CapabilitiesDocument(std::size_t count) {
  return "<prdcfgcap:ProductConfigCap xmlns:prdcfgcap=\"urn:c\" xmlns:prdcfgdyn=\"urn:p\" xmlns:dd=\"urn:d\">"
         "<prdcfgcap:ProductSettingsCap><prdcfgcap:LanguageSupport>" +
         Entries("dd:Language", kLanguages, count) +
         "</prdcfgcap:LanguageSupport><prdcfgcap:CountryAndRegionNameSupport>" +
         Entries("prdcfgdyn:CountryAndRegionName", kCountries, kCountries.size()) +
         "</prdcfgcap:CountryAndRegionNameSupport></prdcfgcap:ProductSettingsCap></prdcfgcap:ProductConfigCap>";
}

std::string ConfigurationDocument(std::size_t count) {
  return "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\"><prdcfgdyn:ProductInformation xmlns:dd=\"urn:d\">"
         "<dd:AvailableLanguages>" +
         Entries("dd:Language", kLanguages, count) +
         "</dd:AvailableLanguages></prdcfgdyn:ProductInformation><prdcfgdyn:ProductSettings xmlns:dd=\"urn:d\">"
         "<dd:EnabledFeatures>" +
         Entries("dd:ProductFeatures", kLanguages, kLanguages.size()) +
         "</dd:EnabledFeatures></prdcfgdyn:ProductSettings></prdcfgdyn:ProductConfigDyn>";
}

void Capabilities(benchmark::State& state) {
  const std::string text = CapabilitiesDocument(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    ProductConfigCap document;
    benchmark::DoNotOptimize(document.Load_XML_Buffer(text));
    benchmark::DoNotOptimize(document.Summary());
  }
  state.SetComplexityN(state.range(0));
}

void Configuration(benchmark::State& state) {
  const std::string text = ConfigurationDocument(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    ProductConfigDyn document;
    benchmark::DoNotOptimize(document.Load_XML_Buffer(text));
    benchmark::DoNotOptimize(document.Summary());
    document.BuildLanguageAndCountryXML("fr", "france", ProductConfigDyn::kPreferredLanguage);
    benchmark::DoNotOptimize(document.outgoingText);
  }
  state.SetComplexityN(state.range(0));
}

void LanguageDialog(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> languages;
  std::vector<std::string> countries;
  for (std::size_t i = 0; i < count; ++i) {
    languages.push_back(kLanguages[i % kLanguages.size()]);
    countries.push_back(kCountries[i % kCountries.size()]);
  }
  for (auto _ : state) {
    state.PauseTiming();
    FakePlatform fake;
    CDownloaderApp app(fake.services, {"downloader"});
    app.InitInstance();
    FwLocDl job(app);
    SetUpLanguageDialogPrinter(job);
    job.capabilities.supportedLanguages = languages;
    job.capabilities.supportedCountries = countries;
    fake.loop.CallAt(10, [&fake] {
      fake.loop.PostMessage(platform::Message{platform::MessageType::Command, fake.ui.dialogs.back()->window,
                                              static_cast<unsigned>(SelectLangLocDlg::kCancelButton)});
    });
    state.ResumeTiming();
    SelectLangLocDlg dialog(app, job, SelectLangLocDlg::kSettingsOnly);
    benchmark::DoNotOptimize(dialog.DoModal());
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(Capabilities)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(Configuration)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(LanguageDialog)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
