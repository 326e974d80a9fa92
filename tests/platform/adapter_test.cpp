// The adapter through its ports and memory windows, and the video BIOS.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "platform/adapter.h"
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace {

// Drives the emulated video adapter as a PC program would, through port writes, segment:offset
// stores and Int10 calls, then checks the result in vga itself and through the display readers.
// The fixture powers the machine on before each of its tests, so a test starts from the default
// text mode and sees only its own changes. The retrace test brings its own clock instead, since it
// follows time and not memory. The closing test compares the block stores with single stores,
// using the latter as the reference.
class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetHost(&clock);
        PowerOn();
    }
    // The host is a member of the fixture, so the pointer to it is dropped before the fixture goes
    // away.
    void TearDown() override { SetHost(nullptr); }
    VirtualClockHost clock;
};

void SetMode(uint8_t mode)
{
    Regs r;
    r.ah = 0x00;
    r.al = mode;
    Int10(r);
}

TEST_F(AdapterTest, DacWriteIndexAdvancesAfterEveryThirdByte)
{
    OutB(kPortDacWriteIndex, 10);
    // Entry 10 starts at byte 30. Seven values fill entries 10 and 11 and the red of 12, so byte
    // 37, its green, must be untouched.
    for (uint8_t v = 1; v <= 7; ++v) OutB(kPortDacData, v);
    EXPECT_EQ(vga.dac[30], 1);
    EXPECT_EQ(vga.dac[32], 3);
    EXPECT_EQ(vga.dac[33], 4);   // entry 11 without writing the index again
    EXPECT_EQ(vga.dac[36], 7);   // entry 12, red only so far
    EXPECT_EQ(vga.dac[37], 0);
}

TEST_F(AdapterTest, DacReadIndexAdvancesAndKeepsSixBits)
{
    OutB(kPortDacWriteIndex, 255);
    // Only the low six bits are kept: FFh reads back as 3Fh, 40h as 0 and 3Fh as itself.
    for (int v : {0xFF, 0x40, 0x3F}) OutB(kPortDacData, static_cast<uint8_t>(v));
    OutB(kPortDacReadIndex, 255);
    EXPECT_EQ(InB(kPortDacData), 0x3F);
    EXPECT_EQ(InB(kPortDacData), 0x00);
    EXPECT_EQ(InB(kPortDacData), 0x3F);
    // The index wraps from 255 to 0: entry 0 of the text DAC is black.
    EXPECT_EQ(InB(kPortDacData), 0);
}

TEST_F(AdapterTest, TextMemoryIsOddEvenOnPlanesZeroAndOne)
{
    // Row 1, column 1 counted from 0 is cell 81, at byte 162. The low byte goes to the even
    // address and plane 0, the high byte to the odd address and plane 1, both at plane offset 162.
    PokeW(kSegmentColourText, 2 * 81, 0x1E41);   // cell (2, 2)
    EXPECT_EQ(vga.planes[0][162], 0x41);
    EXPECT_EQ(vga.planes[1][162], 0x1E);
    EXPECT_EQ(CellAt(1, 1).character, 0x41);
    EXPECT_EQ(CellAt(1, 1).attribute, 0x1E);
    EXPECT_EQ(PeekW(kSegmentColourText, 162), 0x1E41);
}

TEST_F(AdapterTest, MonochromeWindowIsAbsent)
{
    PokeW(kSegmentMonoText, 0, 0x0741);
    EXPECT_EQ(PeekW(kSegmentMonoText, 0), 0xFFFF);
    // Still the blank cell, so the store to the absent window didn't land in the colour text
    // either.
    EXPECT_EQ(PeekW(kSegmentColourText, 0), 0x0720);
}

