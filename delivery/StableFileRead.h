#pragma once
// Reading a whole file for the printer while an installer may still be
// writing it: exactly the size the file had when it was opened is read, and
// the file must end there and must not have been written to meanwhile.
// Otherwise what was read is a part of some version of the file, which must
// never reach the printer.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "delivery/ByteStream.h"
#include "platform/system/InputFile.h"

enum class StableRead {
  Whole,       // the stream holds the whole file
  ReadFailed,  // the system refused a read
  Shrank,      // the file ended before its size
  Grew,        // there is more after its size
  Changed,     // it was written to while it was read
  Refused,     // the receiver of the pieces refused one
};

// Appends `size` bytes of the regular file, open at its start, to the
// stream, adding them into `sum` (modulo 2^32) piece by piece. On any result
// but Whole the stream is as it was. Throws std::bad_alloc when the stream
// cannot grow.
StableRead AppendStableFile(platform::InputFile& file, uint64_t size, ByteStream& stream, uint32_t& sum);

// Receives the pieces of a file in order; false refuses the piece and ends
// the reading.
using FilePieceReceiver = std::function<bool(const uint8_t* piece, std::size_t length)>;

// Hands `size` bytes of the regular file, open at its start, to `receive`
// piece by piece through one small buffer, so that a file of any size costs
// no more memory than that buffer, and then checks as AppendStableFile does
// that the file ended there and was not written to meanwhile. The receiver
// has then been given a part of some version of the file on any result but
// Whole, and must drop what it got.
StableRead PassStableFile(platform::InputFile& file, uint64_t size, const FilePieceReceiver& receive);
