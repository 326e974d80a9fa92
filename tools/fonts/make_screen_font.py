#!/usr/bin/env python3
"""Derives the magazine's screen font, "Vox Screen", from Terminus Bold 8x16.

    tools/fonts/make_screen_font.py [ter-u16b_unicode.pcf.gz] > /dev/null
    (writes content/fonts/screen.txt)

Terminus (SIL Open Font License 1.1, see content/fonts/) has every character
of code page 437 and all Polish letters as full 8x16 cells with the baseline
12 rows down. This script takes the glyph of each of the 256 codes of the
program's encoding and restyles the text characters:

  * squared: the rounded outer corners of letters and digits are filled, so
    bowls and arches turn into boxes (O, 0, S, a, e become rectangular);
  * shadow: every text glyph casts a one-pixel shadow down and to the right
    onto the background around it (never into a counter or a gap that the
    shadow would close), so the face looks embossed.

Box-drawing, shade and block glyphs (B0-DF) are kept exactly, so they still
join; code 00, the space and code FF are blank. The result is written as
glyph text for the content compiler.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fontlib  # noqa: E402

DEFAULT_SOURCE = "/usr/share/fonts/X11/misc/ter-u16b_unicode.pcf.gz"
OUTPUT = os.path.join(HERE, "..", "..", "content", "fonts", "screen.txt")


def pixel(glyph, x, y):
    return 0 <= x < 8 and 0 <= y < 16 and bool(glyph[y] & (0x80 >> x))


def set_pixel(glyph, x, y):
    glyph[y] |= 0x80 >> x


def square_corners(glyph):
    """Fills each rounded outer corner: a clear pixel with ink beside it and
    below/above it (a stroke turning round it) and nothing on its outer side
    or across the corner, which is what sets it apart from an inner corner
    (the inside of an L) that must stay open."""
    out = glyph[:]
    for y in range(16):
        for x in range(8):
            if pixel(glyph, x, y):
                continue
            for dx in (1, -1):
                for dy in (1, -1):
                    if (pixel(glyph, x + dx, y) and pixel(glyph, x, y + dy)
                            and pixel(glyph, x + dx, y + dy)
                            and not pixel(glyph, x - dx, y)
                            and not pixel(glyph, x, y - dy)
                            and not pixel(glyph, x - dx, y - dy)
                            and not pixel(glyph, x + dx, y - dy)
                            and not pixel(glyph, x - dx, y + dy)):
                        set_pixel(out, x, y)
    return out


def cast_shadow(glyph):
    """Adds the pixel one down and one right of each inked pixel where that
    spot lies outside the letter's silhouette: right of the last ink of its
    row, or below the glyph's lowest row. The shadow never falls into a
    counter or into the open bottom of n, h or A, and never closes a gap of
    one pixel, so the letters stay as legible as their source."""
    lowest = max((y for y in range(16) if glyph[y]), default=15)
    out = glyph[:]
    for y in range(15):
        for x in range(7):
            if not pixel(glyph, x, y):
                continue
            sx, sy = x + 1, y + 1
            if pixel(glyph, sx, sy):
                continue
            right_open = not any(pixel(glyph, c, sy) for c in range(sx + 1, 8))
            if not (right_open or sy > lowest):
                continue
            if pixel(glyph, sx + 1, sy) or pixel(glyph, sx, sy + 1):
                continue
            set_pixel(out, sx, sy)
    return out


def is_letter_or_digit(ch):
    return ch.isalnum()


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    bdf = fontlib.load_pcf(source)
    table = fontlib.code_page()
    entries = []
    for code in range(256):
        ch = table[code]
        if code in (0x00, 0x20, 0xFF):
            glyph = [0] * 16
        else:
            bbx, rows = bdf[ord(ch)]
            glyph = fontlib.place_in_cell(bbx, rows)
            if not 0xB0 <= code <= 0xDF and code != 0xFE:
                if is_letter_or_digit(ch):
                    glyph = square_corners(glyph)
                glyph = cast_shadow(glyph)
        entries.append((code, glyph, fontlib.note_for(code, table)))

    header = [
        "screen.txt: the magazine's screen font \"Vox Screen\", 256 glyphs of",
        "8x16 in code order 00-FF of the program's encoding (code page 437",
        "with the Polish letters at their Mazovia codes). Rows: '#' set, '.' clear.",
        "",
        "Derived by tools/fonts/make_screen_font.py from Terminus Bold 8x16:",
        "squared corners and a one-pixel shadow on the text glyphs; box, shade",
        "and block glyphs kept as they are. Licensed under the SIL Open Font",
        "License 1.1 (OFL.txt); copyright notice in FONT-NOTICE.txt.",
    ]
    fontlib.write_glyph_text(os.path.normpath(OUTPUT), header, entries)


if __name__ == "__main__":
    main()
