#!/usr/bin/env python3
"""Draws the 18 national letters to go with the adapter's built-in font.

    tools/fonts/make_national_glyphs.py [vgabios.bin]
    (writes content/fonts/national.txt)

Every screen but the intro uses the built-in 8x16 font of the VGA BIOS, so
the Polish letters must look as if they had always been part of it: same
two-pixel strokes, the capitals from row 2, the x-height from row 5, the
baseline at row 11. Each letter is its base letter taken from the BIOS font
(found in the ROM image by its hash) with a mark drawn on top, in the way the
font draws its own accented letters (e, n with acute or tilde):

  * lower case: the kreska (acute) in rows 1-3, the dot in rows 2-3, a blank
    row above the x-height;
  * capitals: the letter is one row shorter (rows 3-11, one repeated row
    left out, as the font does for its own capitals with marks), a blank
    row 2 and the kreska or dot in rows 0-1;
  * the ogonek hangs from the bottom right into the descender rows 12-14;
  * l and L get a slanted stroke across the stem.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fontlib  # noqa: E402

OUTPUT = os.path.join(HERE, "..", "..", "content", "fonts", "national.txt")


def rows(*pattern):
    return [sum(0x80 >> x for x in range(8) if r[x] == "#") for r in pattern]


# Marks, as (first row, rows). They are ORed onto the letter.
ACUTE_SMALL = (1, rows("....##..", "...##...", "..##...."))
DOT_SMALL = (2, rows("...##...", "...##..."))
ACUTE_CAPITAL = (0, rows("....##..", "...##..."))
DOT_CAPITAL = (0, rows("...##...", "...##..."))
OGONEK = (12, rows("....##..", "...##...", "....###."))
# Under the right leg of a and A, one column further right.
OGONEK_RIGHT = (12, rows(".....##.", "....##..", ".....###"))
STROKE_SMALL = (6, rows("...####.", ".####..."))
STROKE_CAPITAL = (6, rows(".####...", "####...."))

# Which row of the capital (2-11) is left out to make room above it: one
# that repeats its neighbour, so the letter keeps its shape.
DROP_ROW = {"O": 6, "C": 6, "N": 10, "S": 4, "Z": 3}

LETTERS = {
    "Ą": ("A", [OGONEK_RIGHT]),
    "ą": ("a", [OGONEK_RIGHT]),
    "ć": ("c", [ACUTE_SMALL]),
    "Ć": ("C", [ACUTE_CAPITAL]),
    "Ę": ("E", [OGONEK]),
    "ę": ("e", [OGONEK]),
    "Ł": ("L", [STROKE_CAPITAL]),
    "ł": ("l", [STROKE_SMALL]),
    "ń": ("n", [ACUTE_SMALL]),
    "Ń": ("N", [ACUTE_CAPITAL]),
    "ó": ("o", [ACUTE_SMALL]),
    "Ó": ("O", [ACUTE_CAPITAL]),
    "Ś": ("S", [ACUTE_CAPITAL]),
    "ś": ("s", [ACUTE_SMALL]),
    "Ż": ("Z", [DOT_CAPITAL]),
    "ż": ("z", [DOT_SMALL]),
    "Ź": ("Z", [ACUTE_CAPITAL]),
    "ź": ("z", [ACUTE_SMALL]),
}


def shorten_capital(glyph, drop):
    """Moves rows 2..drop-1 one row down over the dropped row."""
    out = glyph[:]
    for y in range(drop, 2, -1):
        out[y] = glyph[y - 1]
    out[2] = 0
    return out


def make_letter(rom, letter):
    base, marks = LETTERS[letter]
    glyph = rom[ord(base)][:]
    if base in DROP_ROW and any(first < 2 for first, _ in marks):
        glyph = shorten_capital(glyph, DROP_ROW[base])
    for first, mark in marks:
        for i, value in enumerate(mark):
            glyph[first + i] |= value
    return glyph


def main():
    rom = fontlib.load_rom_font(*sys.argv[1:2])
    table = fontlib.code_page()
    entries = []
    for code in fontlib.NATIONAL_CODES:
        letter = table[code]
        entries.append((code, make_letter(rom, letter), letter))
    header = [
        "national.txt: the 18 Polish letters loaded over the adapter's built-in",
        "font on every screen but the intro, in the order the program loads",
        "them (codes 8F 86 8D 95 90 91 9C 92 A4 A5 A2 A3 98 9E A1 A7 A0 A6).",
        "Rows: '#' set, '.' clear; baseline at row 11.",
        "",
        "Drawn by tools/fonts/make_national_glyphs.py: the base letters of the",
        "built-in font with a kreska, dot, ogonek or stroke added.",
    ]
    fontlib.write_glyph_text(os.path.normpath(OUTPUT), header, entries)


if __name__ == "__main__":
    main()
