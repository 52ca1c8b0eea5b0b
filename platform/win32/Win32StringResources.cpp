/*
 * Reads strings from the program or from resource libraries and tracks which module supplies the
 * other resources. OpenLibrary loads a library, checks that it has strings and wraps it in a
 * Table. The Table enters its module in the owner's open_ list and, when destroyed, takes it out
 * and frees it. ResourceModule picks the last entry of that list.
 */
#include "platform/win32/Win32StringResources.h"

#include <algorithm>

#include "platform/win32/WideText.h"

namespace platform {

class Win32StringResources::Table : public StringTable {
 public:
  // A library's table (owner set) frees its module; the program's does not.
  Table(HMODULE module, Win32StringResources* owner) : module_(module), owner_(owner) {
    if (owner_ != nullptr) owner_->open_.push_back(module_);
  }
  ~Table() override {
    if (owner_ == nullptr) return;
    auto& open = owner_->open_;
    // Searched for by value, since tables may be destroyed in another order than they were opened.
    open.erase(std::find(open.begin(), open.end(), module_));
    ::FreeLibrary(module_);
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  std::string Text(int number) const override {
    // String numbers are 16 bits wide; the cast to UINT alone would not keep others out.
    if (number < 0 || number > 0xFFFF) return {};
    // Without a buffer LoadStringW gives the text where it lies in the
    // module: UTF-16, not terminated.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(module_, static_cast<UINT>(number), reinterpret_cast<LPWSTR>(&text), 0);
    // A missing string and an empty one both give an empty text.
    if (length <= 0 || text == nullptr) return {};
    return FromWide(std::wstring_view(text, static_cast<std::size_t>(length)));
  }

 private:
  HMODULE module_;
  Win32StringResources* owner_;
};

namespace {

BOOL CALLBACK NoteStringBlock(HMODULE, LPCWSTR, LPWSTR, LONG_PTR found) {
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;  // one is enough
}

// The answer comes from the flag, not from the enumeration's result, which is also FALSE when the
// callback stops it early.
bool HasStringTable(HMODULE module) {
  bool found = false;
  ::EnumResourceNamesW(module, MAKEINTRESOURCEW(6) /* RT_STRING */, NoteStringBlock,
                       reinterpret_cast<LONG_PTR>(&found));
  return found;
}

}  // namespace

std::unique_ptr<StringTable> Win32StringResources::Program() {
  // GetModuleHandleW adds no reference, so this table has no owner and must not free the module.
  return std::make_unique<Table>(::GetModuleHandleW(nullptr), nullptr);
}

std::unique_ptr<StringTable> Win32StringResources::OpenLibrary(const std::string& path, std::string& problem) {
  HMODULE module = ::LoadLibraryExW(ToWide(path).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) {
    const DWORD error = ::GetLastError();
    problem = path + ": " + SystemErrorText(error) + " (error " + std::to_string(error) + ")";
    return nullptr;
  }
  if (!HasStringTable(module)) {
    ::FreeLibrary(module);
    problem = path + ": no string table";
    return nullptr;
  }
  problem.clear();
  // Only now does the module enter open_, so a library without strings never supplies dialogs.
  return std::make_unique<Table>(module, this);
}

HMODULE Win32StringResources::ResourceModule() const {
  // With A opened and then B, this gives B; once B's table is gone it gives A, and after that the
  // program.
  return open_.empty() ? ::GetModuleHandleW(nullptr) : open_.back();
}

}  // namespace platform
