#pragma once
// The neighbour states of the entries on systems without the Linux kernel's
// header: the same bits, so that every system's table speaks of its entries
// alike (one NUD_* value an entry).
#include <cstdint>

inline constexpr std::uint16_t NUD_NONE = 0x00;
inline constexpr std::uint16_t NUD_INCOMPLETE = 0x01;
inline constexpr std::uint16_t NUD_REACHABLE = 0x02;
inline constexpr std::uint16_t NUD_STALE = 0x04;
inline constexpr std::uint16_t NUD_DELAY = 0x08;
inline constexpr std::uint16_t NUD_PROBE = 0x10;
inline constexpr std::uint16_t NUD_FAILED = 0x20;
inline constexpr std::uint16_t NUD_NOARP = 0x40;
inline constexpr std::uint16_t NUD_PERMANENT = 0x80;
