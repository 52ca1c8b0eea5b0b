/*
 * Forks a child with one pipe into its standard input and one out of its standard output; Line
 * reads the output byte by byte, and End closes the input, waits for the child and only then
 * closes the output.
 */
#include "PipedProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RunProgram.h"

PipedProgram::PipedProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& set, const std::vector<std::string>& unset) {
  ProgramRun run;
  run.program = program;
  run.arguments = arguments;
  run.environment = set;
  run.unsetEnvironment = unset;
  // argv and envp point into these strings. All four are built before the fork, which leaves the
  // child with nothing to do but dup2, execve and _exit.
  std::vector<std::string> argumentTexts = ProgramArguments(run);
  std::vector<std::string> environmentTexts = ProgramEnvironment(run);
  std::vector<char*> argv = NullTerminated(argumentTexts);
  std::vector<char*> envp = NullTerminated(environmentTexts);
  int input[2], output[2];
  if (::pipe2(input, O_CLOEXEC) != 0) return;
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(input[0]), ::close(input[1]);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  input_ = input[1];
  output_ = output[0];
}

std::string PipedProgram::Line() {
  std::string line;
  char c = 0;
  while (output_ >= 0 && ::read(output_, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// Each member goes back to -1 once dealt with, so a second call, such as the destructor's after
// Stop, does nothing.
void PipedProgram::End(int signal) {
  if (signal != 0 && pid_ > 0) ::kill(pid_, signal);
  if (input_ >= 0) ::close(input_), input_ = -1;
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0), pid_ = -1;
  if (output_ >= 0) ::close(output_), output_ = -1;
}
