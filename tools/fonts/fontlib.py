"""Shared helpers of the font scripts in this folder.

The program's single-byte encoding, a reader for BDF fonts (as pcf2bdf
writes them), the adapter's built-in 8x16 font out of the VGA BIOS image,
and the glyph text format that the content compiler reads:

    glyph 41   # A
    ..###...
    (16 rows of 8 characters, '#' a set pixel, '.' a clear one)

A glyph here is a list of 16 ints, top row first, bit 7 the leftmost pixel.
"""

import gzip
import hashlib
import os
import subprocess
import tempfile

# Code page 437 shows codes 01-1F and 7F as these graphic characters.
_LOW_GRAPHICS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"

# The 17 codes where the Mazovia page puts a Polish letter over code page
# 437 (ó at A2 is the same in both).
MAZOVIA = {
    0x86: "ą", 0x8D: "ć", 0x8F: "Ą", 0x90: "Ę", 0x91: "ę", 0x92: "ł",
    0x95: "Ć", 0x98: "Ś", 0x9C: "Ł", 0x9E: "ś", 0xA0: "Ź", 0xA1: "Ż",
    0xA3: "Ó", 0xA4: "ń", 0xA5: "Ń", 0xA6: "ź", 0xA7: "ż",
}

# The national glyph set, in the order the program loads it.
NATIONAL_CODES = [0x8F, 0x86, 0x8D, 0x95, 0x90, 0x91, 0x9C, 0x92, 0xA4,
                  0xA5, 0xA2, 0xA3, 0x98, 0x9E, 0xA1, 0xA7, 0xA0, 0xA6]


def code_page():
    """The character each code 00-FF stands for; 00 and FF are blanks."""
    table = []
    for code in range(256):
        if code == 0:
            table.append(" ")
        elif code < 0x20:
            table.append(_LOW_GRAPHICS[code - 1])
        elif code == 0x7F:
            table.append("⌂")
        else:
            table.append(bytes([code]).decode("cp437"))
    for code, letter in MAZOVIA.items():
        table[code] = letter
    return table


def load_bdf(path):
    """Unicode code point -> (bbx, rows) of a BDF font; bbx is [w, h, x, y]."""
    glyphs = {}
    encoding = None
    bbx = None
    with open(path, encoding="latin-1") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("ENCODING "):
            encoding = int(line.split()[1])
        elif line.startswith("BBX "):
            bbx = [int(v) for v in line.split()[1:]]
        elif line == "BITMAP":
            rows = []
            i += 1
            while lines[i] != "ENDCHAR":
                rows.append(int(lines[i], 16))
                i += 1
            glyphs[encoding] = (bbx, rows)
        i += 1
    return glyphs


def load_pcf(path):
    """Converts a (gzipped) PCF font with pcf2bdf and loads the BDF."""
    with tempfile.TemporaryDirectory() as tmp:
        pcf = os.path.join(tmp, "font.pcf")
        bdf = os.path.join(tmp, "font.bdf")
        opener = gzip.open if path.endswith(".gz") else open
        with opener(path, "rb") as src, open(pcf, "wb") as dst:
            dst.write(src.read())
        subprocess.run(["pcf2bdf", "-o", bdf, pcf], check=True)
        return load_bdf(bdf)


def place_in_cell(bbx, rows, ascent=12):
    """Puts a BDF bitmap into an 8x16 cell whose baseline is `ascent` rows
    below the top (the cell's rows 0..ascent-1 are above the baseline)."""
    width, height, xoff, yoff = bbx
    bytes_per_row = (width + 7) // 8
    cell = [0] * 16
    top = ascent - (yoff + height)
    for r, value in enumerate(rows):
        y = top + r
        if not 0 <= y < 16:
            if value:
                raise ValueError("glyph does not fit the 8x16 cell")
            continue
        # BDF rows are left-aligned in whole bytes, leftmost pixel first.
        row = 0
        for x in range(width):
            if value >> (8 * bytes_per_row - 1 - x) & 1:
                px = xoff + x
                if not 0 <= px < 8:
                    raise ValueError("glyph does not fit the 8x16 cell")
                row |= 0x80 >> px
        cell[y] = row
    return cell


ROM_FONT_SHA256 = "c7dd5990fa5401649cf69e9bbb4c8a51f86865939b9318281a27de7f314eda3a"


def load_rom_font(path="/usr/share/vgabios/vgabios.bin"):
    """The adapter's built-in 8x16 font: 256 glyphs in code page 437 order.

    Its offset differs between BIOS builds, so it is found by its hash."""
    with open(path, "rb") as f:
        data = f.read()
    for offset in range(len(data) - 4096 + 1):
        block = data[offset:offset + 4096]
        if hashlib.sha256(block).hexdigest() == ROM_FONT_SHA256:
            return [list(block[c * 16:c * 16 + 16]) for c in range(256)]
    raise SystemExit(f"{path}: no 8x16 font block with the expected hash")


def glyph_rows(glyph):
    return ["".join("#" if row & (0x80 >> x) else "." for x in range(8))
            for row in glyph]


def write_glyph_text(path, header_lines, entries):
    """entries: (code, glyph, note) in file order."""
    with open(path, "w", encoding="utf-8") as f:
        for line in header_lines:
            f.write(("# " + line).rstrip() + "\n")
        for code, glyph, note in entries:
            f.write(f"\nglyph {code:02X}   # {note}\n")
            for row in glyph_rows(glyph):
                f.write(row + "\n")


def read_glyph_text(path):
    """(code, glyph) pairs in file order. Rows may begin with '#', so the
    16 lines after a glyph line are always rows."""
    entries = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("glyph "):
            code = int(line.split()[1], 16)
            rows = lines[i + 1:i + 17]
            glyph = []
            for row in rows:
                if len(row) != 8 or set(row) - set("#."):
                    raise SystemExit(f"{path}: bad row {row!r} in glyph {code:02X}")
                glyph.append(sum(0x80 >> x for x in range(8) if row[x] == "#"))
            entries.append((code, glyph))
            i += 17
        else:
            i += 1
    return entries


def note_for(code, table):
    """A readable comment for a glyph line."""
    ch = table[code]
    if code in (0x00, 0xFF):
        return "blank"
    if code == 0x20:
        return "space"
    return ch
