// A printer's answer loaded into each printer document class, as the program
// loads the documents it reads, and each class's summary for the log.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xml/MediaDyn.h"
#include "xml/ProductConfigCap.h"
#include "xml/ProductConfigDyn.h"
#include "xml/ProductStatusDyn.h"

namespace {

template <typename Document>
void Load(const std::string& text) {
  Document document;
  document.Load_XML_Buffer(text);
  (void)document.Summary();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Load<ProductStatusDyn>(text);
  Load<ProductConfigDyn>(text);
  Load<ProductConfigCap>(text);
  Load<MediaDyn>(text);
  return 0;
}
