/*
 * Serves string tables from maps that a test fills in beforehand. Opening a library looks up its
 * exact path and hands out a table that counts itself in a shared counter while it lives, which
 * lets a test check that library tables get released. The program's table is handed out uncounted.
 */
#pragma once
// A double of the system's string tables: the program's table and the
// libraries' tables as maps, libraries known by their full path.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/library/StringResources.h"

namespace platform {

class FakeStringResources : public StringResources {
 public:
  using Texts = std::map<int, std::string>;

  void ProvideProgram(Texts texts) { program_ = std::move(texts); }
  void ProvideLibrary(const std::string& path, Texts texts) { libraries_[path] = std::move(texts); }
  // Libraries whose tables are open now.
  int OpenNow() const { return *open_; }

  std::unique_ptr<StringTable> Program() override { return std::make_unique<Table>(program_, nullptr); }
  std::unique_ptr<StringTable> OpenLibrary(const std::string& path, std::string& problem) override {
    const auto found = libraries_.find(path);
    if (found == libraries_.end()) {
      problem = path + ": no string table";
      return nullptr;
    }
    // The table takes its own copy of the texts, so a later ProvideLibrary for this path does not
    // change a table already open.
    return std::make_unique<Table>(found->second, open_);
  }

 private:
  class Table : public StringTable {
   public:
    Table(Texts texts, std::shared_ptr<int> open) : texts_(std::move(texts)), open_(std::move(open)) {
      if (open_) ++*open_;
    }
    ~Table() override {
      if (open_) --*open_;
    }
    std::string Text(int number) const override {
      const auto found = texts_.find(number);
      return found == texts_.end() ? std::string() : found->second;
    }

   private:
    Texts texts_;
    // Null for the program's table. Shared ownership keeps the counter valid for a table that
    // outlives the FakeStringResources.
    std::shared_ptr<int> open_;
  };

  Texts program_;
  std::map<std::string, Texts> libraries_;
  std::shared_ptr<int> open_ = std::make_shared<int>(0);
};

}  // namespace platform
