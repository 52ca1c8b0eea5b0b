/*
 * Builds in memory the data for one printer job: either a single file as it is, or a bundle of
 * two. For a bundle, package appends the header, measures both files, because their word count
 * stands ahead of the data, and then appends the words, the files, the padding and the sum. Both
 * addFile forms read through AppendFromFile straight into the caller's stream and cut it back to
 * its former length when they fail. package does not cut back, so after it returns false the
 * stream may hold the beginning of a bundle and must not be sent.
 */
#include "delivery/RFUPackager.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <new>

#include "app/CDownloaderApp.h"
#include "delivery/ByteSum.h"
#include "delivery/ServiceModeSetting.h"
#include "platform/system/FilePath.h"

namespace {

constexpr char kEsc = '\x1B';
constexpr uint32_t kFlashWord = 0x00008000;

// Writes the lowest byte first whatever the byte order of the host: 0x00008000 goes out as 00 80
// 00 00.
void AppendWord(ByteStream& stream, uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) stream.push_back(static_cast<uint8_t>(word >> shift));
}

}  // namespace

RFUPackager::RFUPackager(CDebug* log, std::string serviceModeValue)
    : log_(log), serviceModeValue_(AcceptedServiceModeValue(std::move(serviceModeValue), log)) {}

// The value is checked a second time by the other constructor, which changes nothing: an accepted
// value and the built-in one both pass.
RFUPackager::RFUPackager(CDownloaderApp* app)
    : RFUPackager(app->Log(), ReadServiceModeValue(*app->Platform().registry, app->Log())) {}

// With a nine-letter value the lines take 46, 39 and 10 bytes, 95 in all, so in a stream that
// began empty the three words start at offset 95 and the file data at 107.
std::string RFUPackager::HeaderLines() const {
  return std::string(1, kEsc) + "%-12345X@PJL DEFAULT SERVICEMODE = " + serviceModeValue_ + "\n" +
         "@PJL DEFAULT FLASHSYS =ONBOARDFLASHSYS\n" + std::string(1, kEsc) + "%-12345X\n";
}

uint32_t RFUPackager::fileSize(const std::string& fileName) {
  // Opened at its end, so that tellg gives the size without reading anything.
  std::ifstream file(platform::FilePath(fileName), std::ios::binary | std::ios::ate);
  const std::streamoff end = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  if (end < 0) {
    log_->Write("RFUPackager -fileSize Unable to open file [%s]", fileName);
    return kNoSize;
  }
  // The limit itself is refused as well, since a file of exactly 4294967295 bytes would look like
  // kNoSize to the caller.
  if (static_cast<uint64_t>(end) >= kNoSize) {
    log_->Write("RFUPackager -fileSize File [%s] is too large for a bundle (%lu bytes)", fileName,
                static_cast<unsigned long>(end));
    return kNoSize;
  }
  return static_cast<uint32_t>(end);
}

namespace {

constexpr std::size_t kReadPiece = 1u << 20;

// Appends up to `size` bytes of the open file to the stream in pieces, adding
// each piece's bytes to the sum while they are still in the cache. Returns
// how many bytes were read; the stream holds exactly those.
uint64_t AppendFromFile(std::ifstream& file, uint64_t size, ByteStream& stream, uint32_t& sum) {
  const std::size_t start = stream.size();
  // Room for the whole request is taken before the first read, so a lack of memory shows as
  // std::bad_alloc while nothing has been read; the callers catch it.
  stream.resize(start + size);
  uint64_t done = 0;
  while (done < size) {
    // For 2500000 bytes the pieces are 1048576, 1048576 and 402848.
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kReadPiece, size - done));
    uint8_t* piece = stream.data() + start + done;
    file.read(reinterpret_cast<char*>(piece), static_cast<std::streamsize>(want));
    const std::size_t got = static_cast<std::size_t>(file.gcount());
    sum = AddBytes(sum, piece, got);
    done += got;
    // A short piece means the end of the file or an error. Later reads would give nothing, so
    // without this the loop would never end.
    if (got < want) break;
  }
  stream.resize(start + done);
  return done;
}

}  // namespace

bool RFUPackager::addFile(ByteStream& stream, const std::string& fileName) {
  std::ifstream file(platform::FilePath(fileName), std::ios::binary | std::ios::ate);
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  if (size < 0) {
    log_->Write("RFUPackager -addFile Unable to open file %s", fileName);
    return false;
  }
  // Back from the end, where the file was opened to measure it; a read from there would give no
  // bytes.
  file.seekg(0);
  const std::size_t start = stream.size();
  // AppendFromFile always sums, but a file sent alone carries no checksum.
  uint32_t unused = 0;
  try {
    AppendFromFile(file, static_cast<uint64_t>(size), stream, unused);
  } catch (const std::bad_alloc&) {
    log_->Write("RFUPackager -addFile Unable to allocate %lu bytes", static_cast<unsigned long>(size));
    stream.resize(start);
    return false;
  }
  if (file.bad()) {
    log_->Write("RFUPackager -addFile Unable to read file %s", fileName);
    stream.resize(start);
    return false;
  }
  return true;
}

