// The adapter test, the falling letters and the cursor shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clean_pc.h"
#include "effects/textfx.h"
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "tests/support/host.h"

namespace {

using TextFxTest = CleanPc;

uint16_t Word(int column, int row) { return PeekW(kSegmentColourText, static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2)); }

void SetWord(int column, int row, uint16_t word)
{
    PokeW(kSegmentColourText, static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2), word);
}

void FillScreen(uint16_t word)
{
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) SetWord(column, row, word);
    }
}

std::vector<uint16_t> Screen()
{
    std::vector<uint16_t> words;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) words.push_back(Word(column, row));
    }
    return words;
}

TEST_F(TextFxTest, DetectColourAdapterFindsTheColourMemoryAndPutsTheCellBack)
{
    SetWord(1, 1, 0x4E58);
    TextAttr = 0x1F;
    EXPECT_TRUE(DetectColourAdapter());
    EXPECT_EQ(Word(1, 1), 0x4E58);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
}

TEST_F(TextFxTest, LettersInTheTopRowsEndInTheBottomRowsInOrder)
{
    SetWord(5, 1, 0x0741);
    SetWord(5, 2, 0x0C42);
    SetWord(5, 3, 0x0243);
    DropLetters();
    for (int row = 1; row <= 22; ++row) EXPECT_EQ(Word(5, row), 0x0720) << row;
    EXPECT_EQ(Word(5, 23), 0x0741);
    EXPECT_EQ(Word(5, 24), 0x0C42);
    EXPECT_EQ(Word(5, 25), 0x0243);
    // 25 passes of 50 ms.
    EXPECT_EQ(NowNs(), 25 * 50'000'000LL);
}

TEST_F(TextFxTest, EachPassMovesAStackDownOneRow)
{
    // Column 5 at every pause, that is after every pass.
    std::vector<std::string> columns;
    TestHost watch;
    watch.onPause = [&columns](int64_t) {
        std::string column;
        for (int row = 1; row <= 25; ++row) column += static_cast<char>(Word(5, row) & 0xFF);
        columns.push_back(column);
    };
    SetHost(&watch);
    SetWord(5, 1, 0x0741);
    SetWord(5, 2, 0x0742);
    SetWord(5, 3, 0x0743);
    DropLetters();
    ASSERT_EQ(columns.size(), 25U);
    for (size_t pass = 1; pass <= 25; ++pass) {
        const size_t top = std::min<size_t>(pass, 22);   // rows from 0 of the first letter
        std::string expected(25, ' ');
        expected.replace(top, 3, "ABC");
        EXPECT_EQ(columns[pass - 1], expected) << "after pass " << pass;
    }
}

TEST_F(TextFxTest, StacksWithGapsPackDownKeepingTheirOrderAndColumnsStayApart)
{
    // Column 1: cells in rows 1, 10 and 24; column 80: one in row 2 over a
    // cell already at the bottom.
    SetWord(1, 1, 0x0731);
    SetWord(1, 10, 0x0732);
    SetWord(1, 24, 0x0733);
    SetWord(80, 2, 0x0734);
    SetWord(80, 25, 0x0735);
    DropLetters();
    EXPECT_EQ(Word(1, 23), 0x0731);
    EXPECT_EQ(Word(1, 24), 0x0732);
    EXPECT_EQ(Word(1, 25), 0x0733);
    EXPECT_EQ(Word(80, 24), 0x0734);
    EXPECT_EQ(Word(80, 25), 0x0735);
    EXPECT_EQ(Word(1, 22), 0x0720);
    EXPECT_EQ(Word(2, 25), 0x0720);
}

TEST_F(TextFxTest, ABlankOnColourFallsLikeALetterAndForegroundOrBlinkDoNotCount)
{
    // A blue bar in row 4; below it in row 20 blanks whose foreground and
    // blink bits are set but whose background is black: empty.
    for (int column = 10; column <= 19; ++column) SetWord(column, 4, 0x1020);
    for (int column = 10; column <= 19; ++column) SetWord(column, 20, 0x8F20);
    DropLetters();
    for (int column = 10; column <= 19; ++column) {
        EXPECT_EQ(Word(column, 25), 0x1020) << column;
        EXPECT_EQ(Word(column, 4), 0x0720) << column;
        // The blinking blank is empty: the bar swapped places with it on
        // its way down, and it stays where the swap left it.
        EXPECT_EQ(Word(column, 19), 0x8F20) << column;
    }
}

TEST_F(TextFxTest, AScreenWithoutAnEmptyCellDoesNotChange)
{
    FillScreen(0x1720);
    SetWord(3, 1, 0x1741);
    SetWord(3, 12, 0x7020);
    const std::vector<uint16_t> before = Screen();
    DropLetters();
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(NowNs(), 25 * 50'000'000LL);
}

std::pair<int, int> BiosShape()
{
    Regs r;
    r.ah = 0x03;
    Int10(r);
    return {r.ch, r.cl};
}

TEST_F(TextFxTest, CursorShapesFromTheirLetters)
{
    struct Case {
        char adapter, shape;
        int start, end;
    };
    const Case cases[] = {
        {'m', 's', 12, 13}, {'M', 'B', 0, 13},      {'C', 'B', 0, 7},       {'c', 's', 6, 7},
        {'x', 'S', 6, 7},   {'C', 'O', 0x20, 0x20}, {'m', 'o', 0x20, 0x20},
    };
    for (const Case c : cases) {
        SetCursorShape(c.adapter, c.shape);
        EXPECT_EQ(BiosShape(), std::make_pair(c.start, c.end)) << c.adapter << c.shape;
    }
    // An unknown shape letter leaves the shape as it was.
    SetCursorShape('C', 'B');
    SetCursorShape('C', 'Q');
    EXPECT_EQ(BiosShape(), std::make_pair(0, 7));
}

TEST_F(TextFxTest, HideCursorTurnsItOff)
{
    HideCursor();
    EXPECT_EQ(BiosShape(), std::make_pair(0x20, 0));
    EXPECT_FALSE(Cursor().visible);
}

TEST_F(TextFxTest, KeepShapeOperationsOnlyFlipTheOffBit)
{
    SetCursorShape('C', 'S');
    HideCursorKeepShape();
    EXPECT_EQ(BiosShape(), std::make_pair(0x26, 7));
    EXPECT_FALSE(Cursor().visible);
    HideCursorKeepShape();
    EXPECT_EQ(BiosShape(), std::make_pair(0x26, 7));
    ShowCursorKeepShape();
    EXPECT_EQ(BiosShape(), std::make_pair(6, 7));
    EXPECT_TRUE(Cursor().visible);
    ShowCursorKeepShape();
    EXPECT_EQ(BiosShape(), std::make_pair(6, 7));
}

}   // namespace
