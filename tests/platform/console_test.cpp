// The console: output, cursor, colours, keys and the ways out.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/speaker.h"

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetHost(&clock);
        PowerOn();
        ConsoleStart();
    }
    void TearDown() override { SetHost(nullptr); }

    static uint16_t Cell(int column, int row) { return PeekW(0xB800, static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2)); }
    VirtualClockHost clock;
};

TEST_F(ConsoleTest, StartsFromTheCellUnderTheCursor)
{
    EXPECT_EQ(StartAttr, 0x07);
    EXPECT_EQ(StartMode, 3);
    EXPECT_EQ(TextAttr, 0x07);
    PokeW(0xB800, 0, 0x9E20);   // blinking yellow on blue under the cursor
    ConsoleStart();
    EXPECT_EQ(StartAttr, 0x1E);
    EXPECT_EQ(Cell(1, 1), 0x9E20);   // a text mode is kept as it is, screen and all

    // A machine left in a graphics mode is put back into 80x25 colour text.
    Regs r;
    r.ah = 0x00;
    r.al = 0x13;
    Int10(r);
    ConsoleStart();
    EXPECT_EQ(StartMode, 3);
    EXPECT_EQ(PeekB(kBdaSegment, kBdaVideoMode), 3);
    EXPECT_EQ(StartAttr, 0x07);
    EXPECT_EQ(Cell(1, 1), 0x0720);
}

TEST_F(ConsoleTest, ColourSettersMask)
{
    struct Case {
        uint8_t before;
        bool fore;
        uint8_t colour;
        uint8_t after;
    };
    const Case cases[] = {
        {0x8F, true, 0x04, 0x04},   // foreground keeps only the background bits
        {0x17, true, 0x0E, 0x1E}, {0x8F, false, 13, 0xDF},   // background takes colour & 7, keeps blink
        {0x07, false, 14, 0x67},  {0x70, false, 0, 0x00},
    };
    for (const Case& c : cases) {
        TextAttr = c.before;
        if (c.fore)
            SetForeground(c.colour);
        else
            SetBackground(c.colour);
        EXPECT_EQ(TextAttr, c.after) << std::hex << int{c.before} << " " << int{c.colour};
    }
}

TEST_F(ConsoleTest, TextWrapsAfterColumn80AndScrollsAfterRow25)
{
    TextAttr = 0x1F;
    MoveCursor(79, 3);
    PutText("abc");
    EXPECT_EQ(Cell(79, 3), 0x1F61);
    EXPECT_EQ(Cell(80, 3), 0x1F62);
    EXPECT_EQ(Cell(1, 4), 0x1F63);
    EXPECT_EQ(CursorColumn(), 2);
    EXPECT_EQ(CursorRow(), 4);

    MoveCursor(1, 1);
    PutText("top");
    MoveCursor(80, 25);
    TextAttr = 0x20;
    PutText("Z");   // the last cell: the screen scrolls up one row
    EXPECT_EQ(Cell(80, 24), 0x205A);
    EXPECT_EQ(Cell(1, 25), 0x2020);   // the new row is blank in TextAttr
    EXPECT_EQ(Cell(1, 3), 0x1F63);   // row 4 moved to row 3
    EXPECT_NE(Cell(1, 1) & 0xFF, 't');
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ConsoleTest, ControlBytesLeaveNoGlyph)
{
    MoveCursor(10, 5);
    PutText("ab\x08X");   // backspace: X over b
    EXPECT_EQ(Cell(11, 5) & 0xFF, 'X');
    PutText("\x07");   // bell: nothing at all
    EXPECT_EQ(CursorColumn(), 12);
    EXPECT_EQ(Cell(12, 5), 0x0720);
    PutText("\rY");   // carriage return: column 1
    EXPECT_EQ(Cell(1, 5) & 0xFF, 'Y');
    PutText("\nZ");   // line feed: next row, same column
    EXPECT_EQ(Cell(2, 6) & 0xFF, 'Z');
    MoveCursor(1, 7);
    PutText("\x08");   // not past column 1
    EXPECT_EQ(CursorColumn(), 1);
    MoveCursor(5, 25);
    NewLine();   // at row 25 a line end scrolls
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(Cell(2, 5) & 0xFF, 'Z');   // row 6 moved up to row 5
}

