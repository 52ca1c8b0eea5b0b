/*
 * Reads, queries and edits a registry held in one text file. The public calls that return a status
 * run inside Guarded(), which turns exceptions into a status. Reads go through LoadKey() and
 * Load(), which reuses the last parsed store while the file is unchanged. Changes go through
 * Update(), which locks, reads afresh, lets an edit produce the whole new text, parses that text
 * as a check and only then replaces the file. Outcomes are recorded through Done(), so problem_
 * describes the latest call and is empty after a success.
 */
#include "platform/registry/FileRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

constexpr const char* kDefaultPath = "/etc/corvane/registry.reg";
constexpr mode_t kNewStoreMode = 0644;

std::string ErrorText(int code) { return std::generic_category().message(code); }

// These codes are reported as AccessDenied, so that a caller can tell missing rights, or a
// read-only file system, from other failures.
bool IsPermissionError(int code) { return code == EACCES || code == EPERM || code == EROFS; }

std::string KeyText(std::string_view path) { return "HKEY_LOCAL_MACHINE\\" + std::string(path); }

// How long a file must have been left alone before what was read of it is
// kept: far longer than any file system's clock tick.
constexpr std::chrono::seconds kSettleTime{1};

// Whether the file was last modified and changed before the moment.
bool SettledBefore(const StoreFileIdentity& identity, std::chrono::system_clock::time_point moment) {
  const auto since = moment.time_since_epoch();
  const auto stamp = [](long long seconds, long nanoseconds) {
    return std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds);
  };
  // Both stamps must lie strictly before the moment; a change of mode or owner moves only the
  // second one.
  return stamp(identity.modifiedSeconds, identity.modifiedNanoseconds) < since &&
         stamp(identity.changedSeconds, identity.changedNanoseconds) < since;
}

// Writes go to the file a symbolic link names, so that the link stays.
std::string WriteTarget(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  // The replacement is a rename, which would put a plain file where the link was. When the link
  // cannot be resolved, the path itself is used.
  const std::filesystem::path resolved = std::filesystem::canonical(path, error);
  return error ? path : resolved.string();
}

}  // namespace

FileRegistry::FileRegistry(std::string path) : path_(std::move(path)) {}

std::string FileRegistry::DefaultPath() {
  const char* fromEnvironment = std::getenv("CORVANE_REGISTRY_FILE");
  return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : kDefaultPath;
}

std::string FileRegistry::LastProblem() const { return problem_; }

bool FileRegistry::StoreExists() {
  std::error_code error;
  // A folder that cannot be searched hides the store: it counts as there.
  return std::filesystem::exists(path_, error) || error;
}

template <typename Body>
RegStatus FileRegistry::Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& error) {
    // Building the message allocates and may throw again; since the function is noexcept, that
    // would end the program. Clearing the text cannot throw, so the call still returns Failed,
    // just without a description.
    try {
      problem_ = std::string("registry store ") + path_ + ": " + error.what();
    } catch (...) {
      problem_.clear();
    }
  } catch (...) {
    problem_.clear();
  }
  return RegStatus::Failed;
}

RegStatus FileRegistry::Done(RegStatus status, std::string problem) {
  // Set on success too: the empty default wipes the problem of an earlier call.
  problem_ = std::move(problem);
  return status;
}

RegStatus FileRegistry::Load(const std::string& file, Store& store, bool fresh) {
  // Taken before the read: a change after it gives another identity the
  // next time, so what is kept is never older than what the file holds.
  const std::optional<StoreFileIdentity> identity = IdentityOfFile(file);
  // A file changed a moment ago may change again within the same tick of
  // the file system's clock, with the same size: then only its bytes would
  // tell, so such a file is read again each time.
  const bool settled = identity && SettledBefore(*identity, std::chrono::system_clock::now() - kSettleTime);
  // The file name is compared as well, because reads ask for path_ while Update() asks for the
  // resolved target of a link.
  if (!fresh && identity && lastRead_ && lastRead_->file == file && lastRead_->identity == *identity) {
    store = lastRead_->store;
    return Done(RegStatus::Ok);
  }
  // Dropped before the read, so that a read or parse that fails leaves no older store behind to be
  // served later.
  lastRead_.reset();
  std::string bytes;
  FileFailure failure;
  store = Store{};
  switch (ReadWholeFile(file, kMaxStoreBytes, bytes, store.attributes, failure)) {
    case WholeFileRead::Missing:
      // A missing file is no error here: the store stays empty with exists false. LoadKey() turns
      // that into NotFound, while Update() goes on and creates the file.
      return Done(RegStatus::Ok);
    case WholeFileRead::TooLarge:
      return Done(RegStatus::StoreUnreadable,
                  "registry store " + file + " is larger than 16 MiB; it is not read");
    case WholeFileRead::NotARegularFile:
      return Done(RegStatus::StoreUnreadable, "registry store " + file + " cannot be read: " + failure.step);
    case WholeFileRead::Failed:
      return Done(IsPermissionError(failure.code) ? RegStatus::AccessDenied : RegStatus::Failed,
                  "registry store " + file + " cannot be read: " + failure.step + ": " +
                      ErrorText(failure.code));
    case WholeFileRead::Ok:
      break;
  }
  store.exists = true;
  if (!bytes.empty()) {  // an empty file is an empty store
    std::string text;
    RegFileError fault;
    if (!DecodeRegFile(bytes, store.encoding, text, fault) ||
        !RegDocument::Parse(text, store.document, fault)) {
      return Done(RegStatus::StoreUnreadable, "registry store " + file + " line " +
                                                  std::to_string(fault.line) + ": " + fault.what);
    }
  }
  // Only a store that parsed gets here, and settled implies that there is an identity. With a file
  // changed at 0.4 s, a read at 1.0 s is not kept (0.4 is not before 0.0), but one at 1.5 s is
  // (0.4 is before 0.5).
  if (settled) lastRead_ = LastRead{file, *identity, store};
  return Done(RegStatus::Ok);
}

