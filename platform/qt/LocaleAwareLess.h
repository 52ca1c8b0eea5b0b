#pragma once
// Orders display texts (UTF-8) as the user's language orders them, not by
// code point: for the lists a user reads, such as the names of languages
// and countries.
#include <memory>
#include <string>

namespace platform {

class LocaleAwareLess {
 public:
  // The user's order of texts (LC_ALL, else LC_COLLATE, else LANG).
  LocaleAwareLess();
  // A named locale, such as "de_DE" or "sv_SE".
  explicit LocaleAwareLess(const std::string& localeName);
  ~LocaleAwareLess();
  LocaleAwareLess(const LocaleAwareLess& other);
  LocaleAwareLess& operator=(const LocaleAwareLess& other);

  bool operator()(const std::string& left, const std::string& right) const;
  // Below zero, zero or above zero, as left sorts before, with or after right.
  int Compare(const std::string& left, const std::string& right) const;

 private:
  struct Collation;
  std::shared_ptr<const Collation> collation_;
};

}  // namespace platform
