// display.h - the adapter's state as a monitor would show it.
//
// Front ends (terminal, window, headless screenshots, the browser) call only
// these to present the screen; they never read the adapter's registers
// themselves, nor write to it.
#pragma once

#include <array>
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
    bool visible;   // shape not disabled and inside the cell
    int column, row;   // from 0
    int firstLine, lastLine;   // scan lines of the 16-line cell
};

// The frame model: 449 lines of 31.777 us, a frame of 14.268 ms (70.086 Hz).
// Lines 0-399 are displayed; the vertical retrace is lines 412 and 413.
inline constexpr int64_t kLineNs = 31'777;
inline constexpr int64_t kLinesPerFrame = 449;
inline constexpr int64_t kFrameNs = kLineNs * kLinesPerFrame;
inline constexpr int64_t kRetraceStartNs = kLineNs * 412;
inline constexpr int64_t kRetraceEndNs = kLineNs * 414;

// Attribute bit 7 and the cursor blink with a period of 32 frames: shown in
// the first 16 of every 32, counted in 70 Hz frames since power-on.
inline constexpr int64_t kBlinkHalfFrames = 16;
inline bool BlinkOn(int64_t frame) { return (frame / kBlinkHalfFrames) % 2 == 0; }

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;

bool ShowsGraphics();   // mode 13h (graphics controller misc bit 0)
TextCell CellAt(int column, int row);   // from 0, through the CRTC start address
const uint8_t* GlyphRows(uint8_t code);   // 16 rows of plane 2, slot code * 32
uint8_t TextColourToDac(uint8_t colour);   // attribute controller palette, 0-15
bool BlinkEnabled();   // attribute mode control bit 3
bool LineGraphicsEnabled();   // attribute mode control bit 2: codes C0h-DFh fill the ninth dot
uint8_t PixelAt(int x, int y);   // mode 13h
CursorView Cursor();

Rgb DacColour(uint8_t entry);   // 6-bit DAC values scaled to 8 bits
const std::array<uint8_t, 768>& DacRegisters();   // the DAC as programmed: red, green, blue, 6 bits each
inline uint8_t Scale6To8(uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }
inline uint32_t PackRgb(Rgb c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }   // 0x00RRGGBB
std::array<uint32_t, 256> DacPalette();   // every DAC entry as 0x00RRGGBB, for mode 13h

// Goes up with every write that can change what is shown: a front end whose
// last frame was taken at the same count has nothing new to show.
uint64_t AdapterChanges();

// Marks in `written` (row by row) the text cells on screen whose character or
// attribute was written after the change count was `since`, through the
// CRTC start address as it is now; gives whether any was. Front ends that
// keep the looks of the cells ask it each frame and look at those alone.
bool TextCellsWrittenSince(uint64_t since, std::array<bool, kTextColumns * kTextRows>& written);
int TextStartAddress();   // the CRTC start address: a change moves every cell

// What every text cell of one frame shares: the 16 text colours through the
// attribute palette and the DAC, the blink and line-graphics modes, the
// blink phase and the cursor.
struct TextLook {
    std::array<uint32_t, 16> colours{};   // 0x00RRGGBB
    bool blinkEnabled = false;
    bool blinkOn = false;
    bool lineGraphics = false;
    CursorView cursor{};
};
TextLook TextLookAt(int64_t frame);   // frame: 70 Hz frames since power-on

// Everything that decides the pixels of one text cell, after the attribute
// palette, the DAC, blinking and the cursor have had their say. Two cells
// with equal looks (and an unchanged glyph) have equal pixels.
struct CellLook {
    uint32_t fg = 0, bg = 0;   // 0x00RRGGBB
    uint8_t character = 0;
    bool hidden = false;   // blinked off: background only
    bool ninthRepeats = false;   // line graphics code C0h-DFh
    int8_t cursorFirst = 0, cursorLast = -1;   // scan lines drawn as cursor; none when first > last
    bool blinks = false;   // the cell blinks (shown or not in this frame); no part of its pixels
    bool operator==(const CellLook& other) const
    {
        return fg == other.fg && bg == other.bg && character == other.character && hidden == other.hidden
            && ninthRepeats == other.ninthRepeats && cursorFirst == other.cursorFirst && cursorLast == other.cursorLast;
    }
};
CellLook LookOfCell(const TextLook& look, int column, int row);   // from 0
