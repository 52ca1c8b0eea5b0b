#pragma once
// What a resource library (Downloader_<acronym>.so) exports: one function,
// "downloader_resources", that returns its table. The build generates each
// library from a translation; the program checks the table before it uses
// it. Plain C types only, so that any compiler's library fits.
#include <cstdint>

extern "C" {

struct DownloaderResourceText {
  int32_t number;    // the catalogue number
  const char* text;  // UTF-8
};

struct DownloaderConsoleText {
  const char* key;   // the console text's key
  const char* text;  // UTF-8, "{1}" ... for the values
};

struct DownloaderResources {
  uint32_t abiVersion;  // kDownloaderResourcesAbi
  const char* language;  // the translation's language, "de", "ja" ...
  uint32_t textCount;
  const DownloaderResourceText* texts;  // sorted by number, no number twice
  // How the dialogs are laid out in this language: a font family for all
  // their texts ("" keeps the desktop's), the width of the templates'
  // controls in percent of the English ones, and the reading order.
  const char* dialogFont;
  uint32_t dialogWidthPercent;
  uint32_t rightToLeft;
  // The console's own texts, sorted by key, no key twice.
  uint32_t consoleTextCount;
  const DownloaderConsoleText* consoleTexts;
};

typedef const DownloaderResources* (*DownloaderResourcesFunction)(void);
}

constexpr uint32_t kDownloaderResourcesAbi = 2;
constexpr char kDownloaderResourcesSymbol[] = "downloader_resources";
