// caps.cpp - the terminfo question, on its own: <term.h> defines
// macros named like ordinary words (columns, lines) that no other file
// should see.
#include "frontend/terminal/caps.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

std::string TerminalCannotAddressCursor()
{
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0') return "TERM is not set";
    const std::string term = name;
    if (term == "dumb") return "TERM=dumb cannot move the cursor";
    int status = 0;
    if (setupterm(name, STDOUT_FILENO, &status) != OK) return {};
    const char* move = tigetstr("cup");
    const bool addressable = move != nullptr && move != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return addressable ? std::string() : "TERM=" + term + " cannot move the cursor";
}
