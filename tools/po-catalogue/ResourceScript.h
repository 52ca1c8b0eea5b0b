#pragma once
// The resource script (.rc, for windres) of the Windows program or of one of
// its resource libraries: the string table of the catalogue, the dialog
// templates in dialog units, icon 128, bitmap 133 and the version block.
// The script is UTF-8 and says so to windres (code page 65001), so texts of
// any language come out as the same UTF-16 the program shows.
#include <map>
#include <ostream>
#include <string>

struct ResourceScriptLayout {
  std::string language;        // "" for the program's own English, else the translation's, "de", "ja" ...
  std::string dialogFont;      // "" keeps the templates' own fonts
  unsigned widthPercent = 100;  // controls' and dialogs' widths against the English ones
  bool rightToLeft = false;     // dialogs mirrored, texts read from right to left
};

struct ResourceScriptFiles {
  std::string icon;    // icon 128, an .ico file
  std::string banner;  // bitmap 133, a .bmp file
  std::string version;  // "0.1.0.15"
  std::string fileName;  // the module's own name, "downloader.exe", "Downloader_deww.dll"
};

// Writes the script; false (and the reason in `problem`) when a text cannot
// be written into a script.
bool WriteResourceScript(std::ostream& out, const std::map<int, std::string>& texts, const ResourceScriptLayout& layout,
                         const ResourceScriptFiles& files, std::string& problem);
