#include "app/CDebug.h"

#include "platform/system/PathSeparators.h"
#include "platform/text/TextConversion.h"

namespace {

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool EndsWithCrLf(const std::string& text) { return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0; }

}  // namespace

std::string CDebug::LogFilePath(const std::string& temporaryDirectory, const std::string& executablePath) {
  const std::size_t slash = executablePath.find_last_of(platform::kPathSeparators);
  std::string base = LowerAscii(slash == std::string::npos ? executablePath : executablePath.substr(slash + 1));
  if (base.empty()) return {};
  if (const std::size_t exe = base.find(".exe"); exe != std::string::npos) {
    base.replace(exe, 4, ".log");
  } else {
    base += ".log";
  }
  std::string path = temporaryDirectory + base;
  if (platform::Utf16Length(path) >= kMaxPathChars) return {};
  return path;
}

CDebug::CDebug(std::string_view name, platform::SystemServices& system) : system_(system), name_(name) {
  if (const auto temp = system_.TemporaryDirectory(); temp) {
    filePath_ = LogFilePath(*temp, system_.ExecutablePath());
    if (!filePath_.empty()) file_ = system_.OpenLogFile(filePath_);
    if (!file_) filePath_.clear();
  }
  Output(name_ + ": Entering\r\n");
  level_ = 1;
  Output(std::string(static_cast<std::size_t>(level_), ' ') + system_.LocalDateTimeText() + "\r\n");
}

CDebug::~CDebug() {
  --level_;
  // The closing line ends with an extra line feed, so runs that append to the
  // same file are separated by an empty line.
  Output(std::string(static_cast<std::size_t>(level_ > 0 ? level_ : 0), ' ') + name_ + ": Leaving\r\n\n");
  if (level_ == 0) file_.reset();
}

void CDebug::WriteFormatted(const std::string& text) {
  const std::size_t indentation = static_cast<std::size_t>(level_);
  // The line must fit the line buffer with its indentation, CR LF and the
  // terminator (counted in UTF-16 units).
  if (indentation + platform::Utf16Length(text) + 3 > kLineBufferChars) {
    Output("CDebug buffer overflow\r\n");
    return;
  }
  std::string line(indentation, ' ');
  line += text;
  if (!EndsWithCrLf(line)) line += "\r\n";
  Output(line);
}

void CDebug::Output(const std::string& line) {
  if (file_) file_->Append(platform::Utf8ToUtf16LeBytes(line));  // a failed write is ignored
  system_.DebugOutput(line);
}