TEST_F(AdapterTest, FontRegistersMapPlaneTwoAtA000)
{
    // The register values a font loader uses to reach the character generator.
    OutW(kPortSequencer, 0x0402);
    // In each word the low byte selects the register and the high byte is its value; here register
    // 4 gets 7, which turns odd/even addressing off.
    OutW(kPortSequencer, 0x0704);
    OutW(kPortGraphics, 0x0204);
    OutW(kPortGraphics, 0x0005);
    // Moves the memory window to A000h, which is why B800h reads as FFh below.
    OutW(kPortGraphics, 0x0406);
    // A glyph has a slot of 32 bytes in plane 2 although only 16 rows are used, so this is row 3
    // of character 65.
    PokeB(kSegmentGraphics, 65 * 32 + 3, 0xAA);
    EXPECT_EQ(PeekB(kSegmentGraphics, 65 * 32 + 3), 0xAA);
    EXPECT_EQ(PeekB(kSegmentColourText, 0), 0xFF);   // text memory is not mapped now
    // From here the text setup returns: planes 0 and 1 writable, odd/even addressing on, the
    // window back at B800h. Without it the text read at the end would find nothing mapped.
    OutW(kPortSequencer, 0x0302);
    OutW(kPortSequencer, 0x0304);
    OutW(kPortGraphics, 0x0004);
    OutW(kPortGraphics, 0x1005);
    OutW(kPortGraphics, 0x0E06);
    EXPECT_EQ(GlyphRows(65)[3], 0xAA);
    EXPECT_EQ(PeekW(kSegmentColourText, 0), 0x0720);   // and the text is untouched
}

TEST_F(AdapterTest, ModeResetRestoresScreenPaletteFontAndCursor)
{
    PokeW(kSegmentColourText, 100, 0x4F58);
    OutB(kPortDacWriteIndex, 7);
    for (int i = 0; i < 3; ++i) OutB(kPortDacData, 0);
    // Spoils a glyph directly in the plane, so the reset has to load the font again to pass.
    vga.planes[2][65 * 32] = 0xFF;
    Regs r;
    r.ah = 0x01;
    r.ch = 0x20;
    r.cl = 0;
    Int10(r);
    r = Regs{};
    r.ah = 0x02;
    r.dh = 10;
    r.dl = 10;
    Int10(r);

    r = Regs{};
    r.ah = 0x0F;
    Int10(r);
    // Sets the mode that function 0Fh has just reported: selecting the current mode again must
    // still be a full reset.
    SetMode(r.al);

    for (int cell = 0; cell < 2000; ++cell) ASSERT_EQ(PeekW(kSegmentColourText, static_cast<uint16_t>(cell * 2)), 0x0720);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(vga.dac[static_cast<size_t>(i)], DefaultTextDac()[i]) << i;
    // The built-in font packs 16 bytes per character and plane 2 spaces them 32 apart: byte 1,040,
    // the start of character 65, belongs at 2,080.
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(vga.planes[2][static_cast<size_t>(i / 16 * 32 + i % 16)], kBuiltinFont8x16[i]);
    r = Regs{};
    r.ah = 0x03;
    Int10(r);
    EXPECT_EQ(r.dh, 0);
    EXPECT_EQ(r.dl, 0);
    EXPECT_EQ(r.ch, 6);
    EXPECT_EQ(r.cl, 7);
    EXPECT_TRUE(Cursor().visible);
    EXPECT_EQ(Cursor().firstLine, 13);
    EXPECT_EQ(Cursor().lastLine, 14);
}

TEST_F(AdapterTest, TextModeColoursAndDefaultDac)
{
    // Text colours reach the DAC through a palette that isn't the identity: 6 goes to entry 20,
    // which makes it brown, and 8 to 15 go to 56 to 63.
    EXPECT_EQ(TextColourToDac(6), 20);
    EXPECT_EQ(TextColourToDac(7), 7);
    EXPECT_EQ(TextColourToDac(8), 56);
    EXPECT_EQ(TextColourToDac(15), 63);
    const Rgb expected[16] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA},
        {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA}, {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    };
    for (uint8_t c = 0; c < 16; ++c) EXPECT_EQ(DacColour(TextColourToDac(c)), expected[c]) << int{c};
    EXPECT_TRUE(BlinkEnabled());
    // The text DAC defines 64 entries; the other 192 stay black.
    for (int i = 64 * 3; i < 768; ++i) ASSERT_EQ(vga.dac[static_cast<size_t>(i)], 0);
}

