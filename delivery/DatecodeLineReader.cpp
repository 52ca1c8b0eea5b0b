#include "delivery/DatecodeLineReader.h"

#include <cstring>

#include "platform/text/LocaleText.h"
#include "platform/text/TextConversion.h"

namespace {

constexpr std::size_t kBufferBytes = 1u << 16;
constexpr std::size_t kDatecodeLength = 8;
constexpr std::string_view kDatecodeToken = "DATECODE=";

// The line is text in the user's character set; its length and its last
// eight are counted in characters, as the datecode itself is.
std::u16string Characters(const std::string& bytes) {
  return platform::Utf8ToUtf16(platform::LocaleBytesToUtf8(bytes));
}

}  // namespace

DatecodeLineReader::DatecodeLineReader(std::istream& in, std::string_view token)
    : in_(in), token_(token), buffer_(kBufferBytes) {}

bool DatecodeLineReader::Fill() {
  at_ = 0;
  filled_ = 0;
  if (!in_) return false;
  in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  filled_ = static_cast<std::size_t>(in_.gcount());
  return filled_ > 0;
}

void DatecodeLineReader::Add(std::string_view piece) {
  if (start_.size() < kKeptStart) start_.append(piece.substr(0, kKeptStart - start_.size()));
  if (!hasToken_ && !token_.empty()) {
    // The token may straddle the pieces: look across the carry too.
    const std::size_t carry = token_.size() - 1;
    const std::string across = tokenCarry_ + std::string(piece.substr(0, carry));
    hasToken_ = across.find(token_) != std::string::npos || piece.find(token_) != std::string_view::npos;
    tokenCarry_ += piece.substr(piece.size() > carry ? piece.size() - carry : 0);
    if (tokenCarry_.size() > carry) tokenCarry_.erase(0, tokenCarry_.size() - carry);
  }
  end_.append(piece.size() > kKeptEnd ? piece.substr(piece.size() - kKeptEnd) : piece);
  if (end_.size() > kKeptEnd) end_.erase(0, end_.size() - kKeptEnd);
  length_ += piece.size();
}

bool DatecodeLineReader::Next() {
  start_.clear();
  end_.clear();
  tokenCarry_.clear();
  length_ = 0;
  hasToken_ = false;
  bool any = false;
  for (;;) {
    if (at_ == filled_ && !Fill()) break;
    any = true;
    const char* begin = buffer_.data() + at_;
    const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', filled_ - at_));
    const std::size_t count = newline != nullptr ? static_cast<std::size_t>(newline - begin) : filled_ - at_;
    Add(std::string_view(begin, count));
    at_ += count;
    if (newline != nullptr) {
      ++at_;
      break;
    }
  }
  if (length_ > 0 && end_.back() == '\r') {
    --length_;
    end_.pop_back();
    if (start_.size() > length_) start_.resize(length_);
  }
  return any;
}

std::optional<std::string> FindFirmwareDatecode(std::istream& in, int lines) {
  DatecodeLineReader reader(in, kDatecodeToken);
  for (int attempt = 0; attempt < lines; ++attempt) {
    if (!reader.Next()) continue;  // at the end: the attempt still counts
    if (!reader.HasToken()) continue;
    // A line longer than its kept start is longer than the token and eight
    // characters in any character set; its last eight are in its end.
    const std::u16string text = Characters(reader.IsWhole() ? reader.Start() : reader.End());
    const bool taken = reader.IsWhole() ? text.size() > kDatecodeToken.size() + kDatecodeLength
                                        : text.size() >= kDatecodeLength;
    if (taken) return platform::Utf16ToUtf8(std::u16string_view(text).substr(text.size() - kDatecodeLength));
  }
  return std::nullopt;
}
