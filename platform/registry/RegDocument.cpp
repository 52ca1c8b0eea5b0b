/*
 * Parses registry text into sections and values that remember their line numbers, answers lookups
 * from them, and produces edited text. The original lines and their endings are kept, so an edit
 * changes only the lines it concerns, and comments, blank lines and order survive. The Text...
 * methods are const and return a whole new text; to go on working with the result, the caller
 * parses it again. Keys are compared name by name without regard to ASCII case, and only sections
 * under the local machine hive take part in lookups and edits.
 */
#include "platform/registry/RegDocument.h"

#include <algorithm>

#include "platform/registry/AsciiCase.h"

namespace platform {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kBlanks = " \t";

std::string_view TrimRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(kBlanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Keeps each line's own ending, so that JoinLines() gives back the same text: "a\r\nb" becomes "a"
// with "\r\n" and "b" with an empty ending. A newline at the very end adds no empty line after it.
std::vector<RegLine> SplitLines(std::string_view text) {
  std::vector<RegLine> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t newline = text.find('\n', pos);
    if (newline == std::string_view::npos) {
      lines.push_back({std::string(text.substr(pos)), ""});
      break;
    }
    std::string_view line = text.substr(pos, newline - pos);
    const bool crlf = line.ends_with('\r');
    if (crlf) line.remove_suffix(1);
    lines.push_back({std::string(line), crlf ? "\r\n" : "\n"});
    pos = newline + 1;
  }
  return lines;
}

// True when key is prefix itself or lies below it.
bool IsAtOrBelow(const RegDocument::KeyPath& key, const RegDocument::KeyPath& prefix) {
  // Also keeps std::equal from reading past the end of key. Whole names are compared: A\B\C lies
  // below A\B, but A\BC does not.
  if (key.size() < prefix.size()) return false;
  return std::equal(
      prefix.begin(), prefix.end(), key.begin(),
      [](const std::string& a, const std::string& b) { return EqualsIgnoringAsciiCase(a, b); });
}

bool SameKey(const RegDocument::KeyPath& a, const RegDocument::KeyPath& b) {
  return a.size() == b.size() && IsAtOrBelow(a, b);
}

std::string SectionHeader(const RegDocument::KeyPath& key) {
  std::string header = "[" + std::string(kLocalMachine);
  for (const std::string& name : key) header += "\\" + name;
  return header + "]";
}

RegDocument::KeyPath Prefix(const RegDocument::KeyPath& key, std::size_t length) {
  return RegDocument::KeyPath(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(length));
}

std::string JoinLines(const std::vector<RegLine>& lines) {
  std::string text;
  for (const RegLine& line : lines) text += line.text + line.ending;
  return text;
}

}  // namespace

bool RegDocument::Parse(std::string_view text, RegDocument& document, RegFileError& error) {
  // Clears the document first, so text must not point into it. After a failure the document holds
  // only what was parsed up to the fault.
  document = RegDocument{};
  document.lines_ = SplitLines(text);
  const std::vector<RegLine>& lines = document.lines_;
  if (lines.empty() || TrimRight(lines[0].text) != kHeader) {
    const bool old = !lines.empty() && TrimRight(lines[0].text) == "REGEDIT4";
    error = {1, old ? "the old \"REGEDIT4\" format is not supported; the first line must be \"" +
                          std::string(kHeader) + "\""
                    : "the first line must be \"" + std::string(kHeader) + "\""};
    return false;
  }
  // The first line decides which ending inserted lines get; a header without an ending leaves the
  // default.
  if (!lines[0].ending.empty()) document.newline_ = lines[0].ending;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i].text;
    const std::size_t start = line.find_first_not_of(kBlanks);
    // Blank lines and comments stay in lines_ but belong to no section's content.
    if (start == std::string_view::npos || line[start] == ';') continue;
    if (line[start] == '[') {
      if (!document.ParseSection(i, line.substr(start), error)) return false;
    } else if (line[start] == '"' || line[start] == '@') {
      std::size_t consumed = 1;
      if (!document.ParseValue(i, consumed, error)) return false;
      // A value can span several lines: one at index 4 that takes 3 lines sets i to 6, and the
      // loop goes on at 7.
      i += consumed - 1;
    } else {
      error = {i + 1, "unexpected text \"" + std::string(TrimRight(line)) + "\""};
      return false;
    }
  }
  return true;
}