RegStatus FileRegistry::LoadKey(std::string_view path, RegDocument::KeyPath& key, Store& store) {
  // One trailing backslash is allowed, as the classic registry allows it.
  const std::string_view trimmed = path.ends_with('\\') ? path.substr(0, path.size() - 1) : path;
  if (!RegDocument::SplitKeyPath(trimmed, key)) {
    return Done(RegStatus::Failed, "invalid registry key path \"" + std::string(path) + "\"");
  }
  // The path is checked first, so a malformed one is reported without touching the file. After
  // that, NotFound means either a missing store or a missing key; CreateKey() treats both alike.
  if (const RegStatus status = Load(path_, store); status != RegStatus::Ok) return status;
  if (!store.exists)
    return Done(RegStatus::NotFound, "registry store " + path_ + " does not exist");
  if (!store.document.KeyExists(key)) {
    return Done(RegStatus::NotFound,
                "registry key " + KeyText(path) + " does not exist in " + path_);
  }
  return Done(RegStatus::Ok);
}

RegStatus FileRegistry::WriteFailure(const FileFailure& failure) {
  const bool denied = IsPermissionError(failure.code);
  return Done(denied ? RegStatus::AccessDenied : RegStatus::Failed,
              "registry store " + path_ +
                  (denied ? " may not be written: " : " was not written: ") + failure.step + ": " +
                  ErrorText(failure.code) + "; the store is unchanged");
}

RegStatus FileRegistry::Update(const Edit& edit) {
  const std::string target = WriteTarget(path_);
  struct stat info {};
  // The lock file takes the store's read and write bits, so those who may write the store may also
  // open its lock, and the owner always may: 0640 stays 0640, 0444 becomes 0644.
  const mode_t lockMode =
      ::stat(target.c_str(), &info) == 0 ? ((info.st_mode & 0666) | 0600) : kNewStoreMode;
  FileFailure failure;
  // The lock is on a file of its own because the store is replaced by a rename: a lock on the
  // store would stay with the old file, and the next writer would open the new one unhindered. It
  // must be held until the replacement is done.
  const UniqueFd lock = LockFileExclusively(target + ".lock", lockMode, failure);
  if (!lock.Valid()) return WriteFailure(failure);

  // Read again under the lock: another process may have written meanwhile.
  Store store;
  if (const RegStatus status = Load(target, store, true); status != RegStatus::Ok) return status;
  std::optional<std::string> text;
  // An edit that fails has recorded its own problem. One that succeeds without a text has nothing
  // to change, and the file is not touched.
  if (const RegStatus status = edit(store.document, text); status != RegStatus::Ok || !text) {
    return status;
  }
  // The edited text is parsed once more before it reaches the disk, so an edit can never leave a
  // store that later calls refuse to read.
  RegDocument check;
  RegFileError fault;
  if (!RegDocument::Parse(*text, check, fault)) {
    return Done(RegStatus::Failed, "registry store " + path_ +
                                       " was not written: the change would give line " +
                                       std::to_string(fault.line) + ": " + fault.what);
  }
  // A rename needs write permission on the folder only, so without this check a store marked
  // read-only would be replaced all the same. AT_EACCESS asks for the effective user, the one the
  // write runs as.
  if (store.exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    // The braces evaluate from left to right, so errno is taken before the string is built, which
    // could change it.
    return WriteFailure({errno, "checking the write permission of " + target});
  }
  FileAttributes attributes = store.attributes;
  if (!store.exists) attributes = {kNewStoreMode, false, 0, 0};
  // Forgotten before the write, so that the next call reads the file again whether the replacement
  // succeeds or not.
  lastRead_.reset();
  if (!ReplaceFileAtomically(target, EncodeRegFile(*text, store.encoding), attributes, failure)) {
    return WriteFailure(failure);
  }
  return Done(RegStatus::Ok);
}

