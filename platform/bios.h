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

// BIOS data area fields (offsets in segment 0040h).
inline constexpr uint16_t kBdaVideoMode = 0x49;
inline constexpr uint16_t kBdaColumns = 0x4A;      // word
inline constexpr uint16_t kBdaCursorPos = 0x50;    // page 0: column, row
inline constexpr uint16_t kBdaCursorEnd = 0x60;
inline constexpr uint16_t kBdaCursorStart = 0x61;
inline constexpr uint16_t kBdaActivePage = 0x62;
inline constexpr uint16_t kBdaRows = 0x84;         // rows - 1
inline constexpr uint16_t kBdaCharHeight = 0x85;   // word

// The adapter's built-in 8x16 font, 256 glyphs in code page 437 order.
extern const uint8_t kBuiltinFont8x16[4096];

// The 64-colour set the BIOS loads into DAC entries 0-63 for a text mode,
// and the 256 entries it loads for mode 13h (768 bytes each, 6-bit values).
const uint8_t* DefaultTextDac();
const uint8_t* DefaultMode13Dac();
