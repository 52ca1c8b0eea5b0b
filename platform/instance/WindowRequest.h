#pragma once
// The request by which a second copy of the program asks the copy that holds
// a name to bring its window to the front, and the answer: one line each on
// a local stream socket.
//   request  "raise <window title>\n"
//   answer   "found\n" (a window with that title was raised) or "none\n"
#include <string>
#include <string_view>

namespace platform {

enum class WindowAnswer {
  Found,     // the other copy raised its window with that title
  None,      // the other copy answered: no such window (a console shows none)
  NoAnswer,  // nobody answered: no other copy listens, or it is not the user's
};

inline constexpr std::string_view kRaiseRequest = "raise ";
inline constexpr std::string_view kFoundAnswer = "found\n";
inline constexpr std::string_view kNoneAnswer = "none\n";
// The longest request line taken, the line break included.
inline constexpr std::size_t kLongestRequest = 4096;

}  // namespace platform
