#pragma once
// Whether this process may write the registry store: the file (when it
// exists) and its folder, where the new file is made and renamed over it.
#include <string>

namespace setup {

// Empty when the store can be written (a missing folder is made on the way);
// otherwise one sentence that says why not.
std::string StoreWriteProblem(const std::string& storePath);

// Makes the store's folder when it does not exist; false with the reason.
bool MakeStoreFolder(const std::string& storePath, std::string& problem);

}  // namespace setup
