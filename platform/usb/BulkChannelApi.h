#pragma once
// The five entry points of the USB bulk-channel library
// (libraries/corvanepccompio/corvanepccompio.h), as the program calls them.
// The library is loaded at run time by the name libcorvanepccompio.so
// (corvanepccompio.dll on Windows). Booleans: only the low byte of the
// result counts.
#include <cstdint>

// 64-bit Windows has one calling convention, the Windows API's; a 32-bit
// build would need __stdcall here and in the library's exports.
#if defined(_WIN32) && !defined(_WIN64)
#error "the USB channel library's entry points are declared for 64-bit Windows only"
#endif

extern "C" {
using OpenBulkFunction = int (*)(const char* port);
using WriteBulkFunction = int (*)(const unsigned char* data, uint32_t* count);
using BytesAvailableFunction = uint32_t (*)();
using ReadBulkFunction = int (*)(unsigned char* buffer, uint32_t* count);
using CloseBulkFunction = int (*)();
}

namespace platform {
#ifdef _WIN32
inline constexpr const char* kBulkChannelLibraryName = "corvanepccompio.dll";
#else
inline constexpr const char* kBulkChannelLibraryName = "libcorvanepccompio.so";
#endif
}
