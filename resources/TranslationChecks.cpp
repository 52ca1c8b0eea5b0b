/*
 * Counts each kind of mark in the original and in the translation, and reports the kinds whose
 * counts differ. Only totals are compared, so a translation may put its marks in another order.
 */
#include "resources/TranslationChecks.h"

namespace {

// Matches do not overlap, as each search resumes after the whole previous mark. The mark must not
// be empty: it would be found at the same place again and the loop would not end.
std::size_t Occurrences(std::string_view text, std::string_view mark) {
  std::size_t count = 0;
  for (std::size_t at = text.find(mark); at != std::string_view::npos; at = text.find(mark, at + mark.size())) {
    ++count;
  }
  return count;
}

// Access-key marks: an "&" that is not part of "&&".
std::size_t AccessKeys(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') continue;
    // Skips both halves of a pair, so "&&&File" counts one: the first two are the literal, the
    // third is the mark.
    if (i + 1 < text.size() && text[i + 1] == '&') {
      ++i;
      continue;
    }
    ++count;
  }
  return count;
}

}  // namespace

std::vector<std::string> TranslationProblems(std::string_view english, std::string_view translation) {
  struct Mark {
    const char* name;
    std::size_t original, translated;
  };
  // "[#slf]" also holds no "[#s]", so the two are counted apart.
  const Mark marks[] = {
      {"\"[#s]\"", Occurrences(english, "[#s]"), Occurrences(translation, "[#s]")},
      {"\"[#slf]\"", Occurrences(english, "[#slf]"), Occurrences(translation, "[#slf]")},
      {"access keys \"&\"", AccessKeys(english), AccessKeys(translation)},
      {"line breaks", Occurrences(english, "\n"), Occurrences(translation, "\n")},
  };
  std::vector<std::string> problems;
  for (const Mark& mark : marks) {
    if (mark.original == mark.translated) continue;
    problems.push_back(std::string(mark.name) + ": " + std::to_string(mark.original) + " in the original, " +
                       std::to_string(mark.translated) + " in the translation");
  }
  return problems;
}