// The bell sounds the speaker without waiting; a bell while it sounds makes
// it sound a bell's time after that one instead of stacking; power-on is
// silence with no bells counted.
TEST_F(ConsoleTest, TheBellSoundsTheSpeakerWithoutWaiting)
{
    constexpr int64_t kMs = 1'000'000;
    EXPECT_EQ(SpeakerBells(), 0u);
    PutText("a\ab");
    EXPECT_EQ(clock.nowNs, 0);
    EXPECT_EQ(Cell(2, 1) & 0xFF, 'b');
    clock.nowNs = 50 * kMs;
    PutChar(7);
    clock.nowNs = 400 * kMs;
    PutText("\a\a");
    EXPECT_EQ(SpeakerBells(), 4u);
    ASSERT_EQ(SpeakerSpans().size(), 2u);
    EXPECT_EQ(SpeakerSpans()[0].onNs, 0);
    EXPECT_EQ(SpeakerSpans()[0].offNs, (50 + kBellMs) * kMs);
    EXPECT_EQ(SpeakerSpans()[1].onNs, 400 * kMs);
    EXPECT_EQ(SpeakerSpans()[1].offNs, (400 + kBellMs) * kMs);
    EXPECT_TRUE(SpeakerSounding(400 * kMs));
    EXPECT_TRUE(SpeakerSounding((400 + kBellMs) * kMs - 1));
    EXPECT_FALSE(SpeakerSounding((400 + kBellMs) * kMs));
    PowerOn();
    EXPECT_EQ(SpeakerBells(), 0u);
    EXPECT_TRUE(SpeakerSpans().empty());
}

TEST_F(ConsoleTest, MoveCursorIgnoresPositionsOffTheScreen)
{
    MoveCursor(7, 8);
    for (auto [c, r] : {std::pair{0, 8}, {81, 8}, {7, 0}, {7, 26}}) {
        MoveCursor(c, r);
        EXPECT_EQ(CursorColumn(), 7);
        EXPECT_EQ(CursorRow(), 8);
    }
}

TEST_F(ConsoleTest, ClearScreenUsesTextAttrAndHomesTheCursor)
{
    TextAttr = 0x4E;
    MoveCursor(40, 12);
    ClearScreen();
    EXPECT_EQ(Cell(1, 1), 0x4E20);
    EXPECT_EQ(Cell(80, 25), 0x4E20);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ConsoleTest, ExtendedKeysGiveZeroThenTheScanCode)
{
    PushKey({0, 80});
    PushKey({'x', 0x2D});
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(GetKey(), 0);
    EXPECT_TRUE(KeyWaiting());   // the scan code is still to come
    EXPECT_EQ(GetKey(), 80);
    EXPECT_EQ(GetKey(), 'x');
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(ConsoleTest, PauseAdvancesTheClock)
{
    Pause(1500);
    EXPECT_EQ(clock.nowNs, 1'500'000'000);
}

TEST_F(ConsoleTest, RuntimeErrorLineAndExitCode)
{
    EXPECT_EQ(RuntimeErrorLine(2, 0), "Runtime error 002 at 0000:0000.");
    EXPECT_EQ(RuntimeErrorLine(101, 0x0001'00AF), "Runtime error 101 at 0001:00AF.");
    try {
        RuntimeError(100, 0x1234'5678);
        FAIL();
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 100);
        EXPECT_EQ(e.message, "Runtime error 100 at 1234:5678.\n");
    }
    try {
        Terminate(0);
        FAIL();
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
        EXPECT_TRUE(e.message.empty());
    }
}

TEST_F(ConsoleTest, CtrlBreakIsNoticedAtTheNextKeyReadOrOutput)
{
    for (bool atOutput : {false, true}) {
        PowerOn();
        ConsoleStart();
        PushKey({'a', 0x1E});
        PressCtrlBreak();
        EXPECT_EQ(KeysBuffered(), 0);   // the buffer was emptied
        // A program that only polls must still go on to GetKey (a menu idling
        // in its ticker would otherwise never stop).
        EXPECT_TRUE(KeyWaiting());
        try {
            if (atOutput)
                PutText("x");
            else
                GetKey();
            FAIL();
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, 255);
        }
        EXPECT_EQ(Cell(1, 1) & 0xFF, '^');
        EXPECT_EQ(Cell(2, 1) & 0xFF, 'C');
        EXPECT_EQ(CursorRow(), 2);
        EXPECT_EQ(CursorColumn(), 1);
    }
}

TEST_F(ConsoleTest, SetTextModeClearsAndTakesStartAttr)
{
    StartAttr = 0x1F;
    TextAttr = 0x4F;
    PutText("hello");
    SetTextMode(3);
    EXPECT_EQ(TextAttr, 0x1F);
    EXPECT_EQ(Cell(1, 1), 0x0720);
    EXPECT_EQ(CursorColumn(), 1);
}

}   // namespace
