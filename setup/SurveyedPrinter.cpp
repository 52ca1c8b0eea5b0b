/*
 * Turns the survey's finding for a queue into its fixed word; a value outside the enumeration
 * reads "no-address".
 */
#include "setup/SurveyedPrinter.h"

namespace setup {

const char* KindWord(SurveyedPrinter::Kind kind) {
  switch (kind) {
    case SurveyedPrinter::Kind::Maker: return "maker";
    case SurveyedPrinter::Kind::Other: return "other";
    case SurveyedPrinter::Kind::Silent: return "silent";
    case SurveyedPrinter::Kind::NoAddress: return "no-address";
  }
  return "no-address";
}

}  // namespace setup
