/*
 * Fills in catalogue texts by plain search and replace on the caller's copy.
 */
#include "app/TextPlaceholders.h"

namespace {

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  // Searching on after the inserted text keeps a value that itself contains the placeholder from
  // being replaced again without end.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

}  // namespace

std::string FillValuePlaceholder(std::string text, std::string_view value) {
  return ReplaceAll(std::move(text), "[#s]", value);
}

std::string ExpandLineBreakPlaceholders(std::string text) { return ReplaceAll(std::move(text), "[#slf]", "\n\r"); }
