#pragma once
// The program's named mutexes, with the window endpoint of one name: when
// this copy takes that name (plainly or with the "Global\" prefix), it starts
// answering other copies' requests for its window.
#include "platform/instance/InstanceWindows.h"
#include "platform/mutex/NamedMutexes.h"

namespace platform {

class AnsweringMutexes : public NamedMutexes {
 public:
  AnsweringMutexes(NamedMutexes& mutexes, InstanceWindows& windows) : mutexes_(mutexes), windows_(windows) {}

  MutexCreateResult Create(std::string_view name) override;
  MutexOpenResult Open(std::string_view name) override { return mutexes_.Open(name); }
  std::string FailureText() const override { return mutexes_.FailureText(); }

 private:
  NamedMutexes& mutexes_;
  InstanceWindows& windows_;
};

}  // namespace platform
