#!/usr/bin/env python3
"""Renders glyph text files to a PNG sample sheet, to look at a face.

    tools/fonts/preview.py OUT.png content/fonts/screen.txt [national.txt]

Each file becomes a 16x16 table of its glyphs (national.txt: its 18 letters
over the built-in font's table), followed by sample lines of Polish text.
Cells are drawn 9 dots wide as the adapter shows them: the ninth column is
blank, except for codes C0-DF, which repeat their eighth (so lines join).
"""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fontlib  # noqa: E402

SCALE = 2
SAMPLES = [
    "Zażółć gęślą jaźń. ZAŻÓŁĆ GĘŚLĄ JAŹŃ. Ćma, Łódź, Śląsk, Źdźbło, Ńu.",
    "ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ  0123456789 The quick brown fox jumps.",
    "┌────┬────┐ ╔════╦════╗ ░░▒▒▓▓██ ▄▄▀▀▌▐ ■ ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂",
    "│ab  │ cd │ ║ ef ║ gh ║ ÇüéâäàçêëèïîÄôöûùÖÜ¢¥ƒ¿⌐¬½¼¡«» αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤√ⁿ²°",
    "└────┴────┘ ╚════╩════╝ Podaj Hasło do zina: ****  DÓŁ/ESCAPE/GÓRA",
]


def png(path, width, height, pixels):
    """pixels: rows of (r, g, b) tuples."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def cell_pixels(glyph, code):
    """9x16 booleans of one cell as the adapter shows it."""
    out = []
    for row in glyph:
        bits = [bool(row & (0x80 >> x)) for x in range(8)]
        bits.append(bits[7] if 0xC0 <= code <= 0xDF else False)
        out.append(bits)
    return out


def main():
    if len(sys.argv) < 3:
        raise SystemExit("usage: preview.py OUT.png GLYPHFILE...")
    table = fontlib.code_page()
    reverse = {ch: code for code, ch in enumerate(table)}
    rom = fontlib.load_rom_font()
    fonts = []
    for path in sys.argv[2:]:
        entries = fontlib.read_glyph_text(path)
        font = [g[:] for g in rom] if len(entries) < 256 else [None] * 256
        for code, glyph in entries:
            font[code] = glyph
        fonts.append((os.path.basename(path), font, {c for c, _ in entries}))

    cols = 80
    rows_per_font = 16 + 1 + len(SAMPLES) + 1
    width = cols * 9
    height = rows_per_font * 16 * len(fonts)
    canvas = [[(0, 0, 0)] * width for _ in range(height)]

    def put(col, row, code, font, colour):
        for y, bits in enumerate(cell_pixels(font[code], code)):
            for x, on in enumerate(bits):
                if on:
                    canvas[row * 16 + y][col * 9 + x] = colour

    for n, (_, font, own) in enumerate(fonts):
        base = n * rows_per_font
        for code in range(256):
            colour = (255, 255, 85) if len(own) < 256 and code in own else (170, 170, 170)
            put(2 * (code % 16) + 1, base + code // 16, code, font, colour)
        # The same table again in joined form (no gaps), to check that
        # box and block glyphs meet.
        for code in range(256):
            put(40 + code % 16, base + code // 16, code, font, (85, 255, 255))
        for i, text in enumerate(SAMPLES):
            for c, ch in enumerate(text[:cols]):
                put(c, base + 17 + i, reverse.get(ch, 0x3F), font, (255, 255, 255))

    big = []
    for row in canvas:
        wide = [px for px in row for _ in range(SCALE)]
        big.extend([wide] * SCALE)
    png(sys.argv[1], width * SCALE, height * SCALE, big)


if __name__ == "__main__":
    main()
