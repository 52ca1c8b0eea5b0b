#pragma once
// A program of the build on a pseudo-terminal, as a person at a terminal
// runs it: its standard input, output and error are the terminal (in its
// usual line mode, with echo), and the test reads the screen and types.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "RunProgram.h"

class PtyProgram {
 public:
  // Starts the run's program (its input setting is not used).
  explicit PtyProgram(const ProgramRun& run);
  // Kills the program if it still runs.
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Empty when the program runs; else why it could not be started.
  const std::string& Problem() const { return problem_; }

  // Reads the screen until the text shows after what earlier waits found.
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(30));
  // What the screen showed after the last text a wait found, up to now.
  std::string SinceLastWait();
  // Keys as typed: "\n" is Enter, "\x04" ends the input at a line's start.
  void Type(const std::string& keys);
  // Waits for the end: the exit status, or nothing at the time limit.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Everything the screen showed, with its "\r\n" line ends.
  const std::string& Screen() const { return screen_; }

 private:
  // Adds what the terminal has to the screen, waiting up to the time.
  bool ReadSome(std::chrono::milliseconds wait);

  int terminal_ = -1;  // the controlling side
  pid_t pid_ = -1;
  std::optional<int> exitStatus_;
  std::string screen_;
  std::size_t seen_ = 0;  // the screen up to here was matched by a wait
  std::string problem_;
};
