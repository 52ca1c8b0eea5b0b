#pragma once
// The program's one diagnostic log. Every event is one line, written at once
// to the log file in the user's temporary folder (UTF-16LE, CR LF) and to the
// debugger output, so the log is complete up to the moment of a crash.
#include <fmt/printf.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/system/SystemServices.h"

class CDebug {
 public:
  static constexpr std::size_t kLineBufferChars = 16384;
  static constexpr std::size_t kMaxPathChars = 260;

  CDebug(std::string_view name, platform::SystemServices& system);
  ~CDebug();
  CDebug(const CDebug&) = delete;
  CDebug& operator=(const CDebug&) = delete;

  // One line from a printf-style format ("%s" takes a std::string). Text that
  // comes from outside the program is always an argument, never the format.
  template <typename... Args>
  void Write(std::string_view format, const Args&... args) {
    std::string text;
    try {
      text = fmt::sprintf(format, args...);
    } catch (const std::exception& error) {
      text = std::string("CDebug format error: ") + error.what();
    }
    WriteFormatted(text);
  }

  // The path of the log file, empty when the log runs without one.
  const std::string& FilePath() const { return filePath_; }

  // Where the log of an executable goes: the temporary folder and the
  // executable's base name in lower case, ".exe" replaced by (or, without it,
  // followed by) ".log". Empty when the path would be too long.
  static std::string LogFilePath(const std::string& temporaryDirectory, const std::string& executablePath);

 private:
  void WriteFormatted(const std::string& text);
  void Output(const std::string& line);

  platform::SystemServices& system_;
  std::string name_;
  int level_ = 0;
  std::string filePath_;
  std::unique_ptr<platform::AppendOnlyFile> file_;
};