bool RegDocument::SplitKeyPath(std::string_view path, KeyPath& key) {
  key.clear();
  // The empty path is the root, an empty list of names, and is valid.
  if (path.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('\\', start);
    const std::string_view name =
        path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // An empty name means a backslash at the start, at the end or doubled, so "\A", "A\" and
    // "A\\B" are refused. On failure key may hold the names found so far.
    if (name.empty()) return false;
    key.emplace_back(name);
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool RegDocument::ParseSection(std::size_t index, std::string_view text, RegFileError& error) {
  text = TrimRight(text);
  if (!text.ends_with(']')) {
    error = {index + 1, "a key line must end with \"]\""};
    return false;
  }
  // The text starts with "[" and ends with "]", two different characters, so it is at least two
  // long and the length cannot underflow.
  const std::string_view inner = text.substr(1, text.size() - 2);
  if (inner.starts_with('-')) {
    error = {index + 1, "key deletions (\"[-...]\") are not supported in the store"};
    return false;
  }
  Section section;
  section.headerLine = index;
  // Just behind the header at first; ParseValue() moves it behind each value. Insertions at this
  // point therefore come before the blank lines and comments that trail the section.
  section.contentEnd = index + 1;
  const std::size_t slash = inner.find('\\');
  const std::string_view hive = inner.substr(0, slash);
  section.localMachine = EqualsIgnoringAsciiCase(hive, kLocalMachine);
  // Sections of other hives are accepted and kept in the text, but with localMachine false no
  // lookup sees them.
  if (!section.localMachine && !StartsWithIgnoringAsciiCase(hive, "HKEY_")) {
    error = {index + 1, "unknown hive \"" + std::string(hive) + "\""};
    return false;
  }
  // A backslash at the very end is tested separately, because SplitKeyPath() would take the empty
  // rest for the valid root.
  if (slash != std::string_view::npos &&
      (slash + 1 == inner.size() || !SplitKeyPath(inner.substr(slash + 1), section.key))) {
    error = {index + 1, "empty key name in \"" + std::string(inner) + "\""};
    return false;
  }
  sections_.push_back(std::move(section));
  return true;
}

bool RegDocument::ParseValue(std::size_t index, std::size_t& consumed, RegFileError& error) {
  const std::string_view line = lines_[index].text;
  if (sections_.empty()) {
    error = {index + 1, "a value comes before the first key line"};
    return false;
  }
  std::size_t pos = line.find_first_not_of(kBlanks);
  ValueEntry entry;
  entry.firstLine = index;
  // "@" stands for the key's default value, which is stored under the empty name; a lookup with an
  // empty name finds it.
  if (line[pos] == '@') {
    ++pos;
  } else if (!ReadRegQuotedString(line, pos, entry.name, error.what)) {
    error.line = index + 1;
    return false;
  }
  pos = line.find_first_not_of(kBlanks, pos);
  if (pos == std::string_view::npos || line[pos] != '=') {
    error = {index + 1, "expected \"=\" after the value name"};
    return false;
  }
  RegSyntaxError syntaxError;
  // The data may continue on the following lines, so a fault can lie below index. Line indexes
  // count from 0, reported lines from 1.
  if (!ReadRegValueData(lines_, index, pos + 1, entry.data, syntaxError)) {
    error = {syntaxError.lineIndex + 1, syntaxError.what};
    return false;
  }
  consumed = entry.data.lineCount;
  // A value belongs to the nearest key line above it. The same key may have several sections; they
  // are not merged, so lookups go through them all.
  Section& section = sections_.back();
  section.contentEnd = index + consumed;
  section.values.push_back(std::move(entry));
  return true;
}

bool RegDocument::KeyExists(const KeyPath& key) const {
  // The root exists even in an empty document. Any other key exists when a section names it or a
  // key below it: a lone section for A\B\C makes A and A\B exist too.
  if (key.empty()) return true;
  return std::any_of(sections_.begin(), sections_.end(), [&](const Section& section) {
    return section.localMachine && IsAtOrBelow(section.key, key);
  });
}

const RegDocument::ValueEntry* RegDocument::LastAssignment(const KeyPath& key,
                                                           std::string_view name) const {
  // The search does not stop at the first hit, because a later assignment overrides an earlier
  // one. The pointer refers into sections_ and holds only while the document is unchanged.
  const ValueEntry* last = nullptr;
  for (const Section& section : sections_) {
    if (!section.localMachine || !SameKey(section.key, key)) continue;
    for (const ValueEntry& entry : section.values) {
      if (EqualsIgnoringAsciiCase(entry.name, name)) last = &entry;
    }
  }
  return last;
}

const RegValue* RegDocument::FindValue(const KeyPath& key, std::string_view name) const {
  const ValueEntry* entry = LastAssignment(key, name);
  // A deletion as the last assignment hides the value; earlier assignments do not come back.
  return entry == nullptr || entry->data.deleted ? nullptr : &entry->data.value;
}

std::vector<std::string> RegDocument::Subkeys(const KeyPath& key) const {
  std::vector<std::string> names;
  for (const Section& section : sections_) {
    if (!section.localMachine || section.key.size() <= key.size() ||
        !IsAtOrBelow(section.key, key)) {
      continue;
    }
    // The name one level below key: for key A, a section A\B\C gives B. Names keep the order and
    // spelling of their first appearance.
    const std::string& child = section.key[key.size()];
    const bool known = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return EqualsIgnoringAsciiCase(name, child);
    });
    if (!known) names.push_back(child);
  }
  return names;
}

