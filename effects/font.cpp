// font.cpp - loading glyphs into the character generator.
//
// In text mode the processor sees text memory through odd/even addressing:
// even bytes go to plane 0 (characters), odd bytes to plane 1 (attributes).
// The glyph shapes live in plane 2, which the processor cannot reach that
// way. Font access therefore reprograms the sequencer and the graphics
// controller so that A000h addresses plane 2 byte for byte, and afterwards
// puts text memory back where it was. On a real PC interrupts are held off
// in between, so no handler writes to a screen that is not mapped; here the
// bracket keeps the register writes in this order and nothing runs between.
#include "effects/font.h"

#include <cstddef>

#include "content/issue.h"
#include "platform/adapter.h"
#include "platform/bios.h"
#include "platform/memory.h"

namespace {

constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint8_t kMonochromeTextMode = 7;
constexpr uint16_t kSlotBytes = 32;

// One 16-bit output to an index port: register index low, value high.
void WriteRegister(uint16_t port, uint8_t index, uint8_t value)
{
    OutW(port, static_cast<uint16_t>(value << 8 | index));
}

}  // namespace

void BeginFontAccess()
{
    WriteRegister(kPortSequencer, 2, 0x04);   // map mask: writes reach plane 2 only
    WriteRegister(kPortSequencer, 4, 0x07);   // memory mode: sequential, extended memory
    WriteRegister(kPortGraphics, 4, 0x02);    // read map select: reads come from plane 2
    WriteRegister(kPortGraphics, 5, 0x00);    // graphics mode: write and read mode 0, no odd/even
    WriteRegister(kPortGraphics, 6, 0x04);    // miscellaneous: 64 KiB at A000h, no chaining
}

void EndFontAccess()
{
    WriteRegister(kPortSequencer, 2, 0x03);   // map mask: planes 0 and 1, characters and attributes
    WriteRegister(kPortSequencer, 4, 0x03);   // memory mode: odd/even addressing again
    WriteRegister(kPortGraphics, 4, 0x00);    // read map select: plane 0
    WriteRegister(kPortGraphics, 5, 0x10);    // graphics mode: odd/even host addressing
    // Text memory back at B000h for the monochrome mode, at B800h otherwise.
    const bool monochrome = PeekB(kBiosDataSegment, kBdaVideoMode) == kMonochromeTextMode;
    WriteRegister(kPortGraphics, 6, monochrome ? 0x0A : 0x0E);
}

void LoadGlyphs(const uint8_t* glyphs, uint16_t firstCode, uint16_t count, uint16_t bytesPerGlyph)
{
    BeginFontAccess();
    for (uint16_t n = 0; n < count; ++n) {
        const uint8_t* source = glyphs + static_cast<size_t>(n) * bytesPerGlyph;
        const auto slot = static_cast<uint16_t>((firstCode + n) * kSlotBytes);
        for (uint16_t b = 0; b < bytesPerGlyph; ++b) PokeB(kSegmentGraphics, static_cast<uint16_t>(slot + b), source[b]);
    }
    EndFontAccess();
}

void LoadNationalGlyphs()
{
    // The bitmaps come without their codes; the n-th goes to the n-th code.
    for (size_t n = 0; n < kNationalCodes.size(); ++n) {
        LoadGlyphs(NationalGlyphs[n].data(), kNationalCodes[n], 1, sizeof(Glyph));
    }
}
