#include "delivery/StableFileRead.h"

#include <algorithm>
#include <vector>

#include "delivery/ByteSum.h"

namespace {

constexpr std::size_t kReadPiece = 1u << 20;
// The buffer PassStableFile reuses: small enough to stay in the processor's
// cache between the read and the spooler's write.
constexpr std::size_t kPassPiece = 256u << 10;

StableRead Unchanged(const platform::InputFile& file) {
  const std::optional<platform::FileStamp> now = file.CurrentStamp();
  if (!now) return StableRead::ReadFailed;
  return *now == file.Stamp() ? StableRead::Whole : StableRead::Changed;
}

// After `size` bytes were read: the file must end there and be as it was.
StableRead EndsUnchanged(platform::InputFile& file) {
  uint8_t probe = 0;
  const std::optional<std::size_t> more = file.Read(&probe, 1);
  if (!more) return StableRead::ReadFailed;
  if (*more != 0) return StableRead::Grew;
  return Unchanged(file);
}

}  // namespace

StableRead AppendStableFile(platform::InputFile& file, uint64_t size, ByteStream& stream, uint32_t& sum) {
  const std::size_t start = stream.size();
  // Read straight into the stream, so the bytes are held once.
  stream.resize(start + size);
  uint32_t piecesSum = sum;
  uint64_t done = 0;
  StableRead result = StableRead::Whole;
  while (done < size) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kReadPiece, size - done));
    uint8_t* piece = stream.data() + start + done;
    const std::optional<std::size_t> got = file.Read(piece, want);
    if (!got) {
      result = StableRead::ReadFailed;
      break;
    }
    if (*got == 0) {
      result = StableRead::Shrank;
      break;
    }
    // Summed while the piece is still in the cache.
    piecesSum = AddBytes(piecesSum, piece, *got);
    done += *got;
  }
  if (result == StableRead::Whole) result = EndsUnchanged(file);
  if (result != StableRead::Whole) {
    stream.resize(start);
    return result;
  }
  sum = piecesSum;
  return result;
}

StableRead PassStableFile(platform::InputFile& file, uint64_t size, const FilePieceReceiver& receive) {
  std::vector<uint8_t> buffer(static_cast<std::size_t>(std::min<uint64_t>(kPassPiece, size)));
  uint64_t done = 0;
  while (done < size) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), size - done));
    const std::optional<std::size_t> got = file.Read(buffer.data(), want);
    if (!got) return StableRead::ReadFailed;
    if (*got == 0) return StableRead::Shrank;
    if (!receive(buffer.data(), *got)) return StableRead::Refused;
    done += *got;
  }
  return EndsUnchanged(file);
}
