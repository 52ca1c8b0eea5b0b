// A registry store file: decoded from its encoding (UTF-8 or UTF-16LE, with
// or without a byte order mark), parsed, queried, and written back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/RegDocument.h"
#include "platform/registry/RegFileEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::RegFileEncoding encoding{};
  std::string text;
  platform::RegFileError error;
  if (!platform::DecodeRegFile(bytes, encoding, text, error)) return 0;
  platform::RegDocument document;
  if (!platform::RegDocument::Parse(text, document, error)) return 0;
  platform::RegDocument::KeyPath key;
  if (platform::RegDocument::SplitKeyPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep", key)) {
    (void)document.KeyExists(key);
    (void)document.FindValue(key, "PrinterName");
  }
  for (const std::string& subkey : document.Subkeys({})) (void)document.Subkeys({subkey});
  (void)platform::EncodeRegFile(document.Text(), encoding);
  return 0;
}
