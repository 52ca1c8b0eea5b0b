#include "setup/StoreAccess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace setup {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kStoreFolderPermissions = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec;

// Writes go to the file a link names, as the store's writer does.
fs::path Target(const std::string& storePath) {
  std::error_code error;
  if (fs::is_symlink(storePath, error)) {
    const fs::path resolved = fs::canonical(storePath, error);
    if (!error) return resolved;
  }
  return fs::absolute(storePath, error);
}

bool Writable(const fs::path& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

}  // namespace

std::string StoreWriteProblem(const std::string& storePath) {
  const fs::path target = Target(storePath);
  std::error_code error;
  if (fs::exists(target, error) && !Writable(target)) {
    return "the registry store " + storePath + " may not be written by this user (run downloader-setup as root)";
  }
  // The nearest folder that exists must let the file (or the folders to it) be made.
  fs::path folder = target.parent_path();
  while (!folder.empty() && !fs::exists(folder, error) && folder != folder.root_path()) folder = folder.parent_path();
  if (!Writable(folder) || ::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0) {
    return "the folder " + folder.string() + " of the registry store " + storePath +
           " may not be written by this user (run downloader-setup as root)";
  }
  return {};
}

bool MakeStoreFolder(const std::string& storePath, std::string& problem) {
  const fs::path folder = Target(storePath).parent_path();
  std::error_code error;
  if (folder.empty() || fs::is_directory(folder, error)) return true;
  // The folders missing on the way, outermost first.
  std::vector<fs::path> missing;
  for (fs::path step = folder; !step.empty() && !fs::exists(step, error) && step != step.root_path();
       step = step.parent_path()) {
    missing.insert(missing.begin(), step);
  }
  for (const fs::path& step : missing) {
    fs::create_directory(step, error);
    // Every user's program reads the store, whatever umask the one who
    // records the printer has (sudo keeps a umask of 077).
    if (!error) fs::permissions(step, kStoreFolderPermissions, fs::perm_options::replace, error);
    if (error) {
      problem = "cannot make the folder " + step.string() + " of the registry store: " + error.message();
      return false;
    }
  }
  return true;
}

}  // namespace setup