RegStatus FileRegistry::CreateKey(std::string_view path, bool* created) {
  return Guarded([&] {
    // Set first, so that each early return and an exception leave it false.
    if (created != nullptr) *created = false;
    RegDocument::KeyPath key;
    Store store;
    const RegStatus status = LoadKey(path, key, store);
    // An existing key opens without any write, so readers need no write access.
    if (status != RegStatus::NotFound) return status;
    bool added = false;
    const RegStatus written =
        Update([&](const RegDocument& document, std::optional<std::string>& text) {
          // Looked up again under the lock: another process may have created the key since
          // LoadKey(). Then no text is given, nothing is written and created stays false.
          if (!document.KeyExists(key)) {
            text = document.TextWithKeyAdded(key);
            added = true;
          }
          return RegStatus::Ok;
        });
    if (created != nullptr) *created = written == RegStatus::Ok && added;
    return written;
  });
}

RegStatus FileRegistry::OpenKey(std::string_view path) {
  return Guarded([&] {
    RegDocument::KeyPath key;
    Store store;
    return LoadKey(path, key, store);
  });
}

RegStatus FileRegistry::QueryValue(std::string_view path, std::string_view name, RegValue& value) {
  return Guarded([&] {
    RegDocument::KeyPath key;
    Store store;
    if (const RegStatus status = LoadKey(path, key, store); status != RegStatus::Ok) return status;
    const RegValue* found = store.document.FindValue(key, name);
    if (found == nullptr) {
      return Done(RegStatus::NotFound, "registry value \"" + std::string(name) + "\" of " +
                                           KeyText(path) + " does not exist in " + path_);
    }
    // Copied out, because found points into the local store. On failure the caller's value is left
    // as it was.
    value = *found;
    return Done(RegStatus::Ok);
  });
}

RegStatus FileRegistry::SetString(std::string_view path, std::string_view name,
                                  std::string_view text) {
  return Guarded([&] {
    if (!IsStorableRegValueName(name)) {
      return Done(RegStatus::Failed, "a registry value name cannot hold a line break");
    }
    RegDocument::KeyPath key;
    Store store;
    // This first look needs no lock, so a missing key is reported without creating a lock file.
    // The key is checked again inside the edit, since it may disappear in between.
    if (const RegStatus status = LoadKey(path, key, store); status != RegStatus::Ok) return status;
    return Update([&](const RegDocument& document, std::optional<std::string>& newText) {
      if (!document.KeyExists(key)) {
        return Done(RegStatus::NotFound,
                    "registry key " + KeyText(path) + " does not exist in " + path_);
      }
      // Always gives a text, so the file is replaced even when the value already had this text;
      // Apply() compares first.
      newText = document.TextWithStringValue(key, name, text);
      return RegStatus::Ok;
    });
  });
}

RegStatus FileRegistry::EnumSubkeys(std::string_view path, std::vector<std::string>& names) {
  return Guarded([&] {
    RegDocument::KeyPath key;
    Store store;
    if (const RegStatus status = LoadKey(path, key, store); status != RegStatus::Ok) return status;
    names = store.document.Subkeys(key);
    return Done(RegStatus::Ok);
  });
}

RegStatus FileRegistry::Apply(const std::vector<RegChange>& changes) {
  return Guarded([&] {
    // All names and paths are checked before the lock is taken, so one bad change stops the whole
    // batch early. Unlike LoadKey(), this refuses the root and a trailing backslash. keys[i]
    // belongs to changes[i].
    std::vector<RegDocument::KeyPath> keys;
    for (const RegChange& change : changes) {
      if (!IsStorableRegValueName(change.name)) {
        return Done(RegStatus::Failed, "a registry value name cannot hold a line break");
      }
      RegDocument::KeyPath key;
      if (!RegDocument::SplitKeyPath(change.keyPath, key) || key.empty()) {
        return Done(RegStatus::Failed, "invalid registry key path \"" + change.keyPath + "\"");
      }
      keys.push_back(std::move(key));
    }
    return Update([&](const RegDocument& document, std::optional<std::string>& newText) {
      // Each step edits a text and parses it back into current, because the line positions in a
      // document hold only for the text it was parsed from. Later changes thus see the earlier
      // ones, such as a key that was just created.
      RegDocument current = document;
      bool changed = false;
      for (std::size_t i = 0; i < changes.size(); ++i) {
        const RegChange& change = changes[i];
        const RegDocument::KeyPath& key = keys[i];
        std::string next;
        if (change.text) {
          if (!current.KeyExists(key)) {
            RegFileError fault;
            // The new text is a temporary made before Parse() clears current, so reading from and
            // writing to the same document works here.
            if (!RegDocument::Parse(current.TextWithKeyAdded(key), current, fault)) {
              return Done(RegStatus::Failed, "registry store " + path_ + " was not written: " + fault.what);
            }
            changed = true;
          }
          next = current.TextWithStringValue(key, change.name, *change.text);
        } else {
          // A value of a missing key is already gone; the key is not created just to remove
          // something from it.
          if (!current.KeyExists(key)) continue;
          next = current.TextWithValueRemoved(key, change.name);
        }
        if (next == current.Text()) continue;
        RegFileError fault;
        if (!RegDocument::Parse(next, current, fault)) {
          return Done(RegStatus::Failed, "registry store " + path_ + " was not written: " + fault.what);
        }
        changed = true;
      }
      // Without a change no text is given, so a batch of removals on a missing store does not
      // create the file.
      if (changed) newText = current.Text();
      return RegStatus::Ok;
    });
  });
}

}  // namespace platform
