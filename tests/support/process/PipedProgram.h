#pragma once
// A program of the build that runs beside the test: standard input and
// output on pipes (standard error stays the test's), its environment
// changed as asked. It ends when its input is closed, or is killed; either
// way it is waited for.
#include <signal.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

class PipedProgram {
 public:
  PipedProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& set = {}, const std::vector<std::string>& unset = {});
  ~PipedProgram() { Stop(); }
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  // The next line it wrote, without its line break; empty at the end.
  std::string Line();
  // Closes its input and waits for it to end.
  void Stop() { End(0); }
  // Ends it without any chance to clean up.
  void Kill() { End(SIGKILL); }

 private:
  void End(int signal);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};
