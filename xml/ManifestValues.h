#pragma once
// How attribute values of a manifest are read: comma lists and numbers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Splits the value at commas and appends the items, each trimmed of white
// space at both ends. Runs of commas and leading or trailing commas give no
// item; an item of blanks alone gives one empty item.
void AppendCommaList(std::string_view value, std::vector<std::string>& list);

// The decimal number at the start of the text: leading white space, an
// optional sign, digits with an optional point and fraction, an optional
// exponent; reading stops at the first other character, and no number reads
// as 0. Always "." as the decimal point, whatever the user's locale.
double ReadDecimal(std::string_view text);

// ReadDecimal truncated toward zero and clamped into the type's range.
int32_t ReadInt32(std::string_view text);
uint32_t ReadUInt32(std::string_view text);
// A double truncated toward zero and clamped into the 32-bit signed range.
int32_t TruncateToInt32(double value);
