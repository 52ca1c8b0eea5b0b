#pragma once
// Runs a program of the build for end-to-end tests: no shell, its own
// environment and working folder, standard input from /dev/null (or a
// pseudo-terminal), output captured, a deadline after which it is killed.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProgramResult {
  bool exited = false;     // ended by itself (not killed at the deadline)
  int exitStatus = -1;     // its exit status when it exited
  int signal = 0;          // the signal that ended it, if any
  std::string output;      // standard output
  std::string errors;      // standard error
};

// On a terminal: once the output shows `prompt` (after the previous
// reply), `keys` are typed.
struct TerminalReply {
  std::string prompt;
  std::string keys;
};

struct ProgramRun {
  std::string program;                       // full path
  std::vector<std::string> arguments;        // without the program itself
  std::string workingDirectory;              // empty: the test's own
  std::map<std::string, std::string> environment;  // added to (or replacing) the test's own
  std::vector<std::string> unsetEnvironment;
  std::chrono::milliseconds deadline{60000};
  std::optional<std::string> input;           // standard input text (default: /dev/null)
  // Standard input, output and error on a pseudo-terminal (echo off):
  // everything the program shows comes in `output`, and `replies` are typed.
  bool onTerminal = false;
  std::vector<TerminalReply> replies;
  // The terminal's size for PtyProgram, in columns and lines.
  unsigned short terminalColumns = 120;
  unsigned short terminalRows = 40;
};

ProgramResult RunProgram(const ProgramRun& run);

// Starts the run and returns at once, for a test that watches the program
// while it runs: standard input, output and error on /dev/null, its working
// folder, SIGTERM, SIGINT and SIGHUP with their default handling and no
// signal blocked, whatever the test's own are. The pid, or -1 with the
// reason in `problem`; the caller waits for the program (waitpid).
pid_t StartProgram(const ProgramRun& run, std::string& problem);

// The environment of the run: the test's own with the run's changes, as
// "NAME=value" entries.
std::vector<std::string> ProgramEnvironment(const ProgramRun& run);
// The argument vector of the run, the program first.
std::vector<std::string> ProgramArguments(const ProgramRun& run);
// Pointers to the texts, ending with a null pointer, for exec.
std::vector<char*> NullTerminated(std::vector<std::string>& texts);

// The UTF-16LE file read as UTF-8 text.
std::string ReadUtf16LeFile(const std::string& path);
std::string ReadFileBytes(const std::string& path);
