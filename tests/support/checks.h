// checks.h - what a snapshot shows beyond its picture: the fonts in the
// character generator, the cursor, the menu entry under the bar.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/issue.h"
#include "frontend/headless/headless.h"
#include "platform/bios.h"

// The 18 national letters are in the character generator.
inline bool NationalLettersLoaded(const Snapshot& s)
{
    for (size_t i = 0; i < kNationalCodes.size(); ++i) {
        if (!std::equal(NationalGlyphs[i].begin(), NationalGlyphs[i].end(), s.font.begin() + kNationalCodes[i] * 16)) {
            return false;
        }
    }
    return true;
}

// The national letters are loaded and the cursor is off (start line bit 5).
inline bool GlyphsLoadedAndCursorHidden(const Snapshot& s) { return NationalLettersLoaded(s) && (s.cursorStart & 0x20) != 0; }

// The built-in font with the 18 national letters over it, and nothing else.
inline bool FontIsBuiltinWithNationalLetters(const Snapshot& s)
{
    std::vector<uint8_t> expected(kBuiltinFont8x16, kBuiltinFont8x16 + 4096);
    for (size_t n = 0; n < kNationalCodes.size(); ++n) {
        std::copy(NationalGlyphs[n].begin(), NationalGlyphs[n].end(), expected.begin() + kNationalCodes[n] * 16);
    }
    return s.font == expected;
}

// The intro's screen font in codes 0-254; 255 keeps the built-in glyph.
inline bool FontIsScreenFont(const Snapshot& s)
{
    for (int code = 0; code < 255; ++code) {
        if (!std::equal(ScreenFont[code].begin(), ScreenFont[code].end(), s.font.begin() + code * 16)) return false;
    }
    return std::equal(kBuiltinFont8x16 + 255 * 16, kBuiltinFont8x16 + 256 * 16, s.font.begin() + 255 * 16);
}

// The DAC as the BIOS sets it for text mode.
inline std::vector<uint8_t> DefaultDac() { return {DefaultTextDac(), DefaultTextDac() + 768}; }

// The highlighted menu entry as the screen shows it: the one row of 8-22
// whose 55 bar columns are all white on magenta; 0 when there is none or
// the bar is not whole.
inline int HighlightedEntry(const Snapshot& s)
{
    int found = 0;
    for (int row = 8; row <= 22; ++row) {
        int magenta = 0;
        for (int column = 3; column <= 57; ++column) magenta += s.Attr(column, row) == 0x5F;
        if (magenta == 55 && found == 0) {
            found = row - 7;
        } else if (magenta != 0) {
            return 0;
        }
    }
    return found;
}
