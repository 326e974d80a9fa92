// caps.h - whether the terminal named by TERM can show the PC, and what it
// can show.
//
// The terminal front end asks before it touches the terminal: a terminal
// that cannot move its cursor to a cell (TERM unset, "dumb", or a terminfo
// entry without cursor addressing) would only get escape codes as garbage.
// Then the terminal's colours and the few tricks that make its updates
// short come from terminfo and COLORTERM.
#pragma once

#include <string>

struct TerminalAbilities {
    enum class Colours {
        None,   // no colour sequences at all (vt100)
        Eight,   // SGR 30-37 and 40-47; bright text as bold where boldBright
        Sixteen,   // and 90-97, 100-107 for the bright ones
        Palette256,   // xterm's 256: the 6x6x6 cube and the grey ramp
        TrueColour,   // 24-bit
    };
    Colours colours = Colours::Palette256;
    bool boldBright = false;   // with eight colours: bold shows the bright ones
    bool eraseInColour = false;   // bce: an erase fills with the background colour in effect
    bool tabStops = false;   // tab stops can be cleared and set (tbc, hts) and a tab moves to them (ht)
    bool blink = false;   // the terminal blinks text itself (SGR 5), as the PC does
    // Bold, underline and reverse (SGR 1, 4, 7), which stand in for the
    // colours where there are none.
    bool bold = false, underline = false, reverse = false;
    // The cursor's place and looks can be saved and brought back (sc, rc):
    // a line can be written beside the screen without the painter's knowing.
    bool saveCursor = false;
    bool operator==(const TerminalAbilities&) const = default;
};

// What the terminal `term` can do, from its terminfo entry and `colorTerm`
// (COLORTERM's value, or null): 24-bit where COLORTERM says truecolor or
// 24bit or terminfo has RGB or Tc, else as many colours as terminfo says;
// none at all where `noColour` (NO_COLOR is set), and then the looks the
// terminal has stand in for them. A terminal terminfo does not know gets
// the ANSI sixteen colours and looks that nearly every terminal has (24-bit
// where COLORTERM says so) and none of the tricks. The Linux console has a
// blink in its terminfo but shows it as a bright background, so it is left
// to the program to blink there.
TerminalAbilities TerminalAbilitiesOf(const char* term, const char* colorTerm, bool noColour = false);
// The same for TERM, COLORTERM and NO_COLOR (set and not empty: no colours).
TerminalAbilities TerminalAbilitiesFromEnvironment();

// Empty when the terminal can address its cursor, or when the terminfo
// database does not know it (it is given the benefit of the doubt);
// otherwise what is wrong, as part of a sentence ("TERM is not set").
std::string TerminalCannotAddressCursor();
