// display.cpp - reading the adapter as the monitor sees it.
#include "platform/display.h"

#include "platform/adapter.h"

namespace {

int StartAddress() { return vga.crtc[0x0C] << 8 | vga.crtc[0x0D]; }

}  // namespace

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
    view.visible = !ShowsGraphics() && (vga.crtc[0x0A] & 0x20) == 0 && start <= end && start < 16 &&
                   location >= 0 && view.row < kTextRows;
    return view;
}

Rgb DacColour(uint8_t entry)
{
    const uint8_t* c = &vga.dac[entry * 3];
    return {Scale6To8(c[0]), Scale6To8(c[1]), Scale6To8(c[2])};
}
