#pragma once
// Reads the lines of a firmware file for the datecode rule, keeping of each
// line only what the rule needs, however long the line is: its start (the
// whole line when it is short), whether it holds the token, and its last
// bytes. Firmware files are mostly binary, so a "line" may be hundreds of
// megabytes; memory stays bounded and every line is judged.
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DatecodeLineReader {
 public:
  // A line longer than this is held by its start and end only. It is longer
  // than any datecode line's minimum in any character set.
  static constexpr std::size_t kKeptStart = 4096;
  // Enough bytes for the last eight characters in any character set.
  static constexpr std::size_t kKeptEnd = 64;

  DatecodeLineReader(std::istream& in, std::string_view token);

  // Reads the next line (LF or CR LF ends it; the line end is not part of
  // it). False at the end of the file, when nothing was read.
  bool Next();
  bool HasToken() const { return hasToken_; }
  // The line fits in its start: Start() is the whole line.
  bool IsWhole() const { return length_ <= kKeptStart; }
  const std::string& Start() const { return start_; }
  // The line's last bytes, at most kKeptEnd.
  const std::string& End() const { return end_; }

 private:
  bool Fill();
  void Add(std::string_view piece);

  std::istream& in_;
  const std::string token_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  std::string start_;
  std::string end_;
  // The line's last bytes that may begin the token.
  std::string tokenCarry_;
  std::size_t length_ = 0;
  bool hasToken_ = false;
};

// The firmware datecode rule over a stream: among the first `lines` lines,
// the first that holds "DATECODE=" and is longer than 17 characters (of the
// user's character set) carries the datecode as its last eight characters,
// returned as UTF-8. Nothing when no line within them does.
std::optional<std::string> FindFirmwareDatecode(std::istream& in, int lines);
