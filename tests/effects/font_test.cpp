// Glyph loading into plane 2 and the memory map it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "clean_pc.h"
#include "content/issue.h"
#include "effects/font.h"
#include "effects/video_mode.h"
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/memory.h"

namespace {

using FontTest = CleanPc;

// Glyph bytes that no built-in shape has in its first row.
std::vector<uint8_t> Glyphs(int count, int bytesPerGlyph)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(count * bytesPerGlyph));
    // Neighbouring bytes differ (A5, A4, A7, A6 ...), so a copy that starts at the wrong source
    // byte fails the comparison. The pattern repeats after 256 bytes, that is every 16 glyphs of
    // 16 bytes.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xA5 ^ i);
    return bytes;
}

// Compares 16 rows only: the built-in table is packed at 16 bytes a glyph, while the slots in
// plane 2 lie 32 bytes apart.
bool SlotHoldsBuiltinShape(int code)
{
    return std::equal(GlyphRows(static_cast<uint8_t>(code)), GlyphRows(static_cast<uint8_t>(code)) + 16,
                      kBuiltinFont8x16 + code * 16);
}

TEST_F(FontTest, GlyphsFillTheFirstSixteenBytesOfTheirSlotsOnly)
{
    struct Case {
        uint16_t firstCode, count;
    };
    // The cases take in both ends of the code range; {0, 255} stops one short, so code 255 must
    // keep its built-in shape.
    for (const Case c : {Case{0, 1}, Case{65, 1}, Case{255, 1}, Case{100, 3}, Case{0, 255}}) {
        // Without a fresh start, code 0 from the first case would still hold a loaded glyph when
        // the second expects the built-in one.
        PowerOn();
        for (size_t i = 0; i < 0x2000; ++i) {
            // Marks the upper half of each of the 256 slots, so a load that writes past row 15
            // shows.
            if (i % 32 >= 16) vga.planes[2][i] = 0x5A;
        }
        const std::vector<uint8_t> glyphs = Glyphs(c.count, 16);
        LoadGlyphs(glyphs.data(), c.firstCode, c.count, 16);

        for (int code = 0; code < 256; ++code) {
            const bool loaded = code >= c.firstCode && code < c.firstCode + c.count;
            const uint8_t* slot = &vga.planes[2][static_cast<size_t>(code) * 32];
            if (loaded) {
                EXPECT_TRUE(std::equal(slot, slot + 16, glyphs.begin() + (code - c.firstCode) * 16)) << code;
            } else {
                EXPECT_TRUE(SlotHoldsBuiltinShape(code)) << code;
            }
            EXPECT_TRUE(std::all_of(slot + 16, slot + 32, [](uint8_t b) { return b == 0x5A; })) << code;
        }
    }
}

TEST_F(FontTest, GlyphsLongerThanSixteenBytesAdvanceTheSourceByTheirLength)
{
    const std::vector<uint8_t> glyphs = Glyphs(2, 20);
    LoadGlyphs(glyphs.data(), 10, 2, 20);
    // The second glyph starts at source byte 20, not 16, and all its 20 bytes land in slot 11,
    // from offset 352 of the plane.
    EXPECT_TRUE(std::equal(glyphs.begin() + 20, glyphs.end(), &vga.planes[2][11 * 32]));
}

TEST_F(FontTest, TextMemoryIsMappedBackAfterALoad)
{
    const std::vector<uint8_t> glyph = Glyphs(1, 16);
    for (const uint8_t mode : {uint8_t{3}, uint8_t{7}}) {
        PokeB(0x0040, kBdaVideoMode, mode);
        LoadGlyphs(glyph.data(), 'A', 1, 16);
        EXPECT_EQ(vga.seq[2], 0x03);
        EXPECT_EQ(vga.seq[4], 0x03);
        EXPECT_EQ(vga.gc[4], 0x00);
        EXPECT_EQ(vga.gc[5], 0x10);
        // Mode 7 maps the text window at segment B000h, the colour modes at B800h.
        EXPECT_EQ(vga.gc[6], mode == 7 ? 0x0A : 0x0E) << int{mode};
    }
    // The loop ended in mode 7; the colour segment used below needs the colour mapping back.
    PokeB(0x0040, kBdaVideoMode, 3);
    LoadGlyphs(glyph.data(), 'A', 1, 16);

    // Characters and attributes land in planes 0 and 1 again.
    PokeW(kSegmentColourText, 2 * 81, 0x1E41);
    // Offset 162 is cell 81, one row of 80 plus one, so column 1, row 1 counted from 0; the word's
    // low byte is the character.
    EXPECT_EQ(CellAt(1, 1).character, 0x41);
    EXPECT_EQ(CellAt(1, 1).attribute, 0x1E);
}

TEST_F(FontTest, AModeResetBringsTheBuiltinShapesBack)
{
    LoadGlyphs(ScreenFont.data()->data(), 0, 255, 16);
    LoadNationalGlyphs();
    ResetVideoMode();
    for (int code = 0; code < 256; ++code) EXPECT_TRUE(SlotHoldsBuiltinShape(code)) << code;
}

TEST_F(FontTest, NationalGlyphsGoToTheirCodesAndNothingElseChanges)
{
    LoadNationalGlyphs();
    for (int code = 0; code < 256; ++code) {
        const auto* at = std::find(kNationalCodes.begin(), kNationalCodes.end(), code);
        if (at == kNationalCodes.end()) {
            EXPECT_TRUE(SlotHoldsBuiltinShape(code)) << code;
        } else {
            // The position of a code in kNationalCodes is also the index of its glyph, so both
            // tables must keep the same order.
            const Glyph& expected = NationalGlyphs[static_cast<size_t>(at - kNationalCodes.begin())];
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), GlyphRows(static_cast<uint8_t>(code)))) << code;
        }
    }
}

}   // namespace