TEST_F(AdapterTest, SixToEightBitScaleIsTheRoundedFormula)
{
    // Adding 31 before dividing by 63 rounds to the nearest: 11 gives 2,836 / 63 = 45, where plain
    // division of 2,805 would give 44.
    for (int v = 0; v < 64; ++v) EXPECT_EQ(Scale6To8(static_cast<uint8_t>(v)), (v * 255 + 31) / 63);
    EXPECT_EQ(Scale6To8(42), 0xAA);
    EXPECT_EQ(Scale6To8(21), 0x55);
}

TEST_F(AdapterTest, Mode13IsLinearAndClearedWithItsPalette)
{
    // Leaves something in display memory first, so the check for a cleared screen has a byte to
    // catch.
    PokeB(kSegmentColourText, 0, 'X');
    SetMode(0x13);
    EXPECT_TRUE(ShowsGraphics());
    EXPECT_EQ(PeekB(kBdaSegment, kBdaVideoMode), 0x13);
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(PeekB(kSegmentGraphics, static_cast<uint16_t>(i)), 0);
    // Offset 63,999, the last of the 64,000 pixels.
    PokeB(kSegmentGraphics, 320 * 199 + 319, 0x9C);
    PokeB(kSegmentGraphics, 1, 5);
    EXPECT_EQ(PixelAt(319, 199), 0x9C);
    EXPECT_EQ(PixelAt(1, 0), 5);
    EXPECT_EQ(PeekB(kSegmentGraphics, 320 * 199 + 319), 0x9C);
    // Default palette: grey ramp from 16, the hue blocks from 32, black at the end.
    EXPECT_EQ(vga.dac[16 * 3], 0);
    EXPECT_EQ(vga.dac[31 * 3], 0x3F);
    EXPECT_EQ(vga.dac[32 * 3 + 2], 0x3F);   // entry 32: blue
    EXPECT_EQ(vga.dac[40 * 3], 0x3F);   // entry 40: red
    EXPECT_EQ(vga.dac[247 * 3 + 2], 0x10);
    EXPECT_EQ(vga.dac[255 * 3], 0);
    EXPECT_FALSE(Cursor().visible);
}

TEST_F(AdapterTest, CursorShapesAndHiding)
{
    struct Case {
        uint8_t start, end;
        bool visible;
        int first, last;
    };
    // Small shapes made for 8-line characters are stretched to the 16-line cell, as 6-7 becomes
    // 13-14 and 0-7 becomes 0-15, while 12-13 is used as given. Bit 20h in the start line hides
    // the cursor.
    const Case cases[] = {
        {6, 7, true, 13, 14},
        {0, 7, true, 0, 15},
        {0x20, 0, false, 0, 0},
        {12, 13, true, 12, 13},
    };
    for (const Case& c : cases) {
        Regs r;
        r.ah = 0x01;
        r.ch = c.start;
        r.cl = c.end;
        Int10(r);
        EXPECT_EQ(Cursor().visible, c.visible) << int{c.start};
        if (c.visible) {
            EXPECT_EQ(Cursor().firstLine, c.first);
            EXPECT_EQ(Cursor().lastLine, c.last);
        }
        r = Regs{};
        r.ah = 0x03;
        Int10(r);
        EXPECT_EQ(r.ch, c.start);   // the BIOS answers the shape as it was set
        EXPECT_EQ(r.cl, c.end);
    }
}

TEST(RetraceTest, FrameModelAndWaits)
{
    EXPECT_EQ(kFrameNs, 14'267'873);
    EXPECT_FALSE(InVerticalRetrace(0));
    EXPECT_TRUE(InVerticalRetrace(kRetraceStartNs));
    // The end moment is already outside the retrace, so the interval is half open.
    EXPECT_FALSE(InVerticalRetrace(kRetraceEndNs));
    EXPECT_EQ(NextRetraceStart(0), kRetraceStartNs);
    EXPECT_EQ(NextRetraceStart(kRetraceStartNs + 1), kRetraceStartNs + kFrameNs);

    VirtualClockHost clock;
    SetHost(&clock);
    // The waits move the virtual clock forward, so the exact moment of return can be compared.
    WaitUntilRetrace();
    EXPECT_EQ(clock.nowNs, kRetraceStartNs);
    EXPECT_TRUE(InB(kPortInputStatus) & 0x08);
    WaitUntilRetrace();   // already in one: returns at once
    EXPECT_EQ(clock.nowNs, kRetraceStartNs);
    WaitWhileRetrace();
    EXPECT_EQ(clock.nowNs, kRetraceEndNs);
    EXPECT_FALSE(InB(kPortInputStatus) & 0x08);
    WaitUntilRetrace();
    EXPECT_EQ(clock.nowNs, kRetraceStartNs + kFrameNs);
    // The clock is a local variable, so the host pointer must not outlive this scope.
    SetHost(nullptr);
}

}   // namespace

