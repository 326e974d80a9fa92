// key_list.h - the keys a reader uses, in one place.
//
// --help prints the table below as its "Keys:" part; the manual's KEYS
// section and the README's table of keys tell of the same keys at the same
// places (a test compares all three).
#pragma once

#include <array>

struct KeyListLine {
    const char* place;   // where the keys act, as --help names it
    std::array<const char*, 4> keys;   // the keys named there (nullptr after the last)
    const char* help;   // --help's words for them, wrapped with "\n"
};

inline constexpr KeyListLine kKeyListLines[] = {
    {"intro", {"Backspace", "Enter"}, "type any password (it shows as stars, Backspace deletes),\nthen Enter"},
    {"menu", {"Up", "Down", "Enter", "Esc"}, "Up/Down choose an article, Enter opens it, Esc leaves"},
    {"page", {"Down", "Up", "Esc"}, "Down/Up turn the pages, Esc goes back to the menu"},
    {"picture",
     {"w", "z"},
     "on the page that offers it: w shows the picture (any key\nreturns), z writes it to td.bmp in the current folder"},
    {"everywhere", {"Ctrl+Break", "Ctrl+C"}, "Ctrl+Break (Ctrl+C in a terminal) stops the program"},
    {"window",
     {"Alt+Enter", "F11", "F12"},
     "Alt+Enter or F11 fullscreen, F12 a screenshot into\n~/Pictures/vox1 (your pictures folder)"},
};
