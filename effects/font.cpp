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

constexpr uint8_t kMonochromeTextMode = 7;
constexpr uint8_t kMemoryModeOddEven = 0x03;   // what the magazine writes back: odd/even, extended memory

}   // namespace

void LoadGlyphs(const uint8_t* glyphs, uint16_t firstCode, uint16_t count, uint16_t bytesPerGlyph)
{
    BeginFontAccess();
    for (uint16_t n = 0; n < count; ++n) {
        const uint8_t* source = glyphs + static_cast<size_t>(n) * bytesPerGlyph;
        const auto slot = static_cast<uint16_t>((firstCode + n) * kGlyphSlotBytes);
        for (uint16_t b = 0; b < bytesPerGlyph; ++b) PokeB(kSegmentGraphics, static_cast<uint16_t>(slot + b), source[b]);
    }
    // Text memory back at B000h for the monochrome mode, at B800h otherwise.
    EndFontAccess(kMemoryModeOddEven, PeekB(kBdaSegment, kBdaVideoMode) == kMonochromeTextMode);
}

void LoadNationalGlyphs()
{
    // The bitmaps come without their codes; the n-th goes to the n-th code.
    for (size_t n = 0; n < kNationalCodes.size(); ++n) {
        LoadGlyphs(IssueNationalGlyphs()[n].data(), kNationalCodes[n], 1, sizeof(Glyph));
    }
}
