// po-catalogue: turns a translation of the program's texts (a gettext PO
// file: msgctxt the catalogue number, msgid the English text; the console's
// own texts under msgctxt "console:" and their key) into the C++ source of a
// resource library. It refuses a translation that is not of the
// current English texts, that loses or adds a placeholder, an access key or
// a line break, or whose access keys collide in one dialog. As gettext does,
// a text left untranslated (or marked fuzzy, or missing from the file)
// carries its English original into the library, so no text is ever blank.
//
//   po-catalogue TRANSLATION.po OUTPUT.cpp
//   po-catalogue --template TEMPLATE.pot
//   po-catalogue --rc TRANSLATION.po OUTPUT.rc ICON.ico BANNER.bmp VERSION
//   po-catalogue --rc-program OUTPUT.rc ICON.ico BANNER.bmp VERSION
//
// The second form checks the translators' template: every text of the
// catalogue, each under its number with its current English text. The
// last two write the resource scripts of the Windows build instead: one of a
// resource library from the translation, and the program's own in English.
//
// The header fields "Language", "X-Dialog-Font" and "X-Dialog-Width-Percent"
// give the library's language and dialog layout; Arabic, Hebrew, Persian and
// Urdu read from right to left.
#include <gettext-po.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <string>

#include "resources/EnglishCatalogue.h"
#include "platform/ui/ConsoleCatalogue.h"
#include "resources/TranslationChecks.h"
#include "tools/po-catalogue/ResourceScript.h"

namespace {

const char* poFileName = "";
constexpr int kLastTextNumber = 10000;  // above every number of the catalogue

[[noreturn]] void Fatal(const std::string& text) {
  std::cerr << poFileName << ": " << text << "\n";
  std::exit(1);
}

void ReportError(int severity, po_message_t, const char* file, size_t line, size_t, int, const char* text) {
  std::cerr << (file ? file : poFileName) << ":" << line << ": " << text << "\n";
  if (severity == PO_SEVERITY_FATAL_ERROR) std::exit(1);
}
void ReportError2(int severity, po_message_t, const char* file, size_t line, size_t, int, const char* text,
                  po_message_t, const char*, size_t, size_t, int, const char*) {
  ReportError(severity, nullptr, file, line, 0, 0, text);
}

struct PoFileFree {
  void operator()(po_file_t file) const { po_file_free(file); }
};
struct IteratorFree {
  void operator()(po_message_iterator_t iterator) const { po_message_iterator_free(iterator); }
};

std::string HeaderField(const char* header, const char* field) {
  if (header == nullptr) return {};
  std::unique_ptr<char, decltype(&std::free)> value(po_header_field(header, field), &std::free);
  return value ? std::string(value.get()) : std::string();
}

// A C++ string literal of UTF-8 text.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void SaveScript(const char* outputName, const std::map<int, std::string>& texts, const ResourceScriptLayout& layout,
                const ResourceScriptFiles& files) {
  std::ofstream out(outputName, std::ios::binary | std::ios::trunc);
  std::string problem;
  if (!WriteResourceScript(out, texts, layout, files, problem)) Fatal(problem);
  out.close();
  if (!out) Fatal(std::string("cannot write ") + outputName);
}

