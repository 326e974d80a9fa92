// display.cpp - reading the adapter as the monitor sees it.
#include "platform/display.h"

#include <algorithm>

#include "platform/adapter.h"

namespace {

int StartAddress() { return vga.crtc[0x0C] << 8 | vga.crtc[0x0D]; }

}   // namespace

bool ShowsGraphics() { return (vga.gc[6] & 0x01) != 0; }

TextCell CellAt(int column, int row)
{
    // Text memory is odd/even: the character of cell i in plane 0 and its
    // attribute in plane 1, both at byte 2i.
    const int at = ((StartAddress() + row * kTextColumns + column) * 2) & 0xFFFF;
    return {vga.planes[0][at], vga.planes[1][at]};
}

const uint8_t* GlyphRows(uint8_t code) { return &vga.planes[2][code * 32]; }

uint8_t TextColourToDac(uint8_t colour)
{
    // Bits 4-5 of the DAC index come from the palette register unless the
    // colour select register supplies them (mode control bit 7); bits 6-7
    // always come from colour select.
    const uint8_t palette = vga.attr[colour & 0x0F];
    const uint8_t select = vga.attr[0x14];
    uint8_t index = (vga.attr[0x10] & 0x80) ? static_cast<uint8_t>((palette & 0x0F) | (select & 0x03) << 4)
                                            : static_cast<uint8_t>(palette & 0x3F);
    return static_cast<uint8_t>(index | (select & 0x0C) << 4);
}

bool BlinkEnabled() { return (vga.attr[0x10] & 0x08) != 0; }
bool LineGraphicsEnabled() { return (vga.attr[0x10] & 0x04) != 0; }
uint64_t AdapterChanges() { return vga.changes; }
int TextStartAddress() { return StartAddress(); }

bool TextCellsWrittenSince(uint64_t since, std::array<bool, kTextColumns * kTextRows>& written)
{
    const int start = StartAddress();
    bool any = false;
    constexpr int kCells = kTextColumns * kTextRows;
    for (int i = 0; i < kCells;) {
        // The screen's words in one block (no block reaches over the wrap).
        const int word = (start + i) & 0x7FFF;
        const int run = std::min(kCells - i, kCellWriteBlock - word % kCellWriteBlock);
        if (vga.blockWrites[static_cast<size_t>(word / kCellWriteBlock)] <= since) {
            std::fill_n(written.begin() + i, run, false);
        } else {
            for (int k = 0; k < run; ++k) {
                const bool w = vga.cellWrites[static_cast<size_t>(word + k)] > since;
                written[static_cast<size_t>(i + k)] = w;
                any = any || w;
            }
        }
        i += run;
    }
    return any;
}
const std::array<uint8_t, 768>& DacRegisters() { return vga.dac; }

uint8_t PixelAt(int x, int y)
{
    const int n = y * kGraphicsWidth + x;
    return vga.planes[n & 3][n & ~3];
}

CursorView Cursor()
{
    const int start = vga.crtc[0x0A] & 0x1F;
    const int end = vga.crtc[0x0B] & 0x1F;
    const int location = (vga.crtc[0x0E] << 8 | vga.crtc[0x0F]) - StartAddress();
    CursorView view{};
    view.column = location % kTextColumns;
    view.row = location / kTextColumns;
    view.firstLine = start;
    view.lastLine = end > 15 ? 15 : end;
    view.visible
        = !ShowsGraphics() && (vga.crtc[0x0A] & 0x20) == 0 && start <= end && start < 16 && location >= 0 && view.row < kTextRows;
    return view;
}

Rgb DacColour(uint8_t entry)
{
    const uint8_t* c = &vga.dac[entry * 3];
    return {Scale6To8(c[0]), Scale6To8(c[1]), Scale6To8(c[2])};
}

std::array<uint32_t, 256> DacPalette()
{
    std::array<uint32_t, 256> colours{};
    for (int i = 0; i < 256; ++i) colours[i] = PackRgb(DacColour(static_cast<uint8_t>(i)));
    return colours;
}

TextLook TextLookAt(int64_t frame)
{
    TextLook look;
    for (int i = 0; i < 16; ++i) look.colours[i] = PackRgb(DacColour(TextColourToDac(static_cast<uint8_t>(i))));
    look.blinkEnabled = BlinkEnabled();
    look.blinkOn = BlinkOn(frame);
    look.lineGraphics = LineGraphicsEnabled();
    look.cursor = Cursor();
    return look;
}

// With blink enabled attribute bit 7 is no background intensity but makes
// the foreground vanish into the background in the off half of the period;
// the cursor blinks on the same beat and takes the cell's foreground colour.
CellLook LookOfCell(const TextLook& screen, int column, int row)
{
    const TextCell cell = CellAt(column, row);
    CellLook look;
    look.character = cell.character;
    look.fg = screen.colours[cell.attribute & 0x0F];
    look.bg = screen.colours[screen.blinkEnabled ? (cell.attribute >> 4) & 0x07 : cell.attribute >> 4];
    look.blinks = screen.blinkEnabled && (cell.attribute & 0x80) != 0;
    look.hidden = look.blinks && !screen.blinkOn;
    look.ninthRepeats = screen.lineGraphics && cell.character >= 0xC0 && cell.character <= 0xDF;
    const CursorView& cursor = screen.cursor;
    if (cursor.visible && screen.blinkOn && cursor.column == column && cursor.row == row) {
        look.cursorFirst = static_cast<int8_t>(cursor.firstLine);
        look.cursorLast = static_cast<int8_t>(cursor.lastLine);
    }
    return look;
}
