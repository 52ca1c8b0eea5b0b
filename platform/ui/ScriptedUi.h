#pragma once
// The user interface for tests: records every box and answers OK.
#include <vector>

#include "platform/ui/Ui.h"

namespace platform {

class ScriptedUi : public Ui {
 public:
  std::vector<MessageBoxRequest> boxes;

  int ShowMessageBox(const MessageBoxRequest& request) override {
    boxes.push_back(request);
    return kIdOk;
  }
};

}  // namespace platform
