/*
 * Turns attribute text into lists and numbers without reporting errors: text that is no number
 * reads as 0. ReadDecimal skips blanks and the sign, lets NumberLength find where the number ends
 * and converts just that part. The integer readers pass its result to TruncateInto.
 */
#include "xml/ManifestValues.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The length of the number at the start of the text (after the sign), or 0.
std::size_t NumberLength(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // A point alone is no number, so "." gives 0, while "5." and ".5" both give 2.
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    // An exponent counts only if it has a digit: "2e+" gives length 1, "2e+3" gives 4.
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

template <typename T>
T TruncateInto(double value) {
  // NaN would pass both comparisons below and reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  // Clamped before the cast, because converting an out-of-range double to an integer is undefined.
  // As uint32_t, -5 becomes 0; as int32_t, 3e9 becomes 2147483647.
  if (truncated <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (truncated >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(truncated);
}

}  // namespace

void AppendCommaList(std::string_view value, std::vector<std::string>& list) {
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t comma = value.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? value.size() : comma;
    // Emptiness is tested before trimming: "a,,b" gives two items, but "a, ,b" gives three, the
    // middle one empty.
    if (end > start) list.emplace_back(Trim(value.substr(start, end - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

double ReadDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::string_view number = text.substr(i, NumberLength(text.substr(i)));
  if (number.empty()) return 0;
  double value = 0;
  // from_chars reads "1e999" as out of range: the value is then infinite.
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    const std::size_t exponent = number.find_first_of("eE");
    // Out of range can also mean too small, and the sign of the exponent tells which: "1e-999"
    // becomes 0 and "1e999" infinity, which the integer readers clamp to the maximum.
    const bool tiny = exponent != std::string_view::npos && number.find('-', exponent) != std::string_view::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

int32_t TruncateToInt32(double value) { return TruncateInto<int32_t>(value); }
int32_t ReadInt32(std::string_view text) { return TruncateInto<int32_t>(ReadDecimal(text)); }
uint32_t ReadUInt32(std::string_view text) { return TruncateInto<uint32_t>(ReadDecimal(text)); }
