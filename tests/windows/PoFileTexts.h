#pragma once
// The texts of a translation as its PO file holds them, read on their own
// (not through the build's translator), so the tests compare the resource
// libraries with the translators' files themselves. Enough of the format for
// the project's files: msgctxt, msgid, msgstr with continued lines and the
// usual escapes; fuzzy and obsolete entries are left out.
#include <map>
#include <string>

namespace windows_test {

struct PoFileTexts {
  std::map<int, std::string> texts;  // catalogue number (msgctxt) → translation, UTF-8
  std::string header;                // the header entry's msgstr
  bool read = false;                 // false when the file could not be read
};

PoFileTexts ReadPoFile(const std::string& path);

// A field of the header ("X-Dialog-Width-Percent"); empty when it is absent.
std::string PoHeaderField(const std::string& header, const std::string& field);

}  // namespace windows_test
