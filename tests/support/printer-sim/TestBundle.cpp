/*
 * Builds localization files and update bundles in memory for tests, with lengths and checksum
 * computed from the given content. Both builders write their 32-bit fields through PutWord, low
 * byte first, and a finished localization can be passed on to MakeBundle with a firmware part.
 */
#include "tests/support/printer-sim/TestBundle.h"

#include <fstream>
#include <iterator>
#include <numeric>
#include <string>

namespace test_support {
namespace {

void AppendWord(Bytes& bytes, std::uint32_t value) {
  // PutWord only overwrites, so the room has to be made first.
  bytes.resize(bytes.size() + 4);
  PutWord(bytes, bytes.size() - 4, value);
}

}  // namespace

Bytes BytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutWord(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    // Low byte first: 0x00008000 becomes 00 80 00 00. at() throws when the word does not fit.
    bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

Bytes MakeLocalization(std::string_view languages, std::size_t payloadSize) {
  // The explicit length keeps the zero byte inside the literal, where a plain C string would end.
  Bytes file = BytesOf(std::string_view("CVLOC\0\x01", 7));
  file.insert(file.end(), languages.begin(), languages.end());
  file.push_back(0);
  const std::size_t lengthOffset = file.size();
  file.resize(lengthOffset + 4 + payloadSize);
  for (std::size_t i = 0; i < payloadSize; ++i) {
    // A repeatable pattern, cut to a byte: 11, 48, 85 and so on.
    file[lengthOffset + 4 + i] = static_cast<std::uint8_t>(i * 37 + 11);
  }
  // The length covers the whole file, itself and the header included, so it is filled in last. For
  // "en" and 10 payload bytes it stands at offset 10 and holds 24.
  PutWord(file, lengthOffset, static_cast<std::uint32_t>(file.size()));
  return file;
}

Bytes MakeBundle(std::span<const std::uint8_t> localization, std::span<const std::uint8_t> firmware,
                 std::string_view serviceMode) {
  std::string header = "\x1b%-12345X@PJL DEFAULT SERVICEMODE = ";
  header.append(serviceMode).append("\n@PJL DEFAULT FLASHSYS =ONBOARDFLASHSYS\n\x1b%-12345X\n");
  Bytes bundle = BytesOf(header);
  const std::size_t data = localization.size() + firmware.size();
  // Fills up to whole words: 10 data bytes get 2 of padding and count as 3 words, while 8 get
  // none.
  const std::size_t padding = (4 - data % 4) % 4;
  AppendWord(bundle, static_cast<std::uint32_t>((data + padding) / 4));
  AppendWord(bundle, 0x00008000);
  AppendWord(bundle, 0);
  bundle.insert(bundle.end(), localization.begin(), localization.end());
  bundle.insert(bundle.end(), firmware.begin(), firmware.end());
  bundle.insert(bundle.end(), padding, 0);
  const auto add = [](std::uint32_t sum, std::uint8_t b) { return sum + b; };
  // The inner sum over the localization is the start value for the firmware. The sum wraps at 32
  // bits, and the zero padding would not change it.
  const std::uint32_t checksum = std::accumulate(firmware.begin(), firmware.end(),
                                                 std::accumulate(localization.begin(), localization.end(), 0u, add),
                                                 add);
  AppendWord(bundle, checksum);
  return bundle;
}

}  // namespace test_support
