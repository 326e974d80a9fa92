// bios.h - the video BIOS (INT 10h) of the emulated PC.
//
// Every service programs the adapter through its ports and memory windows,
// as a ROM BIOS does; nothing reaches into adapter.h's structures directly.
// Services:
//   AH=00h set mode AL: 3 (80x25 colour text) and 13h (320x200, 256 colours).
//          Text: every cell 0720h, the default DAC and attribute palette, the
//          built-in 8x16 font in plane 2, cursor (6,7) at 0,0. 13h: the
//          graphics window cleared and the mode 13h default DAC. Other modes
//          are ignored.
//   AH=01h set cursor shape: CH start line, CL end line; bit 5 of CH hides it.
//   AH=02h set cursor position: BH page, DH row, DL column (from 0).
//   AH=03h read cursor: BH page; gives DH, DL position and CH, CL shape.
//   AH=0Fh get mode: AL mode, AH columns, BH page.
#pragma once

#include <cstdint>

struct Regs {
    uint8_t ah = 0, al = 0, bh = 0, bl = 0, ch = 0, cl = 0, dh = 0, dl = 0;
};

void Int10(Regs& r);

// The BIOS data area, and its fields (offsets in that segment).
inline constexpr uint16_t kBdaSegment = 0x0040;
inline constexpr uint16_t kBdaVideoMode = 0x49;
inline constexpr uint16_t kBdaColumns = 0x4A;   // word
inline constexpr uint16_t kBdaCursorPos = 0x50;   // page 0: column, row
inline constexpr uint16_t kBdaCursorEnd = 0x60;
inline constexpr uint16_t kBdaCursorStart = 0x61;
inline constexpr uint16_t kBdaActivePage = 0x62;
inline constexpr uint16_t kBdaRows = 0x84;   // rows - 1
inline constexpr uint16_t kBdaCharHeight = 0x85;   // word

// Font access, for the BIOS's own font and for programs that load glyphs:
// BeginFontAccess maps plane 2 at A000h byte for byte, so a glyph row is
// written with a plain memory write (slot c at c * kGlyphSlotBytes).
// EndFontAccess maps text memory back: planes 0 and 1 with odd/even
// addressing, sequencer memory mode `memoryMode` (the BIOS writes 02h, the
// magazine 03h), at B000h for the monochrome mode, else at B800h.
inline constexpr uint16_t kGlyphSlotBytes = 32;
void BeginFontAccess();
void EndFontAccess(uint8_t memoryMode, bool monochrome);

// One 16-bit output to an index port: the register index low, the value high.
void WriteIndexed(uint16_t port, uint8_t index, uint8_t value);

// The adapter's built-in 8x16 font, 256 glyphs in code page 437 order.
extern const uint8_t kBuiltinFont8x16[4096];

// The 64-colour set the BIOS loads into DAC entries 0-63 for a text mode
// (768 bytes, 6-bit values).
const uint8_t* DefaultTextDac();
