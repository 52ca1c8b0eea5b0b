#pragma once
// What a job's result code means, in words, and whether the job reached its
// end without a failure (nothing to do counts as reached).
#include <string>

struct ResultMeaning {
  std::string words;
  bool succeeded = false;
};

ResultMeaning MeaningOfResult(const std::string& jobKind, int code);
