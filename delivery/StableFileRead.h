#pragma once
// Reading a whole file for the printer while an installer may still be
// writing it: exactly the size the file had when it was opened is read, and
// the file must end there and must not have been written to meanwhile.
// Otherwise what was read is a part of some version of the file, which must
// never reach the printer.
#include <cstdint>

#include "delivery/ByteStream.h"
#include "platform/system/InputFile.h"

enum class StableRead {
  Whole,       // the stream holds the whole file
  ReadFailed,  // the system refused a read
  Shrank,      // the file ended before its size
  Grew,        // there is more after its size
  Changed,     // it was written to while it was read
};

// Appends `size` bytes of the regular file, open at its start, to the
// stream, adding them into `sum` (modulo 2^32) piece by piece. On any result
// but Whole the stream is as it was. Throws std::bad_alloc when the stream
// cannot grow.
StableRead AppendStableFile(platform::InputFile& file, uint64_t size, ByteStream& stream, uint32_t& sum);
