// display.h - the adapter's state as a monitor would show it.
//
// Front ends (terminal, window, headless screenshots) call only these to
// present the screen; they never write to the adapter.
#pragma once

#include <cstdint>

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

struct TextCell {
    uint8_t character;
    uint8_t attribute;
};

struct CursorView {
    bool visible;       // shape not disabled and inside the cell
    int column, row;    // from 0
    int firstLine, lastLine;   // scan lines of the 16-line cell
};

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;

bool ShowsGraphics();                 // mode 13h (graphics controller misc bit 0)
TextCell CellAt(int column, int row); // from 0, through the CRTC start address
const uint8_t* GlyphRows(uint8_t code);  // 16 rows of plane 2, slot code * 32
uint8_t TextColourToDac(uint8_t colour); // attribute controller palette, 0-15
bool BlinkEnabled();                  // attribute mode control bit 3
uint8_t PixelAt(int x, int y);        // mode 13h
CursorView Cursor();

Rgb DacColour(uint8_t entry);         // 6-bit DAC values scaled to 8 bits
inline uint8_t Scale6To8(uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }
