/*
 * Answers registry calls from a text file that is loaded and parsed anew each time, so no parsed
 * state is carried from one call to the next. LoadKey does the shared work of splitting the path,
 * decoding the file and finding the key, and the public operations continue from its status.
 * Changes are made as new document text, which Write encodes in the encoding the file was read
 * with. Done records the outcome that LastProblem later reports.
 */
#pragma once
// A double of the registry for unit tests on any system: the same ".reg"
// store file as FileRegistry, read again at every call and written back
// whole, without the lock file and the atomic replacement of the real store
// (one test process uses it at a time). Texts of LastProblem() are those of
// FileRegistry for a missing store, key or value.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/registry/RegDocument.h"
#include "platform/registry/RegFileEncoding.h"
#include "platform/registry/Registry.h"

namespace platform {

class PlainFileRegistry : public Registry {
 public:
  explicit PlainFileRegistry(std::string path) : path_(std::move(path)) {}

  RegStatus CreateKey(std::string_view path, bool* created) override {
    if (created != nullptr) *created = false;
    Store store;
    const RegStatus status = LoadKey(path, store);
    // An existing key returns Ok here with created still false. A missing store file also comes
    // back as NotFound with the key already split, so creating a key can create the file too.
    if (status != RegStatus::NotFound || store.key.empty()) return status;
    // Write has already recorded its failure through Done, so the status to return is taken from
    // there.
    if (!Write(store.document.TextWithKeyAdded(store.key), store.encoding)) return problem_.second;
    if (created != nullptr) *created = true;
    return Done(RegStatus::Ok);
  }

  RegStatus OpenKey(std::string_view path) override {
    Store store;
    return LoadKey(path, store);
  }

  RegStatus QueryValue(std::string_view path, std::string_view name, RegValue& value) override {
    Store store;
    // On this and the other early returns, the caller's value is left as it was.
    if (const RegStatus status = LoadKey(path, store); status != RegStatus::Ok) return status;
    const RegValue* found = store.document.FindValue(store.key, name);
    if (found == nullptr) {
      return Done(RegStatus::NotFound, "registry value \"" + std::string(name) + "\" of " + KeyText(path) +
                                           " does not exist in " + path_);
    }
    value = *found;
    return Done(RegStatus::Ok);
  }

  RegStatus SetString(std::string_view path, std::string_view name, std::string_view text) override {
    Store store;
    // A missing key is reported as NotFound, not created, so callers must use CreateKey first.
    if (const RegStatus status = LoadKey(path, store); status != RegStatus::Ok) return status;
    if (!Write(store.document.TextWithStringValue(store.key, name, text), store.encoding)) return problem_.second;
    return Done(RegStatus::Ok);
  }

  RegStatus EnumSubkeys(std::string_view path, std::vector<std::string>& names) override {
    Store store;
    if (const RegStatus status = LoadKey(path, store); status != RegStatus::Ok) return status;
    names = store.document.Subkeys(store.key);
    return Done(RegStatus::Ok);
  }

  std::string LastProblem() const override { return problem_.first; }
  bool StoreExists() override { return std::filesystem::exists(StorePath()); }
  std::string StoreLocation() const override { return path_; }

 private:
  struct Store {
    RegDocument::KeyPath key;
    RegDocument document;
    // Stays in force when the store is missing or empty, and so decides the encoding of a newly
    // written file.
    RegFileEncoding encoding = RegFileEncoding::Utf16LeBom;
  };

  // Going through u8string makes the path be read as UTF-8 on every platform, whatever the
  // system's narrow encoding is.
  std::filesystem::path StorePath() const { return std::filesystem::path(std::u8string(path_.begin(), path_.end())); }

  static std::string KeyText(std::string_view path) { return "HKEY_LOCAL_MACHINE\\" + std::string(path); }

  // The default argument clears the previous problem text, so a success leaves LastProblem empty.
  RegStatus Done(RegStatus status, std::string problem = {}) {
    problem_ = {std::move(problem), status};
    return status;
  }

  // The store and the key; NotFound with the key path filled in when only
  // the key is missing.
  RegStatus LoadKey(std::string_view path, Store& store) {
    // Drops a single trailing backslash, so "SOFTWARE\A\" is looked up as "SOFTWARE\A". Problem
    // texts still quote the path as given.
    const std::string_view trimmed = path.ends_with('\\') ? path.substr(0, path.size() - 1) : path;
    if (!RegDocument::SplitKeyPath(trimmed, store.key)) {
      return Done(RegStatus::Failed, "invalid registry key path \"" + std::string(path) + "\"");
    }
    std::ifstream in(StorePath(), std::ios::binary);
    if (!in) return Done(RegStatus::NotFound, "registry store " + path_ + " does not exist");
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string text;
    RegFileError fault;
    // A file of zero bytes skips decoding and counts as a store without keys, not as an unreadable
    // one.
    if (!bytes.empty() && (!DecodeRegFile(bytes, store.encoding, text, fault) ||
                           !RegDocument::Parse(text, store.document, fault))) {
      return Done(RegStatus::StoreUnreadable,
                  "registry store " + path_ + " line " + std::to_string(fault.line) + ": " + fault.what);
    }
    if (!store.document.KeyExists(store.key)) {
      return Done(RegStatus::NotFound, "registry key " + KeyText(path) + " does not exist in " + path_);
    }
    return Done(RegStatus::Ok);
  }

  bool Write(const std::string& text, RegFileEncoding encoding) {
    std::ofstream out(StorePath(), std::ios::binary | std::ios::trunc);
    out << EncodeRegFile(text, encoding);
    // The flush pushes buffered bytes out, so a failed open or write shows up here before success
    // is reported.
    if (out.flush()) return true;
    Done(RegStatus::Failed, "registry store " + path_ + " was not written");
    return false;
  }

  std::string path_;
  std::pair<std::string, RegStatus> problem_{std::string(), RegStatus::Ok};
};

}  // namespace platform
