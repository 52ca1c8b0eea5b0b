#pragma once
// A pseudo-terminal for tests that drive a console as a person would: the
// program side (the slave) is a real terminal for isatty, the test side (the
// master) reads what was written there and types answers.
#include <chrono>
#include <cstdio>
#include <string>

class PseudoTerminal {
 public:
  // Opens a pair; Ok() says whether it worked.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ok() const { return masterFd_ >= 0 && in_ != nullptr && out_ != nullptr; }
  // The terminal as the program sees it: its keyboard and its screen.
  std::FILE* In() const { return in_; }
  std::FILE* Out() const { return out_; }
  // The slave's path (/dev/pts/N), for a child process to open.
  const std::string& SlaveName() const { return slaveName_; }

  // Gives the terminal a size, as a window of that many columns and rows.
  bool Resize(unsigned short columns, unsigned short rows);
  // Types the text as if on the keyboard.
  bool Type(const std::string& text);
  // Reads the terminal's output until it holds the text (after what earlier
  // calls consumed) or the deadline passes; true when it was found. The
  // output up to and including the text is consumed.
  bool WaitFor(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(20));
  // Everything read so far, whole.
  const std::string& Transcript() const { return transcript_; }

 private:
  int masterFd_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::string slaveName_;
  std::string transcript_;
  std::size_t consumed_ = 0;
};
