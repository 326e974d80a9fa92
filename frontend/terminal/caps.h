// caps.h - whether the terminal named by TERM can show the PC.
//
// The terminal front end asks before it touches the terminal: a terminal
// that cannot move its cursor to a cell (TERM unset, "dumb", or a terminfo
// entry without cursor addressing) would only get escape codes as garbage.
#pragma once

#include <string>

// Empty when the terminal can address its cursor, or when the terminfo
// database does not know it (it is given the benefit of the doubt);
// otherwise what is wrong, as part of a sentence ("TERM is not set").
std::string TerminalCannotAddressCursor();