// The size must be the one already counted in the bundle's first word. No more than that is read
// even if the file has grown, and the checksum is set only on success.
bool RFUPackager::addFile(const std::string& fileName, uint32_t size, ByteStream& stream, uint32_t& checksum) {
  std::ifstream file(platform::FilePath(fileName), std::ios::binary);
  if (!file) {
    log_->Write("RFUPackager -addFile Unable to open file %s", fileName);
    return false;
  }
  // The bytes are read straight into the stream: the bundle is held once.
  const std::size_t start = stream.size();
  uint32_t sum = 0;
  uint64_t got = 0;
  try {
    got = AppendFromFile(file, size, stream, sum);
  } catch (const std::bad_alloc&) {
    log_->Write("RFUPackager -addFile Unable to allocate %lu bytes", static_cast<unsigned long>(size));
    stream.resize(start);
    return false;
  }
  if (got != size) {
    // A file that shrank since it was measured: never zeros in its place.
    log_->Write("RFUPackager -addFile File %s gave %lu of its %lu bytes", fileName, static_cast<unsigned long>(got),
                static_cast<unsigned long>(size));
    stream.resize(start);
    return false;
  }
  log_->Write("RFUPackager -addFile Checksum of file %s 0x%lx", fileName, static_cast<unsigned long>(sum));
  checksum = sum;
  return true;
}

bool RFUPackager::package(ByteStream& stream, const std::string& localizationFileName,
                          const std::string& firmwareFileName) {
  const std::string header = HeaderLines();
  stream.insert(stream.end(), header.begin(), header.end());
  const uint32_t localizationSize = fileSize(localizationFileName);
  const uint32_t firmwareSize = fileSize(firmwareFileName);
  if (localizationSize == kNoSize || firmwareSize == kNoSize) return false;
  log_->Write("RFUPackager -package File sizes (bytes): Localization %lu, Firmware %lu",
              static_cast<unsigned long>(localizationSize), static_cast<unsigned long>(firmwareSize));
  // Widened before the addition, since two 32-bit sizes can add up to more than 32 bits hold.
  const uint64_t dataSize = uint64_t{localizationSize} + firmwareSize;
  // Rounds up to a multiple of four: 5 + 6 = 11 bytes become 14 / 4 * 4 = 12, one byte of padding;
  // 8 stay 8.
  const uint64_t padded = (dataSize + 3) / 4 * 4;
  // The bundle goes to the printer as one job whose length is a 32-bit
  // count, and the largest count means failure.
  const uint64_t bundleSize = stream.size() + 12 + padded + 4;
  // The 12 are the three words before the data and the 4 the sum after it; stream.size() already
  // includes the header.
  if (bundleSize >= std::numeric_limits<uint32_t>::max()) {
    log_->Write("RFUPackager -package The two files together are too large for a bundle");
    return false;
  }
  const uint32_t padding = static_cast<uint32_t>(padded - dataSize);
  log_->Write("RFUPackager -package Total file size padded %lu bytes or %lu words", static_cast<unsigned long>(padded),
              static_cast<unsigned long>(padded / 4));
  try {
    // Spares the stream from growing in steps, each of which could hold the old and the new copy
    // of the data at once.
    stream.reserve(bundleSize);
  } catch (const std::bad_alloc&) {
    // Without room for the whole bundle at once the stream grows file by
    // file, and addFile reports the file it cannot take.
  }
  // Counts the padded file data only, neither the header nor the words around it: 12 bytes give 3.
  AppendWord(stream, static_cast<uint32_t>(padded / 4));
  AppendWord(stream, kFlashWord);
  AppendWord(stream, 0);
  uint32_t localizationSum = 0;
  uint32_t firmwareSum = 0;
  if (!addFile(localizationFileName, localizationSize, stream, localizationSum)) return false;
  if (!addFile(firmwareFileName, firmwareSize, stream, firmwareSum)) return false;
  // Zero bytes add nothing to a byte sum, so the total needs no correction for the padding.
  stream.insert(stream.end(), padding, 0);
  // Wraps like the sums it adds, so the result equals one run over both files: 0xFFFFFFFF + 2
  // gives 1.
  const uint32_t total = localizationSum + firmwareSum;
  log_->Write("RFUPackager -package Total checksum 0x%lx", static_cast<unsigned long>(total));
  AppendWord(stream, total);
  return true;
}
