#pragma once
// The program's own catalogue of user texts, in English, numbers 101 to 283.
#include "app/TextSource.h"

class EnglishCatalogue : public TextSource {
 public:
  std::string Text(int number) const override;
};