std::size_t RegDocument::LongestExistingPrefix(const KeyPath& key) const {
  // Counts down to 0 at the latest, as the root always exists. With only A present, A\B\C is tried
  // at lengths 3, 2 and 1 and gives 1.
  std::size_t length = key.size();
  while (length > 0 && !KeyExists(Prefix(key, length))) --length;
  return length;
}

std::string RegDocument::Text() const { return JoinLines(lines_); }

RegDocument::KeyPath RegDocument::AsWritten(const KeyPath& key) const {
  // Each level takes the spelling of the first section at or below it, and levels not in the store
  // keep the caller's: with a section Software\Foo, SOFTWARE\foo\Bar becomes Software\Foo\Bar.
  KeyPath written = key;
  for (std::size_t length = 1; length <= key.size(); ++length) {
    const KeyPath prefix = Prefix(key, length);
    for (const Section& section : sections_) {
      if (section.localMachine && IsAtOrBelow(section.key, prefix)) {
        written[length - 1] = section.key[length - 1];
        break;
      }
    }
  }
  return written;
}

std::vector<RegLine> RegDocument::LinesForEdit() const {
  if (!lines_.empty()) return lines_;
  // The document of a missing or empty store has no lines; without this header the edited text
  // would not parse.
  return {{std::string(kHeader), newline_}};
}

void RegDocument::InsertLines(std::vector<RegLine>& lines, std::size_t pos,
                              const std::vector<std::string>& texts) const {
  // When appending to a last line without a newline, that line must get one first, or the inserted
  // text would run on in it.
  if (pos == lines.size() && !lines.empty() && lines.back().ending.empty()) {
    lines.back().ending = newline_;
  }
  std::vector<RegLine> inserted;
  for (const std::string& text : texts) inserted.push_back({text, newline_});
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), inserted.begin(), inserted.end());
}

