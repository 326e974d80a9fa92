// bios.cpp - the video BIOS: mode sets, cursor services, default tables.
//
// Like a ROM BIOS, every service programs the adapter through its ports and
// its memory windows only.
#include "platform/bios.h"

#include <array>
#include <cstdio>

#include "platform/adapter.h"
#include "platform/memory.h"
#include "platform/trace.h"

const uint8_t kBuiltinFont8x16[4096] = {
#include "platform/builtin_font8x16.inc"
};

namespace {

// DAC entries 0-63 of a text mode: entry i with bits 5..0 = r g b R G B is
// (0x2A*R + 0x15*r, 0x2A*G + 0x15*g, 0x2A*B + 0x15*b).
std::array<uint8_t, 768> MakeTextDac()
{
    std::array<uint8_t, 768> dac{};
    for (int i = 0; i < 64; ++i) {
        const auto level
            = [i](int high, int low) { return static_cast<uint8_t>(((i >> high) & 1) * 0x2A + ((i >> low) & 1) * 0x15); };
        dac[i * 3 + 0] = level(2, 5);
        dac[i * 3 + 1] = level(1, 4);
        dac[i * 3 + 2] = level(0, 3);
    }
    return dac;
}

// Mode 13h: the 16 colours, a grey ramp, nine blocks of 24 hues, black.
std::array<uint8_t, 768> MakeMode13Dac()
{
    std::array<uint8_t, 768> dac{};
    static constexpr uint8_t kColours[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    static constexpr uint8_t kGrey[16]
        = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18, 0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    static constexpr uint8_t kLevels[9][5] = {
        {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
        {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
        {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
    };
    // The hue wheel of one block, as level numbers (red, green, blue).
    static constexpr uint8_t kHues[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
    };
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 3; ++k) dac[i * 3 + k] = kColours[i][k];
        for (int k = 0; k < 3; ++k) dac[(16 + i) * 3 + k] = kGrey[i];
    }
    for (int block = 0; block < 9; ++block) {
        for (int hue = 0; hue < 24; ++hue) {
            const int entry = 32 + block * 24 + hue;
            for (int k = 0; k < 3; ++k) dac[entry * 3 + k] = kLevels[block][kHues[hue][k]];
        }
    }
    return dac;
}

const std::array<uint8_t, 768> kTextDac = MakeTextDac();
const std::array<uint8_t, 768> kMode13Dac = MakeMode13Dac();

void WriteAttributeRegisters(const uint8_t* values, int count)
{
    (void)InB(kPortInputStatus);   // reset the index/data flip-flop
    for (int i = 0; i < count; ++i) {
        OutB(kPortAttribute, static_cast<uint8_t>(i));
        OutB(kPortAttribute, values[i]);
    }
    OutB(kPortAttribute, 0x20);   // palette address source: the screen is on again
}

void LoadDac(const std::array<uint8_t, 768>& dac)
{
    OutB(kPortDacWriteIndex, 0);
    for (uint8_t v : dac) OutB(kPortDacData, v);
}

// Writes the built-in font into plane 2, 32-byte slots, the upper 16 bytes zero.
void LoadBuiltinFont()
{
    BeginFontAccess();
    // The 16 rows of each glyph and 16 empty ones, in one store.
    static const std::array<uint8_t, 256 * kGlyphSlotBytes> slots = [] {
        std::array<uint8_t, 256 * kGlyphSlotBytes> out{};
        for (int code = 0; code < 256; ++code) {
            for (int row = 0; row < 16; ++row)
                out[static_cast<size_t>(code * kGlyphSlotBytes + row)] = kBuiltinFont8x16[code * 16 + row];
        }
        return out;
    }();
    PokeBlock(kSegmentGraphics, 0, slots.data(), slots.size());
    EndFontAccess(0x02, false);
}

void SetCrtcCursorShape(uint8_t start, uint8_t end)
{
    // Cursor emulation: shapes given for an 8-line cell are scaled to the
    // 16-line cell, so the default (6,7) shows as scan lines 13-14 and (0,7)
    // as the full block.
    if ((start & 0x20) == 0 && start < 8 && end < 8) {
        const uint8_t scaledStart = start == 0 ? 0 : static_cast<uint8_t>(start * 2 + 1);
        const uint8_t scaledEnd = (start == 0 && end == 7) ? 15 : static_cast<uint8_t>(end * 2);
        start = scaledStart;
        end = scaledEnd;
    }
    WriteIndexed(kPortCrtc, 0x0A, start);
    WriteIndexed(kPortCrtc, 0x0B, end);
}

void SetCursorPosition(uint8_t column, uint8_t row)
{
    PokeB(kBdaSegment, kBdaCursorPos, column);
    PokeB(kBdaSegment, kBdaCursorPos + 1, row);
    const uint16_t columns = PeekW(kBdaSegment, kBdaColumns);
    const uint16_t location = static_cast<uint16_t>(row * columns + column);
    WriteIndexed(kPortCrtc, 0x0E, static_cast<uint8_t>(location >> 8));
    WriteIndexed(kPortCrtc, 0x0F, static_cast<uint8_t>(location & 0xFF));
}

// A video mode's register set, as a ROM BIOS keeps it in its parameter table.
struct ModeParameters {
    uint8_t mode;
    uint8_t misc;
    uint8_t seq[5];
    uint8_t gc[9];
    uint8_t crtc[25];
    uint8_t attr[21];
    uint16_t columns;
    uint16_t charHeight;
};

constexpr ModeParameters kMode3 = {
    0x03,
    0x67,
    {0x03, 0x00, 0x03, 0x00, 0x02},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
     0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
    80,
    16,
};

constexpr ModeParameters kMode13 = {
    0x13,
    0x63,
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
     0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00},
    40,
    8,
};

// Programs the registers and the DAC and fills in the BIOS data area.
void ProgramMode(const ModeParameters& p, const std::array<uint8_t, 768>& dac)
{
    OutB(kPortMiscWrite, p.misc);
    for (uint8_t i = 0; i < 5; ++i) WriteIndexed(kPortSequencer, i, p.seq[i]);
    for (uint8_t i = 0; i < 9; ++i) WriteIndexed(kPortGraphics, i, p.gc[i]);
    for (uint8_t i = 0; i < 25; ++i) WriteIndexed(kPortCrtc, i, p.crtc[i]);
    WriteAttributeRegisters(p.attr, 21);
    LoadDac(dac);

    PokeB(kBdaSegment, kBdaVideoMode, p.mode);
    PokeW(kBdaSegment, kBdaColumns, p.columns);
    PokeB(kBdaSegment, kBdaActivePage, 0);
    PokeB(kBdaSegment, kBdaRows, 24);
    PokeW(kBdaSegment, kBdaCharHeight, p.charHeight);
}

void SetTextMode3()
{
    ProgramMode(kMode3, kTextDac);
    PokeWords(kSegmentColourText, 0, 0x0720, 0x8000 / 2);
    LoadBuiltinFont();
    PokeB(kBdaSegment, kBdaCursorStart, 6);
    PokeB(kBdaSegment, kBdaCursorEnd, 7);
    SetCrtcCursorShape(6, 7);
    SetCursorPosition(0, 0);
}

void TraceMode(uint8_t mode)
{
    if (!Tracing()) return;
    char line[16];
    std::snprintf(line, sizeof line, "mode %02x", mode);
    TraceEvent(line);
}

void SetGraphicsMode13()
{
    ProgramMode(kMode13, kMode13Dac);
    PokeWords(kSegmentGraphics, 0, 0x0000, 0x10000 / 2);
    PokeB(kBdaSegment, kBdaCursorPos, 0);
    PokeB(kBdaSegment, kBdaCursorPos + 1, 0);
}

}   // namespace

void WriteIndexed(uint16_t port, uint8_t index, uint8_t value) { OutW(port, static_cast<uint16_t>(index | value << 8)); }

void BeginFontAccess()
{
    TraceFontBegin();
    WriteIndexed(kPortSequencer, 2, 0x04);   // map mask: writes reach plane 2 only
    WriteIndexed(kPortSequencer, 4, 0x07);   // memory mode: sequential, extended memory
    WriteIndexed(kPortGraphics, 4, 0x02);   // read map select: reads come from plane 2
    WriteIndexed(kPortGraphics, 5, 0x00);   // graphics mode: write and read mode 0, no odd/even
    WriteIndexed(kPortGraphics, 6, 0x04);   // miscellaneous: 64 KiB at A000h, no chaining
}

void EndFontAccess(uint8_t memoryMode, bool monochrome)
{
    WriteIndexed(kPortSequencer, 2, 0x03);   // map mask: planes 0 and 1, characters and attributes
    WriteIndexed(kPortSequencer, 4, memoryMode);   // odd/even addressing again
    WriteIndexed(kPortGraphics, 4, 0x00);   // read map select: plane 0
    WriteIndexed(kPortGraphics, 5, 0x10);   // graphics mode: odd/even host addressing
    WriteIndexed(kPortGraphics, 6, monochrome ? 0x0A : 0x0E);   // text memory at B000h or B800h
}

const uint8_t* DefaultTextDac() { return kTextDac.data(); }

void Int10(Regs& r)
{
    switch (r.ah) {
    case 0x00:
        if ((r.al & 0x7F) == 0x03) {
            TraceMode(0x03);
            SetTextMode3();
            TraceEnd();
        } else if ((r.al & 0x7F) == 0x13) {
            TraceMode(0x13);
            SetGraphicsMode13();
            TraceEnd();
        }
        break;
    case 0x01:
        if (Tracing()) {
            char line[16];
            std::snprintf(line, sizeof line, "cursor %02x %02x", r.ch, r.cl);
            TraceEvent(line);
        }
        PokeB(kBdaSegment, kBdaCursorStart, r.ch);
        PokeB(kBdaSegment, kBdaCursorEnd, r.cl);
        SetCrtcCursorShape(r.ch, r.cl);
        break;
    case 0x02:
        if (r.bh == 0) SetCursorPosition(r.dl, r.dh);
        break;
    case 0x03:
        r.dl = PeekB(kBdaSegment, kBdaCursorPos);
        r.dh = PeekB(kBdaSegment, kBdaCursorPos + 1);
        r.ch = PeekB(kBdaSegment, kBdaCursorStart);
        r.cl = PeekB(kBdaSegment, kBdaCursorEnd);
        break;
    case 0x0F:
        r.al = PeekB(kBdaSegment, kBdaVideoMode);
        r.ah = static_cast<uint8_t>(PeekW(kBdaSegment, kBdaColumns));
        r.bh = PeekB(kBdaSegment, kBdaActivePage);
        break;
    default: break;
    }
}
