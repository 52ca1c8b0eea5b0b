/*
 * Reads a PO file line by line into one entry at a time and stores that entry when a blank line or
 * the end of the file closes it. A pointer to the field last begun lets continued lines add to it.
 * The header's text is kept whole, and its fields are searched for in it afterwards.
 */
#include "PoFileTexts.h"

#include <charconv>
#include <fstream>

namespace windows_test {
namespace {

// The text between the quotes of a PO string, unescaped.
std::string Unquoted(const std::string& line) {
  const std::size_t first = line.find('"');
  const std::size_t last = line.rfind('"');
  std::string out;
  if (first == std::string::npos || last <= first) return out;
  for (std::size_t i = first + 1; i < last; ++i) {
    // A backslash right before the closing quote has nothing to escape and is kept as it is.
    if (line[i] != '\\' || i + 1 == last) {
      out += line[i];
      continue;
    }
    const char escaped = line[++i];
    out += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
  }
  return out;
}

struct Entry {
  std::string context, id, translation;
  bool hasId = false, fuzzy = false;
};

// Files the finished entry, then clears it in every case, so that a fuzzy mark or an old context
// cannot reach the next one. An empty id marks the header; a context such as "12a" is passed over,
// as from_chars stops before its end.
void Keep(Entry& entry, PoFileTexts& file) {
  if (entry.hasId && !entry.fuzzy) {
    int number = 0;
    const char* end = entry.context.data() + entry.context.size();
    if (entry.id.empty()) {
      file.header = entry.translation;
    } else if (!entry.translation.empty() && std::from_chars(entry.context.data(), end, number).ptr == end) {
      file.texts[number] = entry.translation;
    }
  }
  entry = Entry{};
}

}  // namespace

PoFileTexts ReadPoFile(const std::string& path) {
  PoFileTexts file;
  std::ifstream in(path, std::ios::binary);
  if (!in) return file;
  Entry entry;
  std::string* field = nullptr;  // the one a continued line adds to
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the carriage return of a CRLF line, which would hide the blank lines
    // between entries.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string::npos) {
      entry.fuzzy = true;
    } else if (line.empty() || line[0] == '#') {
      if (line.empty()) Keep(entry, file);
      field = nullptr;
    } else if (line.rfind("msgctxt ", 0) == 0) {
      field = &(entry.context = Unquoted(line));
    } else if (line.rfind("msgid ", 0) == 0) {
      entry.hasId = true;
      field = &(entry.id = Unquoted(line));
    } else if (line.rfind("msgstr ", 0) == 0) {
      field = &(entry.translation = Unquoted(line));
    } else if (line[0] == '"' && field != nullptr) {
      *field += Unquoted(line);
    }
  }
  // The last entry may have no blank line after it.
  Keep(entry, file);
  file.read = true;
  return file;
}

std::string PoHeaderField(const std::string& header, const std::string& field) {
  const std::string key = field + ": ";
  for (std::size_t start = 0; start < header.size();) {
    std::size_t end = header.find('\n', start);
    if (end == std::string::npos) end = header.size();
    // Matches only at the start of a line. With "Language: de\n" the key takes 10 characters and
    // the line ends at 12, which leaves "de".
    if (header.compare(start, key.size(), key) == 0) return header.substr(start + key.size(), end - start - key.size());
    start = end + 1;
  }
  return {};
}

}  // namespace windows_test
