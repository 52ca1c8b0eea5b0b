#pragma once
// A ".reg" store file ("Windows Registry Editor Version 5.00") parsed for
// lookups and edits. The document keeps every physical line as written; an
// edit gives the text of a new document in which only the changed lines
// differ, so comments, the order of keys and values, the sections of other
// hives and the line endings all stay as they were.
//
// Key paths are the components below HKEY_LOCAL_MACHINE; sections of other
// hives are kept but cannot be reached. Keys and value names compare without
// regard to ASCII case and keep the spelling they were written with. A key
// exists when a section names it or any key below it; when a key has several
// sections, the last assignment of a value wins.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegFileEncoding.h"
#include "platform/registry/RegLine.h"
#include "platform/registry/RegValueSyntax.h"
#include "platform/registry/Registry.h"

namespace platform {

class RegDocument {
 public:
  using KeyPath = std::vector<std::string>;

  // A document without any line: the store of a file that does not exist yet.
  RegDocument() = default;

  // Splits "SOFTWARE\Corvane\corvanep" into its key names; "" is the root.
  // False when a name is empty.
  static bool SplitKeyPath(std::string_view path, KeyPath& key);

  // Parses UTF-8 text. False with the faulty line when it is not a store.
  static bool Parse(std::string_view text, RegDocument& document, RegFileError& error);

  bool KeyExists(const KeyPath& key) const;
  // The value, or null when it is absent or deleted.
  const RegValue* FindValue(const KeyPath& key, std::string_view name) const;
  // Names of the key's direct subkeys, as first written, in file order.
  std::vector<std::string> Subkeys(const KeyPath& key) const;

  std::string Text() const;
  // The text with the key and its missing parents added, each in a section
  // of its own placed after the sections of its nearest existing ancestor.
  // The key must not exist yet.
  std::string TextWithKeyAdded(const KeyPath& key) const;
  // The text with a REG_SZ value written: an existing assignment is replaced
  // in place, a new one goes after the key's last value. The key must exist.
  std::string TextWithStringValue(const KeyPath& key, std::string_view name,
                                  std::string_view text) const;
  // The text without any assignment of the value in the key's sections; the
  // text itself when there is none.
  std::string TextWithValueRemoved(const KeyPath& key, std::string_view name) const;

 private:
  struct ValueEntry {
    std::string name;
    RegValueData data;
    std::size_t firstLine = 0;
  };
  struct Section {
    bool localMachine = false;
    KeyPath key;
    std::size_t headerLine = 0;
    std::size_t contentEnd = 0;  // one past the header or the last value line
    std::vector<ValueEntry> values;
  };

  bool ParseSection(std::size_t index, std::string_view text, RegFileError& error);
  bool ParseValue(std::size_t index, std::size_t& consumed, RegFileError& error);
  const ValueEntry* LastAssignment(const KeyPath& key, std::string_view name) const;
  KeyPath AsWritten(const KeyPath& key) const;
  // The length of the longest prefix of the key that exists (0: the root).
  std::size_t LongestExistingPrefix(const KeyPath& key) const;
  std::vector<RegLine> LinesForEdit() const;
  // Inserts a section of each of the keys (with the extra lines after the
  // last one) where a new section of the first key belongs.
  void InsertSections(std::vector<RegLine>& lines, const std::vector<KeyPath>& keys,
                      const std::vector<std::string>& extraLines) const;
  void InsertLines(std::vector<RegLine>& lines, std::size_t pos,
                   const std::vector<std::string>& texts) const;

  std::vector<RegLine> lines_;
  std::vector<Section> sections_;
  std::string newline_ = "\n";
};

}  // namespace platform
