#pragma once
// The exit statuses of downloader-setup (also in its manual page).
namespace setup {

inline constexpr int kExitOk = 0;
// The printer was refused: unknown queue, no answer, not the maker's printer,
// no hardware address, no address at all. Nothing was written.
inline constexpr int kExitRefused = 1;
// The command line is wrong (an unknown option, a bad address or hardware
// address).
inline constexpr int kExitUsage = 2;
// The registry store cannot be written (no permission, unreadable store).
inline constexpr int kExitStore = 3;
// CUPS cannot be asked, or the new queue cannot be made.
inline constexpr int kExitSpooler = 4;
// The manifest cannot be read.
inline constexpr int kExitManifest = 5;
// The choice on the terminal was cancelled.
inline constexpr int kExitCancelled = 6;

}  // namespace setup
