#pragma once
// Test double of the process launcher: records every request and answers
// with a code a test sets.
#include <string>
#include <vector>

#include "platform/process/ProcessLauncher.h"

namespace platform {

class RecordingProcessLauncher : public ProcessLauncher {
 public:
  struct Request {
    std::vector<std::string> arguments;
    std::string programFolder;
  };
  std::vector<Request> requests;
  int answer = 0;  // 0, or the error code every Start returns

  int Start(const std::vector<std::string>& arguments, const std::string& programFolder) override {
    requests.push_back({arguments, programFolder});
    return answer;
  }
};

}  // namespace platform
