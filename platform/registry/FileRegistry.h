#pragma once
// The machine-wide registry kept in a file in the ".reg" text format
// ("Windows Registry Editor Version 5.00", UTF-8 with or without a byte order
// mark, or UTF-16LE with one), so that an administrator can read and edit it
// and key paths, value names and types are those of the classic registry.
//
// Every call looks at the file again, so changes by other processes are seen
// at once; the file is read and parsed again only when it is another file or
// has changed since the last read (its device, inode, size, modification and
// change times), so that opening a key and reading one of its values reads
// the store once. Writers take an exclusive lock on "<store>.lock" beside the store,
// read the store again under the lock, and replace it atomically (temporary
// file, flush, rename), keeping its encoding, mode, comments and order. A
// store that does not parse is never rewritten: every call then returns
// StoreUnreadable and LastProblem() names the file, the line and the fault.
// Not safe for use by several threads at once.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/registry/RegChange.h"
#include "platform/registry/RegDocument.h"
#include "platform/registry/Registry.h"
#include "platform/registry/StoreFileAccess.h"

namespace platform {

class FileRegistry : public Registry {
 public:
  static constexpr std::size_t kMaxStoreBytes = 16 * 1024 * 1024;

  explicit FileRegistry(std::string path);

  // $CORVANE_REGISTRY_FILE when set and not empty, else /etc/corvane/registry.reg.
  static std::string DefaultPath();

  RegStatus CreateKey(std::string_view path, bool* created) override;
  RegStatus OpenKey(std::string_view path) override;
  RegStatus QueryValue(std::string_view path, std::string_view name, RegValue& value) override;
  RegStatus SetString(std::string_view path, std::string_view name, std::string_view text) override;
  RegStatus EnumSubkeys(std::string_view path, std::vector<std::string>& names) override;
  std::string LastProblem() const override;
  bool StoreExists() override;
  std::string StoreLocation() const override { return path_; }

  // Makes all the changes in one locked, atomic write, in their order, or
  // none of them. The store is created when it does not exist; when nothing
  // changes, it is not written at all.
  RegStatus Apply(const std::vector<RegChange>& changes);

  const std::string& Path() const { return path_; }

 private:
  struct Store {
    bool exists = false;
    RegFileEncoding encoding = RegFileEncoding::Utf8;
    FileAttributes attributes;
    RegDocument document;
  };
  // The store as last read, with what the file was like just before.
  struct LastRead {
    std::string file;
    StoreFileIdentity identity;
    Store store;
  };
  // Gives the new text of the store, or leaves it empty when nothing changes.
  using Edit = std::function<RegStatus(const RegDocument&, std::optional<std::string>&)>;

  // fresh: read the file whatever the last read saw (under a writer's lock).
  RegStatus Load(const std::string& file, Store& store, bool fresh = false);
  // Loads the store and checks that the key exists.
  RegStatus LoadKey(std::string_view path, RegDocument::KeyPath& key, Store& store);
  RegStatus Update(const Edit& edit);
  RegStatus WriteFailure(const FileFailure& failure);
  RegStatus Done(RegStatus status, std::string problem = {});
  // Runs the body of a public call; an exception becomes Failed.
  template <typename Body>
  RegStatus Guarded(Body&& body) noexcept;

  std::string path_;
  std::string problem_;
  std::optional<LastRead> lastRead_;
};

}  // namespace platform