void RegDocument::InsertSections(std::vector<RegLine>& lines, const std::vector<KeyPath>& keys,
                                 const std::vector<std::string>& extraLines) const {
  const KeyPath& first = keys.front();
  // Before the first section of a key below the first one, when there is one
  // (the key exists only through its subkeys) ...
  for (const Section& section : sections_) {
    // Only a single key with a value to write gets here: the first of the keys TextWithKeyAdded()
    // passes is missing, so nothing can lie below it.
    if (section.localMachine && section.key.size() > first.size() &&
        IsAtOrBelow(section.key, first)) {
      std::vector<std::string> block{SectionHeader(first)};
      block.insert(block.end(), extraLines.begin(), extraLines.end());
      block.emplace_back();
      InsertLines(lines, section.headerLine, block);
      return;
    }
  }
  // ... otherwise after the sections of the nearest existing ancestor.
  const KeyPath ancestor =
      first.empty() ? first : Prefix(first, LongestExistingPrefix(Prefix(first, first.size() - 1)));
  std::size_t pos = 1;  // after the header line
  for (const Section& section : sections_) {
    // The last match wins, so the new section follows the ancestor's whole family: with sections
    // A, A\X and B, a new A\Y goes between A\X and B.
    if (section.localMachine && IsAtOrBelow(section.key, ancestor)) pos = section.contentEnd;
  }
  std::vector<std::string> block;
  for (const KeyPath& key : keys) {
    block.emplace_back();
    block.push_back(SectionHeader(key));
  }
  // The extra lines end up under the last key of the list.
  block.insert(block.end(), extraLines.begin(), extraLines.end());
  InsertLines(lines, pos, block);
}

std::string RegDocument::TextWithKeyAdded(const KeyPath& key) const {
  if (KeyExists(key)) return Text();
  const KeyPath written = AsWritten(key);
  std::vector<KeyPath> missing;
  // Each missing level gets a section of its own: if only A exists, adding A\B\C writes A\B and
  // then A\B\C.
  for (std::size_t length = LongestExistingPrefix(key) + 1; length <= key.size(); ++length) {
    missing.push_back(Prefix(written, length));
  }
  std::vector<RegLine> lines = LinesForEdit();
  InsertSections(lines, missing, {});
  return JoinLines(lines);
}

std::string RegDocument::TextWithStringValue(const KeyPath& key, std::string_view name,
                                             std::string_view text) const {
  std::vector<RegLine> lines = LinesForEdit();
  // Replaces the assignment that lookups use, in its place and with the name as the file spells
  // it. Earlier assignments stay, since they are overridden anyway.
  if (const ValueEntry* entry = LastAssignment(key, name)) {
    const std::vector<std::string> replacement = FormatRegStringValue(entry->name, text);
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(entry->firstLine);
    // Copied before the lines are erased. If the value ended the file without a newline, the new
    // one does too; the lines before its last get the document's newline.
    const std::string lastEnding = lines[entry->firstLine + entry->data.lineCount - 1].ending;
    lines.erase(first, first + static_cast<std::ptrdiff_t>(entry->data.lineCount));
    std::vector<RegLine> inserted;
    for (const std::string& line : replacement) inserted.push_back({line, newline_});
    inserted.back().ending = lastEnding;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(entry->firstLine), inserted.begin(),
                 inserted.end());
  } else {
    const std::vector<std::string> assignment = FormatRegStringValue(name, text);
    // The last section of the key is taken, so that the new value follows all the others.
    const Section* last = nullptr;
    for (const Section& section : sections_) {
      if (section.localMachine && SameKey(section.key, key)) last = &section;
    }
    if (last != nullptr) {
      InsertLines(lines, last->contentEnd, assignment);
    } else {
      // No section names the key itself; it may exist through its subkeys alone, so it gets its
      // own header together with the value.
      InsertSections(lines, {AsWritten(key)}, assignment);
    }
  }
  return JoinLines(lines);
}

std::string RegDocument::TextWithValueRemoved(const KeyPath& key, std::string_view name) const {
  // The line ranges of every assignment, removed from the last one up.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (const Section& section : sections_) {
    if (!section.localMachine || !SameKey(section.key, key)) continue;
    for (const ValueEntry& entry : section.values) {
      // Every assignment goes, not just the last one, or an earlier one would come into force
      // again. The key's header stays, so the key still exists.
      if (EqualsIgnoringAsciiCase(entry.name, name)) ranges.emplace_back(entry.firstLine, entry.data.lineCount);
    }
  }
  if (ranges.empty()) return Text();
  std::vector<RegLine> lines = lines_;
  std::sort(ranges.rbegin(), ranges.rend());
  for (const auto& [first, count] : ranges) {
    const auto begin = lines.begin() + static_cast<std::ptrdiff_t>(first);
    lines.erase(begin, begin + static_cast<std::ptrdiff_t>(count));
  }
  return JoinLines(lines);
}

}  // namespace platform
