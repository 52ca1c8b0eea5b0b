#pragma once
// The status line of a printer's HTTP answer, and whether it accepts a
// request.
#include <string>
#include <string_view>

// The first line of a raw answer (status line, headers, blank line, body),
// without its line end; the whole text when it has no line end.
std::string StatusLineOf(std::string_view rawAnswer);

// True for a status line "HTTP/x.y NNN ..." whose code is 2xx: the printer
// took the request. Anything else, a line of another form included, is a
// refusal.
bool IsSuccessStatus(std::string_view statusLine);
