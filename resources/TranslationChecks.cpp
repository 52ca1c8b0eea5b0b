/*
 * Checks translated texts and describes in words what does not fit. TranslationProblems and
 * ConsoleTranslationProblems count marks and line breaks in the English text and in the
 * translation and report the counts that differ; where a mark stands is not compared, so a
 * translation may reorder them. AccessKeyCollisions instead compares the texts of one language
 * with each other, dialog by dialog. An empty list means that no difference or collision was
 * found.
 */
#include "resources/TranslationChecks.h"

namespace {

std::size_t Occurrences(std::string_view text, std::string_view mark) {
  std::size_t count = 0;
  // Goes on behind the whole mark, so matches do not overlap: "aa" is found once in "aaa". The
  // mark must not be empty, or the position would never advance.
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
    if (i + 1 < text.size() && text[i + 1] == '&') {
      // Both characters of the pair are passed over. In "&&&B" the first two are a literal
      // ampersand and the third is the mark, so the count is 1.
      ++i;
      continue;
    }
    ++count;
  }
  return count;
}

// The letter an access key mark gives, lower case for ASCII; empty when the
// text has none.
std::string AccessKey(std::string_view text) {
  // Stops before the last character, since an "&" there has no letter behind it.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    const auto lead = static_cast<unsigned char>(text[i + 1]);
    // "&Next" and "&next" both give "n". Letters outside ASCII are not folded, so for them upper
    // and lower case are different keys.
    if (lead < 0x80) return std::string(1, static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead - 'A' + 'a' : lead));
    // Continuation bytes in UTF-8 have 10 as their top bits. They are gathered so that the key is
    // a whole character: for "&Ä" it is the two bytes C3 84.
    std::size_t length = 1;
    while (i + 1 + length < text.size() && (static_cast<unsigned char>(text[i + 1 + length]) & 0xC0) == 0x80) ++length;
    return std::string(text.substr(i + 1, length));
  }
  return {};
}

// The texts with access keys that each dialog shows together: the buttons
// of the language and location dialog (template 130) and of the printer
// selection (template 235).
struct DialogKeys {
  int dialog;
  std::vector<int> texts;
};
// Only texts listed under the same dialog are compared, so a button with an access key has to be
// entered here to be checked.
const DialogKeys kDialogs[] = {
    {130, {265, 266, 221}},  // Next, Back, Cancel
    {235, {265, 221}},       // Next, Cancel
};

}  // namespace

std::vector<std::string> AccessKeyCollisions(const std::map<int, std::string>& texts) {
  std::vector<std::string> collisions;
  for (const DialogKeys& dialog : kDialogs) {
    for (std::size_t a = 0; a < dialog.texts.size(); ++a) {
      // Starting behind a compares each pair once and no text with itself: three texts give three
      // pairs.
      for (std::size_t b = a + 1; b < dialog.texts.size(); ++b) {
        const auto first = texts.find(dialog.texts[a]);
        const auto second = texts.find(dialog.texts[b]);
        // A text missing from the map is skipped, not reported, so an incomplete translation can
        // be checked too.
        if (first == texts.end() || second == texts.end()) continue;
        const std::string key = AccessKey(first->second);
        // Texts without an access key cannot collide; without the test for empty, two of them
        // would count as equal.
        if (key.empty() || key != AccessKey(second->second)) continue;
        collisions.push_back("texts " + std::to_string(first->first) + " \"" + first->second + "\" and " +
                             std::to_string(second->first) + " \"" + second->second +
                             "\" have the same access key \"" + key + "\" in dialog " +
                             std::to_string(dialog.dialog));
      }
    }
  }
  return collisions;
}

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

std::vector<std::string> ConsoleTranslationProblems(std::string_view english, std::string_view translation) {
  std::vector<std::string> problems;
  for (int value = 1; value <= 9; ++value) {
    // The closing brace is part of the mark, so "{1}" is not found in "{10}". With the English
    // "{1} of {2}", the translation "{2}: {1}" passes, while "{1}" alone is reported as having
    // "{2}" once in the original and 0 times in the translation.
    const std::string mark = "{" + std::to_string(value) + "}";
    const std::size_t original = Occurrences(english, mark), translated = Occurrences(translation, mark);
    if (original == translated) continue;
    problems.push_back("\"" + mark + "\": " + std::to_string(original) + " in the original, " +
                       std::to_string(translated) + " in the translation");
  }
  const std::size_t breaks = Occurrences(english, "\n"), translatedBreaks = Occurrences(translation, "\n");
  if (breaks != translatedBreaks) {
    problems.push_back("line breaks: " + std::to_string(breaks) + " in the original, " +
                       std::to_string(translatedBreaks) + " in the translation");
  }
  return problems;
}
