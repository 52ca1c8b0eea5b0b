#pragma once
// The registry helper's string: a thin owner of a text, empty when assigned
// no text at all.
#include <string>

class CVOString {
 public:
  CVOString() = default;
  explicit CVOString(std::string text) : text_(std::move(text)) {}
  virtual ~CVOString() = default;

  // Assigning no text (null) empties the string.
  CVOString& operator=(const char* text) {
    text_ = text == nullptr ? std::string() : std::string(text);
    return *this;
  }
  CVOString& operator=(std::string text) {
    text_ = std::move(text);
    return *this;
  }
  const std::string& str() const { return text_; }
  bool empty() const { return text_.empty(); }

 private:
  std::string text_;
};
