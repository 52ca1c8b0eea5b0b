#pragma once
// The user's order of display texts (UTF-8), from the locale the user chose
// for collation (LC_ALL, else LC_COLLATE, else LANG), for lists a person
// reads, such as the names of languages and countries. Without a usable
// UTF-8 locale the texts sort by code point.
#include <memory>
#include <string>

namespace platform {

class UserCollation {
 public:
  UserCollation();
  // A named locale, such as "de_DE.UTF-8".
  explicit UserCollation(const std::string& localeName);
  ~UserCollation();
  UserCollation(const UserCollation&) = delete;
  UserCollation& operator=(const UserCollation&) = delete;

  // Below zero, zero or above zero, as left sorts before, with or after right.
  int Compare(const std::string& left, const std::string& right) const;
  bool operator()(const std::string& left, const std::string& right) const { return Compare(left, right) < 0; }

 private:
  struct Locale;
  std::unique_ptr<Locale> locale_;
};

}  // namespace platform
