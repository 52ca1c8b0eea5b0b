#pragma once
// Test double of the library loader: hands out fake libraries whose symbols
// the test gives, fails for names it was not given (or with a set text), and
// counts loads and unloads.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/library/LibraryLoader.h"

namespace platform {

class FakeLibraryLoader : public LibraryLoader {
 public:
  using Symbols = std::map<std::string, void*>;

  // A library that loads under this name with these symbols.
  void Provide(const std::string& name, Symbols symbols) {
    state_->failures.erase(name);
    state_->libraries[name] = std::move(symbols);
  }

  // Loading this name fails with this text.
  void FailToLoad(const std::string& name, std::string errorText) {
    state_->libraries.erase(name);
    state_->failures[name] = std::move(errorText);
  }

  // A function as a symbol address.
  template <typename Function>
  static void* FunctionSymbol(Function* function) {
    return reinterpret_cast<void*>(function);
  }

  int Loads() const { return state_->loads; }
  int Unloads() const { return state_->unloads; }
  int LoadedNow() const { return state_->loads - state_->unloads; }
  // Every Load call, failed or not.
  int Attempts() const { return state_->attempts; }
  const std::string& LastRequestedName() const { return state_->lastRequestedName; }

  std::unique_ptr<LoadedLibrary> Load(const std::string& name, std::string& errorText) override {
    ++state_->attempts;
    state_->lastRequestedName = name;
    errorText.clear();
    if (auto failure = state_->failures.find(name); failure != state_->failures.end()) {
      errorText = failure->second;
      return nullptr;
    }
    auto library = state_->libraries.find(name);
    if (library == state_->libraries.end()) {
      errorText = name + ": cannot open shared object file: No such file or directory";
      return nullptr;
    }
    ++state_->loads;
    return std::make_unique<Library>(state_, library->second);
  }

 private:
  struct State {
    std::map<std::string, Symbols> libraries;
    std::map<std::string, std::string> failures;
    int attempts = 0;
    int loads = 0;
    int unloads = 0;
    std::string lastRequestedName;
  };

  class Library : public LoadedLibrary {
   public:
    Library(std::shared_ptr<State> state, Symbols symbols) : state_(std::move(state)), symbols_(std::move(symbols)) {}
    ~Library() override { ++state_->unloads; }
    void* Symbol(const char* name) override {
      if (name == nullptr) return nullptr;
      auto symbol = symbols_.find(name);
      return symbol == symbols_.end() ? nullptr : symbol->second;
    }

   private:
    std::shared_ptr<State> state_;
    Symbols symbols_;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace platform
