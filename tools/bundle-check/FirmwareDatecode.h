#pragma once
// Finds the datecode of a firmware file the way the printer and the updater
// read it: the first line that contains "DATECODE=" and is longer than 17
// characters carries the datecode as its last eight characters. Lines end
// with LF or CR LF; the line end is not part of the line. Lines are UTF-8
// text: a character is a UTF-16 code unit of it, and a byte that is not UTF-8
// counts as one character.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bundle_check {

inline constexpr std::string_view kDatecodeToken = "DATECODE=";
// A line must be longer than the token plus eight characters.
inline constexpr std::size_t kDatecodeLineMinLength = kDatecodeToken.size() + 8 + 1;
// A firmware file carries its datecode within its first 50 lines.
inline constexpr std::size_t kDatecodeSearchLines = 50;

// The last eight characters of the first datecode line among the first
// maxLines lines (0: no limit), or nothing. The eight characters are
// returned as found; IsDatecode tells whether they are a valid datecode.
std::optional<std::string> FindDatecode(std::span<const std::uint8_t> bytes,
                                        std::size_t maxLines = kDatecodeSearchLines);

// Exactly eight decimal digits.
bool IsDatecode(std::string_view text);

}  // namespace bundle_check