// The program's own script: the English catalogue and the templates.
int WriteProgramScript(const char* outputName, const ResourceScriptFiles& files) {
  poFileName = outputName;
  const EnglishCatalogue english;
  std::map<int, std::string> texts;
  for (int number = 0; number < kLastTextNumber; ++number) {
    std::string text = english.Text(number);
    if (!text.empty()) texts.emplace(number, std::move(text));
  }
  SaveScript(outputName, texts, ResourceScriptLayout{}, files);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string form = argc > 1 ? argv[1] : "";
  const bool templateOnly = form == "--template";
  const bool script = form == "--rc";
  if (form == "--rc-program" && argc == 6) return WriteProgramScript(argv[2], {argv[3], argv[4], argv[5], "downloader.exe"});
  if (argc != (script ? 7 : 3)) {
    std::cerr << "usage: po-catalogue TRANSLATION.po OUTPUT.cpp\n"
                 "       po-catalogue --template TEMPLATE.pot\n"
                 "       po-catalogue --rc TRANSLATION.po OUTPUT.rc ICON.ico BANNER.bmp VERSION\n"
                 "       po-catalogue --rc-program OUTPUT.rc ICON.ico BANNER.bmp VERSION\n";
    return 2;
  }
  poFileName = templateOnly || script ? argv[2] : argv[1];
  const char* outputName = script ? argv[3] : argv[2];
  const po_xerror_handler handler{ReportError, ReportError2};
  std::unique_ptr<std::remove_pointer_t<po_file_t>, PoFileFree> file(po_file_read(poFileName, &handler));
  if (!file) Fatal("cannot be read");

  const char* header = po_file_domain_header(file.get(), nullptr);
  const std::string language = HeaderField(header, "Language");
  if (language.empty() && !templateOnly) Fatal("no Language in the header");
  const std::string font = HeaderField(header, "X-Dialog-Font");
  const std::string widthText = HeaderField(header, "X-Dialog-Width-Percent");
  unsigned width = 100;
  if (!widthText.empty()) {
    const auto [end, error] = std::from_chars(widthText.data(), widthText.data() + widthText.size(), width);
    if (error != std::errc() || end != widthText.data() + widthText.size() || width < 50 || width > 300) {
      Fatal("X-Dialog-Width-Percent must be a number from 50 to 300");
    }
  }
  const std::string base = language.substr(0, language.find_first_of("_@"));
  const bool rightToLeft = base == "ar" || base == "he" || base == "fa" || base == "ur";

  const EnglishCatalogue english;
  std::map<int, std::string> texts;
  std::set<int> listed;
  std::map<std::string, std::string> consoleTexts;
  std::set<std::string> consoleListed;
  bool refused = false;
  std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, IteratorFree> messages(po_message_iterator(file.get(), nullptr));
  for (po_message_t message = po_next_message(messages.get()); message != nullptr;
       message = po_next_message(messages.get())) {
    const std::string msgid = po_message_msgid(message);
    if (msgid.empty() || po_message_is_obsolete(message)) continue;  // the header, old entries
    const char* context = po_message_msgctxt(message);
    int number = 0;
    const std::string contextText = context ? context : "";
    if (const std::string key = platform::ConsoleKeyOfContext(contextText); !key.empty()) {
      const std::string original = platform::EnglishConsoleText(key);
      if (original.empty()) {
        std::cerr << poFileName << ": msgctxt \"" << contextText << "\" is no text of the console\n";
        refused = true;
      } else if (original != msgid) {
        std::cerr << poFileName << ": console text " << key << ": msgid is not the current English text\n";
        refused = true;
      } else if (!consoleListed.insert(key).second) {
        std::cerr << poFileName << ": console text " << key << " is translated twice\n";
        refused = true;
      } else if (const std::string translation = po_message_msgstr(message);
                 !translation.empty() && !po_message_is_fuzzy(message)) {
        for (const std::string& problem : ConsoleTranslationProblems(msgid, translation)) {
          std::cerr << poFileName << ": console text " << key << ": " << problem << "\n";
          refused = true;
        }
        consoleTexts.emplace(key, translation);
      }
      continue;
    }
    const auto [end, error] = std::from_chars(contextText.data(), contextText.data() + contextText.size(), number);
    if (error != std::errc() || end != contextText.data() + contextText.size() || english.Text(number).empty()) {
      std::cerr << poFileName << ": \"" << msgid << "\": msgctxt \"" << contextText
                << "\" is no number of the catalogue\n";
      refused = true;
      continue;
    }
    if (english.Text(number) != msgid) {
      std::cerr << poFileName << ": text " << number << ": msgid is not the current English text\n";
      refused = true;
      continue;
    }
    if (!listed.insert(number).second) {
      std::cerr << poFileName << ": text " << number << " is translated twice\n";
      refused = true;
      continue;
    }
    const std::string translation = po_message_msgstr(message);
    if (translation.empty() || po_message_is_fuzzy(message)) continue;  // not translated yet: English
    for (const std::string& problem : TranslationProblems(msgid, translation)) {
      std::cerr << poFileName << ": text " << number << ": " << problem << "\n";
      refused = true;
    }
    texts.emplace(number, translation);
  }
  if (templateOnly) {
    for (int number = 0; number < kLastTextNumber; ++number) {
      if (!english.Text(number).empty() && listed.count(number) == 0) {
        std::cerr << poFileName << ": text " << number << " of the catalogue is missing\n";
        refused = true;
      }
    }
    for (const platform::ConsoleCatalogueEntry& entry : platform::ConsoleCatalogue()) {
      if (consoleListed.count(entry.key) == 0) {
        std::cerr << poFileName << ": console text " << entry.key << " is missing\n";
        refused = true;
      }
    }
    return refused ? 1 : 0;
  }
  // What is not translated is English, as gettext shows it.
  const std::size_t translated = texts.size();
  for (int number = 0; number < kLastTextNumber; ++number) {
    if (std::string text = english.Text(number); !text.empty()) texts.emplace(number, std::move(text));
  }
  for (const platform::ConsoleCatalogueEntry& entry : platform::ConsoleCatalogue()) {
    consoleTexts.emplace(entry.key, entry.english);
  }
  for (const std::string& collision : AccessKeyCollisions(texts)) {
    std::cerr << poFileName << ": " << collision << "\n";
    refused = true;
  }
  if (refused) return 1;

  if (script) {
    const std::string acronym = std::filesystem::path(poFileName).stem().string();
    const ResourceScriptLayout layout{language, font, width, rightToLeft};
    SaveScript(outputName, texts, layout, {argv[4], argv[5], argv[6], "Downloader_" + acronym + ".dll"});
    return 0;
  }
  std::ofstream out(outputName, std::ios::binary | std::ios::trunc);
  out << "// Generated by po-catalogue from " << poFileName << "; do not edit.\n"
      << "#include \"resources/ResourceLibraryAbi.h\"\n\n"
      << "namespace {\n\nconstexpr DownloaderResourceText kTexts[] = {\n";
  for (const auto& [number, text] : texts) out << "    {" << number << ", " << Literal(text) << "},\n";
  if (texts.empty()) out << "    {0, \"\"},\n";
  out << "};\n\nconstexpr DownloaderConsoleText kConsoleTexts[] = {\n";
  for (const auto& [key, text] : consoleTexts) out << "    {" << Literal(key) << ", " << Literal(text) << "},\n";
  out << "};\n\nconstexpr DownloaderResources kResources = {\n"
      << "    kDownloaderResourcesAbi, " << Literal(language) << ", " << texts.size() << ", kTexts,\n"
      << "    " << Literal(font) << ", " << width << ", " << (rightToLeft ? 1 : 0) << ",\n"
      << "    " << consoleTexts.size() << ", kConsoleTexts,\n};\n\n"
      << "}  // namespace\n\n"
      << "extern \"C\" __attribute__((visibility(\"default\"))) const DownloaderResources* downloader_resources() {\n"
      << "  return &kResources;\n}\n";
  out.close();
  if (!out) Fatal(std::string("cannot write ") + outputName);
  std::cerr << poFileName << ": " << translated << " of the catalogue's " << texts.size()
            << " texts translated, the others in English\n";
  return 0;
}