namespace {

// The BIOS's block stores leave the planes and the change count exactly as
// the same bytes stored one at a time, in every memory organisation (odd/even
// text, chain-4, planar with a map mask, the font window on plane 2), at the
// edges of the window and past them.
TEST_F(AdapterTest, BlockStoresEqualByteStoresInEveryMemoryMode)
{
    struct Case {
        const char* what;
        uint8_t memoryMode, mapMask, gcMisc;
        uint16_t segment, offset;
        size_t count;
    };
    // The three register values are sequencer 4, sequencer 2 and graphics 6. Several cases
    // straddle an edge of the window: the first has 16 bytes inside and 24 past the end, while
    // B000:7FF0 has 16 below the window and 48 in it.
    const Case cases[] = {
        {"odd/even text at B800h", 0x02, 0x03, 0x0E, 0xB800, 0x7FF0, 40},   // runs off the 32K window
        {"odd/even text inside the window", 0x02, 0x03, 0x0E, 0xB800, 0x0F00, 158},
        {"odd/even text from an odd address", 0x02, 0x03, 0x0E, 0xB800, 0x0F01, 46},
        {"odd/even text, characters only", 0x02, 0x01, 0x0E, 0xB800, 0x0F00, 46},
        {"chain-4 at A000h", 0x0E, 0x0F, 0x05, 0xA000, 0xFFF0, 16},
        {"font window, plane 2", 0x07, 0x04, 0x04, 0xA000, 0x0000, 9000},
        {"planar, planes 0 and 3", 0x06, 0x09, 0x05, 0xA000, 0x1234, 300},
        {"below the window", 0x02, 0x03, 0x0E, 0xB000, 0x7FF0, 64},
        {"past the end of the window", 0x06, 0x0F, 0x04, 0xA800, 0x7FF0, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> data(c.count);
        // As 37 is odd, any 256 neighbouring bytes all differ, so a shifted or swapped byte shows.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
        // The adapter after `store` on a fresh PC set up as the case says,
        // counting only the store's changes.
        const auto after = [&](const std::function<void()>& store) {
            // Both ways of storing must start from the same state, so each run gets a new
            // power-on.
            PowerOn();
            OutW(kPortSequencer, static_cast<uint16_t>(c.memoryMode << 8 | 4));
            OutW(kPortSequencer, static_cast<uint16_t>(c.mapMask << 8 | 2));
            OutW(kPortGraphics, static_cast<uint16_t>(c.gcMisc << 8 | 6));
            // Read after the register writes and subtracted below, so that neither the setup nor
            // earlier runs enter the comparison.
            const uint64_t before = vga.changes;
            store();
            // A copy, because the next run powers the shared adapter on again.
            Adapter state = vga;
            state.changes -= before;
            return state;
        };
        const Adapter bytesOneByOne = after([&] {
            for (size_t i = 0; i < data.size(); ++i) PokeB(c.segment, static_cast<uint16_t>(c.offset + i), data[i]);
        });
        const Adapter bytesInABlock = after([&] { PokeBlock(c.segment, c.offset, data.data(), data.size()); });
        EXPECT_EQ(bytesInABlock.planes, bytesOneByOne.planes);
        EXPECT_EQ(bytesInABlock.changes, bytesOneByOne.changes);

        const Adapter wordsOneByOne = after([&] {
            for (size_t i = 0; i < c.count / 2; ++i) PokeW(c.segment, static_cast<uint16_t>(c.offset + 2 * i), 0x1E41);
        });
        const Adapter wordsInABlock = after([&] { PokeWords(c.segment, c.offset, 0x1E41, c.count / 2); });
        EXPECT_EQ(wordsInABlock.planes, wordsOneByOne.planes);
        EXPECT_EQ(wordsInABlock.changes, wordsOneByOne.changes);

        // Character and attribute words, one attribute for all, over planes
        // that already hold something in every byte.
        const auto cellsAfter = [&](const std::function<void()>& store) {
            return after([&] {
                for (auto& plane : vga.planes) {
                    // Filled straight into the planes, past the window and map mask, so a block
                    // store that touches a byte it should leave alone changes a known value.
                    for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i * 13 + 5);
                }
                store();
            });
        };
        const size_t cells = c.count / 2;
        const Adapter cellsOneByOne = cellsAfter([&] {
            for (size_t i = 0; i < cells; ++i) {
                // The attribute 1Eh is the high byte and the character the low one; PokeCells gets
                // the same characters and the attribute separately.
                PokeW(c.segment, static_cast<uint16_t>(c.offset + 2 * i), static_cast<uint16_t>(0x1E00 | data[i]));
            }
        });
        const Adapter cellsInABlock = cellsAfter([&] { PokeCells(c.segment, c.offset, data.data(), cells, 0x1E); });
        EXPECT_EQ(cellsInABlock.planes, cellsOneByOne.planes);
        EXPECT_EQ(cellsInABlock.changes, cellsOneByOne.changes);
    }
}

// The cells on screen written since a change count, found through the
// stamps of whole blocks of words first: exactly the cells each store
// reached, whatever the start address (a block's edge inside a row, the
// screen running past the end of the 32K words and round to the start),
// none of the cells off screen, none before the count.
TEST_F(AdapterTest, CellsWrittenSinceAreTheCellsTheStoresReached)
{
    struct Case {
        const char* what;
        uint16_t start;   // CRTC start address, in words
        std::vector<int> cells;   // word addresses written, one by one or as a run
        int run;   // a PokeCells run of this many from the first, else one PokeW each
    };
    const Case cases[] = {
        {"nothing written", 0, {}, 0},
        {"one cell at each edge of a block", 0, {63, 64, 127, 1999}, 0},
        {"a row's run from the middle of a block", 37, {37 + 23 * 80 + 2}, 76},
        {"off screen only", 0, {2000, 5000, 0x7FFF}, 0},
        {"the screen round the end of the words", 0x7F00, {0x7F00, 0x7FFF, 0, 1743}, 0},
        {"a run up to the end of the words", 0x7F00, {0x7FD8}, 40},
    };
    std::array<bool, 2000> written{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PowerOn();
        // All 64K of each plane in the window from A000h, odd/even as text is.
        OutW(kPortGraphics, static_cast<uint16_t>(0x02 << 8 | 6));
        OutW(kPortCrtc, static_cast<uint16_t>((c.start >> 8) << 8 | 0x0C));
        OutW(kPortCrtc, static_cast<uint16_t>((c.start & 0xFF) << 8 | 0x0D));
        const uint64_t since = AdapterChanges();
        std::vector<bool> want(2000, false);
        const auto mark = [&](int word) {
            const int cell = (word - c.start) & 0x7FFF;
            if (cell < 2000) want[static_cast<size_t>(cell)] = true;
        };
        if (c.run > 0) {
            std::vector<uint8_t> text(static_cast<size_t>(c.run), 'x');
            PokeCells(0xA000, static_cast<uint16_t>(c.cells[0] * 2), text.data(), text.size(), 0x1E);
            for (int i = 0; i < c.run; ++i) mark((c.cells[0] + i) & 0x7FFF);
        } else {
            for (const int word : c.cells) {
                PokeW(0xA000, static_cast<uint16_t>(word * 2), 0x1E41);
                mark(word);
            }
        }
        const bool any = TextCellsWrittenSince(since, written);
        EXPECT_EQ(any, std::find(want.begin(), want.end(), true) != want.end());
        for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(written[i], want[i]) << "cell " << i;
        // And nothing since now.
        EXPECT_FALSE(TextCellsWrittenSince(AdapterChanges(), written));
    }
}

}   // namespace
