// A command line split into its tokens, as the program reads its own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/CDownloaderApp.h"
#include "app/CommandLineTokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)TokenizeCommandLine(std::string_view(reinterpret_cast<const char*>(data), size), kMaxCommandLineTokens);
  return 0;
}
