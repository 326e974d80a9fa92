// The terminal cell diff: what TerminalPainter writes, played back on a small
// model of a terminal, must give the new frame, and must stay short.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "content/issue.h"
#include "content/picture_block.h"
#include "frontend/core/frame_pacer.h"
#include "frontend/core/render.h"
#include "frontend/core/scaling.h"
#include "frontend/headless/scripted_host.h"
#include "frontend/terminal/rows.h"
#include "frontend/terminal/screen.h"
#include "platform/adapter.h"
#include "platform/bios.h"
#include "platform/codepage.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "tests/support/run.h"

namespace {

// Enough of a VT100/xterm to play back the painter's output: cursor moves
// (CUP, CHA, CUF, CR, LF, HT to the tab stops, which HTS sets and TBC
// clears), SGR colours (24-bit, 256, 16, 8 with bold), the looks that
// stand in for colours where there are none (bold, underline, reverse),
// delete and insert character, erase in display, in line and of characters
// (in the background colour, as with bce).
struct TestTerminal {
    struct Cell {
        std::string text = " ";
        uint32_t fg = kDefaultColour, bg = kDefaultColour;
        bool blink = false;   // written with SGR 5 in effect
    };
    int columns, rows;
    std::vector<Cell> cells;
    int column = 0, row = 0;
    uint32_t fg = kDefaultColour, bg = kDefaultColour;
    bool bold = false, underline = false, reverse = false;
    bool blink = false;
    bool cursorVisible = true;
    std::vector<bool> stops;   // a tab stop at each eighth column, as a terminal starts

    TestTerminal(int c, int r) : columns(c), rows(r), cells(static_cast<size_t>(c * r)), stops(static_cast<size_t>(c))
    {
        for (int i = 8; i < c; i += 8) stops[static_cast<size_t>(i)] = true;
    }
    // The text colour a cell gets: bold makes one of the first eight bright.
    uint32_t Ink() const
    {
        if (fg == kDefaultColour && bold) return kLookColour | kLookBold;
        if ((fg & 0xFF000000) != 0x03000000) return fg;
        return 0x01000000u | ((fg & 0xFF) + (bold ? 8 : 0));
    }
    // The background a cell gets: without colours, its look.
    uint32_t Paper() const
    {
        if (bg != kDefaultColour) return bg;
        return reverse ? kLookColour | kLookReverse : underline ? kLookColour | kLookUnderline : bg;
    }
    Cell& At(int c, int r) { return cells[static_cast<size_t>(r * columns + c)]; }

    void Sgr(const std::vector<int>& p)
    {
        for (size_t i = 0; i < p.size(); ++i) {
            const int v = p[i];
            if (v == 0)
                fg = bg = kDefaultColour, bold = underline = reverse = blink = false;
            else if (v == 1)
                bold = true;
            else if (v == 4 || v == 24)
                underline = v == 4;
            else if (v == 7 || v == 27)
                reverse = v == 7;
            else if (v == 5)
                blink = true;
            else if (v == 25)
                blink = false;
            else if (v == 22)
                bold = false;
            else if (v >= 30 && v <= 37)
                fg = 0x03000000u | static_cast<uint32_t>(v - 30);   // marked: bold brightens it
            else if (v >= 90 && v <= 97)
                fg = 0x01000000u | static_cast<uint32_t>(v - 90 + 8);
            else if (v >= 40 && v <= 47)
                bg = 0x01000000u | static_cast<uint32_t>(v - 40);
            else if (v >= 100 && v <= 107)
                bg = 0x01000000u | static_cast<uint32_t>(v - 100 + 8);
            else if (v == 39)
                fg = kDefaultColour;
            else if (v == 49)
                bg = kDefaultColour;
            else if ((v == 38 || v == 48) && i + 1 < p.size()) {
                uint32_t colour = 0;
                if (p[i + 1] == 2 && i + 4 < p.size()) {
                    colour = static_cast<uint32_t>(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
                    i += 4;
                } else if (p[i + 1] == 5 && i + 2 < p.size()) {
                    colour = 0x01000000u | static_cast<uint32_t>(p[i + 2]);   // palette index, marked
                    i += 2;
                } else {
                    ADD_FAILURE() << "bad SGR colour";
                }
                (v == 38 ? fg : bg) = colour;
            } else {
                ADD_FAILURE() << "unexpected SGR " << v;
            }
        }
    }

    void Csi(const std::string& params, char intermediate, char final)
    {
        if (!params.empty() && params[0] == '?') return;   // modes: alternate screen, cursor, autowrap
        if (intermediate == ' ' && final == 'q') return;   // cursor shape
        std::vector<int> p;
        std::string number;
        for (char c : params + ";") {
            if (c == ';') {
                p.push_back(number.empty() ? -1 : std::stoi(number));
                number.clear();
            } else {
                number += c;
            }
        }
        const auto arg = [&](size_t i, int fallback) { return i < p.size() && p[i] >= 0 ? p[i] : fallback; };
        switch (final) {
        case 'H':
            row = arg(0, 1) - 1;
            column = arg(1, 1) - 1;
            break;
        case 'G': column = arg(0, 1) - 1; break;
        case 'C': column = std::min(columns - 1, column + arg(0, 1)); break;
        case 'g':
            if (arg(0, 0) == 3) stops.assign(stops.size(), false);
            if (arg(0, 0) == 0) stops[static_cast<size_t>(column)] = false;
            break;
        case 'P':
            for (int i = column; i < columns; ++i) At(i, row) = i + 1 < columns ? At(i + 1, row) : Cell{" ", Ink(), Paper()};
            break;
        case '@':
            for (int i = columns - 1; i > column; --i) At(i, row) = At(i - 1, row);
            At(column, row) = Cell{" ", Ink(), Paper()};
            break;
        case 'J': {   // 0: from the cursor to the end, 1: from the start to the cursor, 2: all
            const int at = row * columns + column, mode = arg(0, 0);
            for (int i = 0; i < columns * rows; ++i) {
                if (mode == 2 || (mode == 0 && i >= at) || (mode == 1 && i <= at))
                    cells[static_cast<size_t>(i)] = Cell{" ", Ink(), Paper()};
            }
            break;
        }
        case 'K': {   // the same within the line
            const int mode = arg(0, 0);
            for (int i = 0; i < columns; ++i) {
                if (mode == 2 || (mode == 0 && i >= column) || (mode == 1 && i <= column)) At(i, row) = Cell{" ", Ink(), Paper()};
            }
            break;
        }
        case 'X':   // erase characters from the cursor, which stays
            for (int i = column; i < std::min(columns, column + arg(0, 1)); ++i) At(i, row) = Cell{" ", Ink(), Paper()};
            break;
        case 'm': {
            std::vector<int> values;
            for (int v : p) values.push_back(v < 0 ? 0 : v);
            Sgr(values);
            break;
        }
        default: ADD_FAILURE() << "unexpected CSI final " << final;
        }
    }

    void Play(const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == 'H') {
                stops[static_cast<size_t>(column)] = true;   // HTS
                i += 2;
            } else if (b == 0x1B) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
                size_t j = i + 2;
                std::string params;
                while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';' || bytes[j] == '?')) {
                    params += bytes[j++];
                }
                char intermediate = 0;
                if (j < bytes.size() && bytes[j] == ' ') intermediate = bytes[j++];
                ASSERT_LT(j, bytes.size());
                Csi(params, intermediate, bytes[j]);
                i = j + 1;
            } else if (b == '\r') {
                column = 0;
                ++i;
            } else if (b == '\n') {
                row = std::min(rows - 1, row + 1);
                ++i;
            } else if (b == '\t') {
                // To the next tab stop, or the last column where none is left.
                do ++column;
                while (column < columns - 1 && !stops[static_cast<size_t>(column)]);
                column = std::min(column, columns - 1);
                ++i;
            } else {
                const size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                ASSERT_LT(column, columns) << "wrote past the last column";
                At(column, row) = Cell{bytes.substr(i, length), Ink(), Paper(), blink};
                if (column < columns - 1) ++column;   // autowrap off: stays on the last column
                i += length;
            }
        }
    }

    // Whether the terminal shows `frame` (colours compared as the painter wrote them).
    void ExpectShows(const TerminalFrame& frame, bool trueColour = true)
    {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const TerminalCell& want = frame.At(c, r);
                const Cell& got = At(c, r);
                const auto colour = [&](uint32_t v) {
                    return trueColour || v == kDefaultColour ? v : 0x01000000u | static_cast<uint32_t>(Xterm256(v));
                };
                ASSERT_EQ(got.text, CodePageUtf8(want.code)) << "cell " << c << "," << r;
                ASSERT_EQ(got.fg, colour(want.fg)) << "cell " << c << "," << r;
                ASSERT_EQ(got.bg, colour(want.bg)) << "cell " << c << "," << r;
            }
        }
    }
};

TerminalFrame Filled(int columns, int rows, uint32_t fg, uint32_t bg)
{
    TerminalFrame frame;
    frame.Resize(columns, rows);
    for (TerminalCell& cell : frame.cells) cell = {' ', fg, bg};
    return frame;
}

int Count(const std::string& haystack, const std::string& needle)
{
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

TEST(TerminalPainter, FirstFrameDrawsEverythingAndAnUnchangedFrameNothing)
{
    TerminalFrame frame = Filled(80, 25, 0xAAAAAA, 0x000000);
    frame.At(3, 2).code = 'X';
    TerminalPainter painter(true);
    TestTerminal terminal(80, 25);
    terminal.Play(painter.Update(frame));
    terminal.ExpectShows(frame);
    EXPECT_EQ(painter.Update(frame), "");
}

TEST(TerminalPainter, ChangedCellIsTheOnlyOneWritten)
{
    TerminalFrame frame = Filled(80, 25, 0xAAAAAA, 0x000000);
    TerminalPainter painter(true);
    TestTerminal terminal(80, 25);
    terminal.Play(painter.Update(frame));
    frame.At(40, 12).code = 'Q';
    const std::string bytes = painter.Update(frame);
    EXPECT_EQ(bytes, "\x1b[13;41HQ");
    terminal.Play(bytes);
    terminal.ExpectShows(frame);
}

TEST(TerminalPainter, RunOfOneColourHasOneColourChange)
{
    TerminalFrame frame = Filled(80, 25, 0xAAAAAA, 0x000000);
    TerminalPainter painter(true);
    TestTerminal terminal(80, 25);
    terminal.Play(painter.Update(frame));
    for (int c = 10; c < 30; ++c) frame.At(c, 5) = {'#', 0xFFFF55, 0x0000AA};
    const std::string bytes = painter.Update(frame);
    EXPECT_EQ(Count(bytes, "\x1b["), 2) << "one move and one colour change";
    EXPECT_EQ(Count(bytes, "38;2;255;255;85"), 1);
    terminal.Play(bytes);
    terminal.ExpectShows(frame);
}

TEST(TerminalPainter, NearbyChangesAreJoinedWithoutLongMoves)
{
    TerminalFrame frame = Filled(80, 25, 0xAAAAAA, 0x000000);
    TerminalPainter painter(true);
    TestTerminal terminal(80, 25);
    terminal.Play(painter.Update(frame));
    frame.At(10, 3).code = 'a';
    frame.At(12, 3).code = 'b';   // one unchanged cell in between: rewritten, not jumped over
    const std::string bytes = painter.Update(frame);
    EXPECT_EQ(bytes, "\x1b[4;11Ha b");
    terminal.Play(bytes);
    terminal.ExpectShows(frame);
}

TEST(TerminalPainter, TickerStepUsesDeleteCharacter)
{
    // A ticker in columns 11-70 of a row with a border cell on each side.
    const std::string text = "Witajcie w pierwszym numerze! Kolejny numer juz wkrotce, piszcie do nas... ";
    TerminalFrame frame = Filled(80, 25, 0xAAAAAA, 0x000000);
    frame.At(10, 23) = {'|', 0x5555FF, 0x000000};
    frame.At(71, 23) = {'|', 0x5555FF, 0x000000};
    TerminalPainter painter(true);
    TestTerminal terminal(80, 25);
    size_t total = 0;
    for (int step = 0; step < 50; ++step) {
        for (int c = 0; c < 60; ++c) {
            frame.At(11 + c, 23) = {static_cast<uint8_t>(text[(step + c) % text.size()]), 0xFFFFFF, 0xAA0000};
        }
        const std::string bytes = painter.Update(frame);
        terminal.Play(bytes);
        terminal.ExpectShows(frame);
        if (step > 0) {
            total += bytes.size();
            EXPECT_EQ(Count(bytes, "\x1b[P"), 1);
        }
    }
    EXPECT_LT(total / 49, 40u) << "bytes per step";
}

// After the terminal was cleared the painter starts from blanks in the
// terminal's own colours: a screen in the middle of a big terminal costs what
// it costs in a terminal of its own size, and plays back exactly.
TEST(TerminalPainter, AfterAClearOnlyTheScreenIsWrittenWhateverTheTerminalSize)
{
    const auto screenIn = [](int columns, int rows) {
        TerminalFrame frame;
        frame.Resize(columns, rows);
        const int left = (columns - 80) / 2, top = (rows - 25) / 2;
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 80; ++c)
                frame.At(left + c, top + r) = {static_cast<uint8_t>('a' + (r + c) % 26), 0xAAAAAA, 0x000000};
        }
        return frame;
    };
    size_t small = 0;
    for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{200, 60}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        const TerminalFrame frame = screenIn(columns, rows);
        TerminalPainter painter(true);
        painter.Cleared();
        TestTerminal terminal(columns, rows);
        const std::string bytes = painter.Update(frame);
        terminal.Play(bytes);
        terminal.ExpectShows(frame);
        if (small == 0) small = bytes.size();
        EXPECT_LE(bytes.size(), small * 105 / 100);
        // Cleared again, as after a resize: the same again, not more.
        painter.Cleared();
        TestTerminal cleared(columns, rows);
        const std::string again = painter.Update(frame);
        cleared.Play(again);
        cleared.ExpectShows(frame);
        EXPECT_EQ(again.size(), bytes.size());
    }
}

// A ticker across the whole row: the step goes back to column 1 with a
// carriage return, deletes a character and writes the one that came in.
TEST(TerminalPainter, FullRowTickerStepIsTenBytes)
{
    const std::string text = "Witajcie w pierwszym numerze! Kolejny numer juz wkrotce, piszcie do nas... Zapraszamy!";
    TerminalFrame frame = Filled(80, 25, 0xAAAAAA, 0x000000);
    TerminalPainter painter(true);
    TestTerminal terminal(80, 25);
    for (int step = 0; step < 5; ++step) {
        for (int c = 0; c < 80; ++c) frame.At(c, 23) = {static_cast<uint8_t>(text[(step + c) % text.size()]), 0xFFFFFF, 0xAA0000};
        frame.cursor = {};
        const std::string bytes = painter.Update(frame);
        terminal.Play(bytes);
        terminal.ExpectShows(frame);
        if (step >= 2) {
            EXPECT_EQ(bytes.size(), 10u) << testing::PrintToString(bytes);
        }
    }
}

TEST(TerminalPainter, RandomChangesAlwaysPlayBackToTheFrame)
{
    std::mt19937 random(7);
    const uint32_t palette[] = {0x000000, 0xAAAAAA, 0xFF5555, 0x55FF55, kDefaultColour};
    for (const bool trueColour : {true, false}) {
        TerminalFrame frame = Filled(90, 30, 0xAAAAAA, 0x000000);
        TerminalPainter painter(trueColour);
        TestTerminal terminal(90, 30);
        for (int round = 0; round < 40; ++round) {
            const int changes = static_cast<int>(random() % 200);
            for (int i = 0; i < changes; ++i) {
                TerminalCell& cell = frame.cells[random() % frame.cells.size()];
                cell = {static_cast<uint8_t>(random() % 256), palette[random() % 5], palette[random() % 5]};
            }
            if (round % 5 == 0) {   // and a shifted row now and then
                for (int c = 5; c < 60; ++c) frame.At(c, 7) = frame.At(c + 1, 7);
            }
            if (round == 20) painter.Invalidate();
            if (round == 30) {
                painter.Cleared();
                terminal = TestTerminal(90, 30);   // as the clear left it
            }
            terminal.Play(painter.Update(frame));
            terminal.ExpectShows(frame, trueColour);
        }
    }
}

TEST(TerminalPainter, CursorShownWhereTheFrameHasIt)
{
    TerminalFrame frame = Filled(80, 25, 0xAAAAAA, 0x000000);
    frame.cursor = {true, 5, 6, false};
    TerminalPainter painter(true);
    TestTerminal terminal(80, 25);
    const std::string bytes = painter.Update(frame);
    terminal.Play(bytes);
    EXPECT_EQ(terminal.column, 5);
    EXPECT_EQ(terminal.row, 6);
    EXPECT_NE(bytes.find("\x1b[?25h"), std::string::npos);
    frame.cursor.visible = false;
    EXPECT_EQ(painter.Update(frame), "\x1b[?25l");
}

TEST(Xterm256, ExactCubeAndGreyColoursMapToThemselves)
{
    EXPECT_EQ(Xterm256(0x000000), 16);
    EXPECT_EQ(Xterm256(0xFFFFFF), 231);
    EXPECT_EQ(Xterm256(0xFF0000), 196);
    EXPECT_EQ(Xterm256(0x5F87AF), 16 + 36 * 1 + 6 * 2 + 3);
    EXPECT_EQ(Xterm256(0x080808), 232);
    EXPECT_EQ(Xterm256(0x767676), 243);
    EXPECT_EQ(Xterm256(0xAAAAAA), 248);   // light grey: nearer the ramp than the cube
}

// Frames built from the adapter.
class TerminalFrameFromAdapter : public testing::Test {
protected:
    void SetUp() override { PowerOn(); }
    static void PutCell(int column, int row, uint8_t code, uint8_t attribute)
    {
        const auto offset = static_cast<uint16_t>((row * 80 + column) * 2);
        PokeB(kSegmentColourText, offset, code);
        PokeB(kSegmentColourText, static_cast<uint16_t>(offset + 1), attribute);
    }
    static void SetDac(uint8_t entry, uint8_t r, uint8_t g, uint8_t b)
    {
        OutB(kPortDacWriteIndex, entry);
        OutB(kPortDacData, r);
        OutB(kPortDacData, g);
        OutB(kPortDacData, b);
    }
};

TEST_F(TerminalFrameFromAdapter, DacChangeRecoloursEveryCellUsingTheEntry)
{
    PutCell(0, 0, 'A', 0x1E);   // yellow on blue
    PutCell(5, 3, 'B', 0x1E);
    PutCell(9, 9, 'C', 0x0E);   // yellow on black
    PutCell(20, 20, 'D', 0x07);   // untouched
    TerminalFrame frame;
    BuildTerminalFrame(frame, 80, 25, 0);
    TerminalPainter painter(true);
    TestTerminal terminal(80, 25);
    terminal.Play(painter.Update(frame));

    SetDac(TextColourToDac(14), 63, 0, 0);   // yellow becomes red
    BuildTerminalFrame(frame, 80, 25, 0);
    EXPECT_EQ(frame.At(0, 0).fg, 0xFF0000u);
    EXPECT_EQ(frame.At(9, 9).fg, 0xFF0000u);
    const std::string bytes = painter.Update(frame);
    terminal.Play(bytes);
    terminal.ExpectShows(frame);
    EXPECT_NE(bytes.find("A"), std::string::npos);
    EXPECT_NE(bytes.find("B"), std::string::npos);
    EXPECT_NE(bytes.find("C"), std::string::npos);
    EXPECT_EQ(bytes.find("D"), std::string::npos);
    EXPECT_LT(bytes.size(), 80u);
}

TEST_F(TerminalFrameFromAdapter, BlinkingCellLosesItsForegroundHalfTheTime)
{
    PutCell(2, 2, 'Z', 0x9F);   // blinking white on blue
    TerminalFrame frame;
    EXPECT_TRUE(BuildTerminalFrame(frame, 80, 25, 0));
    EXPECT_EQ(frame.At(2, 2).fg, 0xFFFFFFu);
    EXPECT_EQ(frame.At(2, 2).bg, 0x0000AAu);   // three background bits with blink on
    BuildTerminalFrame(frame, 80, 25, 16);
    EXPECT_EQ(frame.At(2, 2).fg, 0x0000AAu);
    BuildTerminalFrame(frame, 80, 25, 32);
    EXPECT_EQ(frame.At(2, 2).fg, 0xFFFFFFu);
}

// Where the terminal blinks text itself the cell keeps its colours in every
// phase and is marked to blink, and the picture no longer changes with the
// phase; a cell that does not blink is not marked.
TEST_F(TerminalFrameFromAdapter, ATerminalThatBlinksGetsBlinkingCellsInTheirColours)
{
    PutCell(2, 2, 'Z', 0x9F);   // blinking white on blue
    PutCell(3, 2, 'Y', 0x1F);   // white on blue, steady
    for (const int64_t frameNumber : {0, 16, 32, 48}) {
        SCOPED_TRACE(frameNumber);
        TerminalFrame frame;
        EXPECT_FALSE(BuildTerminalFrame(frame, 80, 25, frameNumber, nullptr, nullptr, true));
        EXPECT_EQ(frame.At(2, 2).fg, 0xFFFFFFu);
        EXPECT_EQ(frame.At(2, 2).bg, 0x0000AAu);
        EXPECT_TRUE(frame.At(2, 2).blink);
        EXPECT_FALSE(frame.At(3, 2).blink);
        EXPECT_EQ(frame.At(3, 2).fg, 0xFFFFFFu);
        // Without the terminal's blink: as before, and nothing marked.
        TerminalFrame own;
        EXPECT_TRUE(BuildTerminalFrame(own, 80, 25, frameNumber));
        EXPECT_FALSE(own.At(2, 2).blink);
        EXPECT_EQ(own.At(2, 2).fg, (frameNumber / 16) % 2 == 0 ? 0xFFFFFFu : 0x0000AAu);
    }
}

// The request to enlarge a terminal of `size` as each edition words it.
struct Request {
    const char* edition;
    std::string before, between, after;   // around the size needed and the size there is
    std::string For(const std::string& size) const { return before + "80x24" + between + size + after; }
};
const Request kRequests[] = {
    {"pl", "Powiększ terminal do co najmniej ", " (teraz ma ", ")."},
    {"en", "Please enlarge the terminal to at least ", " (it is ", " now)."},
};

// Row `row` of `frame` in UTF-8, trailing blanks dropped.
std::string FrameRow(const TerminalFrame& frame, int row)
{
    std::string line;
    for (int c = 0; c < frame.columns; ++c) line += CodePageUtf8(frame.At(c, row).code);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

TEST_F(TerminalFrameFromAdapter, SmallTerminalGetsOneLineRequestInTheEditionsWords)
{
    for (const Request& request : kRequests) {
        SCOPED_TRACE(request.edition);
        ASSERT_TRUE(ChooseEdition(request.edition));
        TerminalFrame frame;
        BuildTerminalFrame(frame, 70, 20, 0);
        EXPECT_EQ(FrameRow(frame, 0), request.For("70x20"));
        EXPECT_EQ(FrameRow(frame, 1), "");
        EXPECT_FALSE(frame.cursor.visible);
    }
    ASSERT_TRUE(ChooseEdition("pl"));
}

// At every width from 20 columns the request fits: whole words in lines no
// wider than the terminal, saying the size needed and the size now.
TEST_F(TerminalFrameFromAdapter, RequestWrapsToAnyWidthFromTwentyColumns)
{
    for (const Request& request : kRequests) {
        ASSERT_TRUE(ChooseEdition(request.edition));
        for (int columns = 20; columns < 80; ++columns) {
            SCOPED_TRACE(std::string(request.edition) + " " + std::to_string(columns));
            TerminalFrame frame;
            BuildTerminalFrame(frame, columns, 10, 0);
            std::string joined;
            int row = 0;
            for (; row < 10; ++row) {
                const std::string line = FrameRow(frame, row);
                if (line.empty()) break;
                joined += (row ? " " : "") + line;
            }
            EXPECT_EQ(joined, request.For(std::to_string(columns) + "x10"));
            for (; row < 10; ++row) {
                for (int c = 0; c < columns; ++c) EXPECT_EQ(frame.At(c, row).code, ' ') << c << "," << row;
            }
        }
    }
    ASSERT_TRUE(ChooseEdition("pl"));
}

// In a terminal larger than 80x25 the screen and its cursor sit in the
// middle; around them the terminal keeps its own colours.
TEST_F(TerminalFrameFromAdapter, TextScreenIsCentredInALargerTerminal)
{
    PutCell(0, 0, 'A', 0x1E);
    PutCell(79, 24, 'Z', 0x4F);
    TerminalFrame small, large;
    BuildTerminalFrame(small, 80, 25, 0);
    BuildTerminalFrame(large, 120, 40, 0);
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 120; ++column) {
            const bool inside = column >= 20 && column < 100 && row >= 7 && row < 32;
            const TerminalCell& cell = large.At(column, row);
            if (inside) {
                EXPECT_EQ(cell, small.At(column - 20, row - 7)) << column << "," << row;
            } else {
                EXPECT_EQ(cell, TerminalCell{}) << column << "," << row;
            }
        }
    }
    EXPECT_EQ(large.At(20, 7).code, 'A');
    EXPECT_EQ(large.At(99, 31).code, 'Z');
    EXPECT_EQ(large.cursor.column, small.cursor.column + 20);
    EXPECT_EQ(large.cursor.row, small.cursor.row + 7);
}

// A terminal of 24 rows leaves out the row that shows nothing, the first or
// the last where either does, keeps a choice while it stays blank, and
// shows the other 24 rows in order.
TEST_F(TerminalFrameFromAdapter, TwentyFourRowsLeaveOutABlankRow)
{
    struct Case {
        const char* what;
        std::vector<int> filled;   // rows (from 0) with a character in them
        int previous;
        int leftOut;
    };
    const Case cases[] = {
        {"a page: the first row blank", {1, 2, 23, 24}, -1, 0},
        {"the menu: the last row blank", {0, 1, 23}, -1, 24},
        {"both blank: the first", {5}, -1, 0},
        {"the last kept while blank", {5}, 24, 24},
        {"an inner row kept only while no edge is", {0, 24}, 7, 7},
        {"an inner one left when an edge is blank", {0}, 7, 24},
        {"none at the edges: the one nearest",
         [] {
             std::vector<int> v;
             for (int r = 0; r < 25; ++r)
                 if (r != 22) v.push_back(r);
             return v;
         }(),
         -1, 22},
        {"nothing blank: the first",
         [] {
             std::vector<int> v;
             for (int r = 0; r < 25; ++r) v.push_back(r);
             return v;
         }(),
         -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PowerOn();
        Regs hide;   // the cursor off, as the program keeps it: a row with the cursor is never blank
        hide.ah = 0x01;
        hide.ch = 0x20;
        Int10(hide);
        for (int row : c.filled) PutCell(10, row, static_cast<uint8_t>('A' + row), 0x07);
        int leftOut = c.previous;
        TerminalFrame frame;
        BuildTerminalFrame(frame, 80, 24, 0, nullptr, &leftOut);
        EXPECT_EQ(leftOut, c.leftOut);
        for (int row = 0; row < 25; ++row) {
            if (row == c.leftOut) continue;
            const bool filled = std::find(c.filled.begin(), c.filled.end(), row) != c.filled.end();
            EXPECT_EQ(frame.At(10, row - (row > c.leftOut ? 1 : 0)).code, filled ? 'A' + row : ' ') << row;
        }
    }
    // A row in one colour with no character is blank; a coloured bar with a
    // character in it, or two backgrounds, is not.
    PowerOn();
    EXPECT_FALSE(TextRowIsBlank(TextLookAt(0), 0)) << "the cursor stands there";
    for (int column = 0; column < 80; ++column) PutCell(column, 3, ' ', 0x10);
    EXPECT_TRUE(TextRowIsBlank(TextLookAt(0), 3));
    PutCell(40, 3, ' ', 0x20);
    EXPECT_FALSE(TextRowIsBlank(TextLookAt(0), 3));
}

TEST_F(TerminalFrameFromAdapter, GraphicsModeIsHalfBlocksAtFourToThree)
{
    Regs r;
    r.ah = 0x00;
    r.al = 0x13;
    Int10(r);
    for (int x = 0; x < 320; ++x) {
        for (int y = 0; y < 200; ++y) {
            PokeB(kSegmentGraphics, static_cast<uint16_t>(y * 320 + x), y < 100 ? 4 : 1);   // red over blue
        }
    }
    TerminalFrame frame;
    BuildTerminalFrame(frame, 80, 25, 0);
    // 66 cells wide (25 rows of two pixels at 4:3), centred.
    int left = 80, right = -1;
    for (int c = 0; c < 80; ++c) {
        if (frame.At(c, 0).code == 0xDF) {
            left = std::min(left, c);
            right = std::max(right, c);
        }
    }
    EXPECT_EQ(right - left + 1, 66);
    EXPECT_EQ(left, 7);
    EXPECT_EQ(frame.At(40, 0).fg, 0xAA0000u);
    EXPECT_EQ(frame.At(40, 24).bg, 0x0000AAu);
}

TEST(TextScreenForShell, KeepsRowsUpToTheLastNonBlankAndDropsTrailingBlanks)
{
    TerminalFrame text = Filled(80, 25, 0xAAAAAA, 0x000000);
    const char banner[] = "VOX #1";
    for (int i = 0; banner[i] != '\0'; ++i) text.At(i, 0) = {static_cast<uint8_t>(banner[i]), 0xFFFFFF, 0x0000AA};
    text.At(0, 2).code = '>';
    const std::string out = TextScreenForShell(text, true);
    EXPECT_EQ(Count(out, "\r\n"), 3);
    EXPECT_NE(out.find("VOX #1"), std::string::npos);
    EXPECT_NE(out.find("48;2;0;0;170"), std::string::npos);
    EXPECT_EQ(out.find("      \x1b"), std::string::npos) << "no trailing blanks";
    EXPECT_EQ(TextScreenForShell(Filled(80, 25, 0xAAAAAA, 0x000000), true), "");
}

}   // namespace

namespace {

using Colours = TerminalAbilities::Colours;

// Whether the terminal shows `frame` in the colours `painter` says the
// terminal has for it; a blank shows only its background.
void ExpectShowsNearest(TestTerminal& terminal, const TerminalFrame& frame, const TerminalPainter& painter)
{
    for (int r = 0; r < terminal.rows; ++r) {
        for (int c = 0; c < terminal.columns; ++c) {
            const TerminalCell& want = frame.At(c, r);
            const TestTerminal::Cell& got = terminal.At(c, r);
            // Without colours, text in its own background is not written.
            const uint32_t white = painter.Nearest(0xFFFFFF, false);
            const bool colourless = white == kDefaultColour || (white & 0xFF000000) == kLookColour;
            const bool hidden = colourless && Nearest16(want.fg) == Nearest16(want.bg);
            ASSERT_EQ(got.text, hidden ? std::string(" ") : CodePageUtf8(want.code)) << "cell " << c << "," << r;
            if (want.code != ' ') {
                ASSERT_EQ(got.fg, painter.Nearest(want.fg, false)) << "cell " << c << "," << r;
            }
            // The margin in the colour the terminal was erased in: the
            // screen's background where it erases in colour.
            const uint32_t paper = frame.Inside(c, r) ? painter.Nearest(want.bg, true) : painter.MarginBackground();
            ASSERT_EQ(got.bg, paper) << "cell " << c << "," << r;
        }
    }
}

// What terminfo and COLORTERM make of the terminals people use.
TEST(TerminalAbilities, FromTerminfoAndColorterm)
{
    struct Case {
        const char* term;
        const char* colorTerm;
        TerminalAbilities expected;
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, {Colours::Palette256, false, true, true}},
        {"xterm-256color", "truecolor", {Colours::TrueColour, false, true, true}},
        {"xterm-256color", "24bit", {Colours::TrueColour, false, true, true}},
        {"screen-256color", nullptr, {Colours::Palette256, false, false, true}},
        {"linux", nullptr, {Colours::Eight, true, true, true}},
        {"vt100", nullptr, {Colours::None, false, false, true}},
        // Unknown to terminfo: the ANSI sixteen, never 256 by guess.
        {"no-such-terminal", nullptr, {Colours::Sixteen, false, false, false}},
        {"no-such-terminal", "truecolor", {Colours::TrueColour, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " COLORTERM=" + (c.colorTerm != nullptr ? c.colorTerm : "(unset)"));
        const TerminalAbilities got = TerminalAbilitiesOf(c.term, c.colorTerm);
        EXPECT_EQ(static_cast<int>(got.colours), static_cast<int>(c.expected.colours));
        EXPECT_EQ(got.boldBright, c.expected.boldBright);
        EXPECT_EQ(got.eraseInColour, c.expected.eraseInColour);
        EXPECT_EQ(got.tabStops, c.expected.tabStops);
        // NO_COLOR takes the colours away and keeps the rest.
        const TerminalAbilities plain = TerminalAbilitiesOf(c.term, c.colorTerm, true);
        EXPECT_EQ(static_cast<int>(plain.colours), static_cast<int>(Colours::None));
        EXPECT_EQ(plain.eraseInColour, c.expected.eraseInColour);
        EXPECT_EQ(plain.tabStops, c.expected.tabStops);
        // Every one of these terminals has the looks that stand in for colours.
        EXPECT_TRUE(plain.bold && plain.underline && plain.reverse);
    }
}

// The colour sequences each terminal gets for yellow on blue and light grey
// on black, and that they play back as its nearest colours; vt100 and a
// terminal under NO_COLOR get none, but bold reverse for the bright text on
// a colour, and plain text again after it.
TEST(TerminalPainter, EachTerminalGetsTheColoursItCanShow)
{
    struct Case {
        const char* term;
        const char* colorTerm;
        std::vector<std::string> sequences;   // each in the output
    };
    const Case cases[] = {
        {"xterm-256color", "truecolor", {"38;2;255;255;85", "48;2;0;0;170", "38;2;170;170;170"}},
        {"xterm-256color", nullptr, {"38;5;227", "48;5;19", "38;5;248"}},
        {"screen-256color", nullptr, {"38;5;227", "48;5;19", "38;5;248"}},
        {"linux", nullptr, {"1;33", "44", "22;37", "40"}},
        {"vt100", nullptr, {"\x1b[1;7mY", "\x1b[22;27mg"}},
        {"xterm-256color", "NO_COLOR", {"\x1b[1;7mY", "\x1b[22;27mg"}},
        {"no-such-terminal", nullptr, {"93", "44", "37"}},
    };
    for (const Case& c : cases) {
        const bool noColour = c.colorTerm != nullptr && std::string(c.colorTerm) == "NO_COLOR";
        SCOPED_TRACE(c.term + std::string(c.colorTerm != nullptr ? std::string(" ") + c.colorTerm : ""));
        const TerminalAbilities abilities = TerminalAbilitiesOf(c.term, noColour ? nullptr : c.colorTerm, noColour);
        TerminalFrame frame = Filled(80, 25, 0xAAAAAA, 0x000000);
        for (int column = 0; column < 20; ++column) frame.At(column, 3) = {'Y', 0xFFFF55, 0x0000AA};
        for (int column = 20; column < 40; ++column) frame.At(column, 3) = {'g', 0xAAAAAA, 0x000000};
        TerminalPainter painter(abilities);
        painter.Cleared();
        TestTerminal terminal(80, 25);
        const std::string bytes = painter.Update(frame);
        terminal.Play(bytes);
        ExpectShowsNearest(terminal, frame, painter);
        for (const std::string& sequence : c.sequences) EXPECT_NE(bytes.find(sequence), std::string::npos) << sequence;
        if (abilities.colours == Colours::None) {
            // Not one SGR with a colour: only the reset and the looks.
            for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
                const size_t end = bytes.find_first_not_of("0123456789;", at + 2);
                if (end == std::string::npos || bytes[end] != 'm') continue;
                std::istringstream params(bytes.substr(at + 2, end - at - 2));
                for (std::string p; std::getline(params, p, ';');) {
                    EXPECT_TRUE(p == "0" || p == "1" || p == "22" || p == "7" || p == "27") << p;
                }
            }
        }
    }
}

// A fade from black to white steps through the terminal's nearest colours:
// a step that lands on the colour on show writes nothing.
TEST(TerminalPainter, FadesStepThroughTheNearestColours)
{
    for (const auto& [term, colorTerm] : {std::pair<const char*, const char*>{"xterm-256color", "truecolor"},
                                          {"xterm-256color", nullptr},
                                          {"linux", nullptr},
                                          {"vt100", nullptr}}) {
        SCOPED_TRACE(term + std::string(colorTerm != nullptr ? " truecolor" : ""));
        TerminalPainter painter(TerminalAbilitiesOf(term, colorTerm));
        painter.Cleared();
        TestTerminal terminal(80, 25);
        TerminalFrame frame = Filled(80, 25, 0xAAAAAA, 0x000000);
        int writes = 0, distinct = 0;
        uint32_t shown = 0xFE000000;
        for (int step = 0; step <= 63; ++step) {
            const uint32_t level = static_cast<uint32_t>(step * 255 / 63);
            const uint32_t grey = level << 16 | level << 8 | level;
            frame.At(10, 10) = {'V', grey, 0x000000};
            const std::string bytes = painter.Update(frame);
            terminal.Play(bytes);
            ExpectShowsNearest(terminal, frame, painter);
            if (step > 0 && !bytes.empty()) ++writes;
            // Without colours what shows is whether the text is there, and bold.
            const bool colourless = TerminalAbilitiesOf(term, colorTerm).colours == Colours::None;
            const bool hidden = colourless && Nearest16(grey) == Nearest16(0);
            const uint32_t near = painter.Nearest(grey, false) ^ (hidden ? 0x10000000u : 0u);
            if (step > 0 && near != shown) ++distinct;
            shown = near;
        }
        EXPECT_EQ(writes, distinct);
    }
}

// A ticker step across the whole screen's width: a carriage return, a
// deleted character, a tab to the stop at the screen's last column and the
// new character (6 bytes); centred in a larger terminal, a tab to the stop
// at each edge and an inserted character (10 bytes); one column wider, no
// stop is needed at the left edge (9 bytes).
TEST(TerminalPainter, TickerStepWithTabStops)
{
    const std::string text = "Witajcie w pierwszym numerze! Kolejny numer juz wkrotce, piszcie do nas... Zapraszamy!";
    struct Case {
        int columns, rows;
        size_t bytes;
    };
    for (const Case& c : {Case{80, 25, 6}, Case{100, 30, 10}, Case{81, 25, 9}}) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        const TerminalAbilities abilities = TerminalAbilitiesOf("xterm-256color", nullptr);
        TerminalPainter painter(abilities);
        painter.Cleared();
        TestTerminal terminal(c.columns, c.rows);
        const int left = (c.columns - 80) / 2, row = (c.rows - 25) / 2 + 24;
        TerminalFrame frame = Filled(c.columns, c.rows, 0xAAAAAA, 0x000000);
        for (int step = 0; step < 6; ++step) {
            for (int i = 0; i < 80; ++i)
                frame.At(left + i, row) = {static_cast<uint8_t>(text[(step + i) % text.size()]), 0xFFFFFF, 0xAA0000};
            const std::string bytes = painter.Update(frame);
            terminal.Play(bytes);
            ExpectShowsNearest(terminal, frame, painter);
            if (step >= 2) {
                EXPECT_EQ(bytes.size(), c.bytes) << testing::PrintToString(bytes);
            }
        }
    }
}

// A blank first frame: an erase in its background colour where the
// terminal erases in the colour in effect (bce), the spaces otherwise. In a
// larger terminal the screen sits in the middle, and the one erase paints
// the margin around it in the same background, as a monitor shows black
// around its picture: the frame costs the same at every size.
TEST(TerminalPainter, BlankFirstFrameIsAnEraseWhereTheTerminalHasBce)
{
    struct Case {
        const char* term;
        size_t most, least;
    };
    for (const Case& c : {Case{"xterm-256color", 100, 0}, Case{"linux", 100, 0}, Case{"screen-256color", 100000, 2000}}) {
        for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{100, 30}, std::pair{200, 60}, std::pair{400, 120}}) {
            SCOPED_TRACE(std::string(c.term) + " " + std::to_string(columns) + "x" + std::to_string(rows));
            const TerminalAbilities abilities = TerminalAbilitiesOf(c.term, nullptr);
            TerminalPainter painter(abilities);
            painter.Cleared();
            TestTerminal terminal(columns, rows);
            TerminalFrame frame;
            frame.Place(columns, rows, (columns - 80) / 2, (rows - 25) / 2, 80, 25);
            for (TerminalCell& cell : frame.cells) cell = {' ', 0xAAAAAA, 0x000000};
            const std::string bytes = painter.Update(frame);
            terminal.Play(bytes);
            ExpectShowsNearest(terminal, frame, painter);
            EXPECT_LE(bytes.size(), c.most) << testing::PrintToString(bytes);
            EXPECT_GE(bytes.size(), c.least);
            if (columns > 80) {
                const uint32_t margin = abilities.eraseInColour ? painter.Nearest(0x000000, true) : kDefaultColour;
                EXPECT_EQ(terminal.At(0, 0).bg, margin);
                EXPECT_EQ(terminal.At(columns - 1, rows - 1).bg, margin);
            }
            // Text on it afterwards costs what it costs on any screen, and
            // the margin is never written again.
            TerminalFrame next = frame;
            next.At(frame.left + 5, frame.top + 5) = {'A', 0xAAAAAA, 0x000000};
            const std::string more = painter.Update(next);
            terminal.Play(more);
            ExpectShowsNearest(terminal, next, painter);
            // (Where the screen is further in, the move to it has more digits.)
            const size_t digits = std::to_string(frame.left + 6).size() + std::to_string(frame.top + 6).size() - 2;
            EXPECT_LE(more.size(), 20u + digits) << testing::PrintToString(more);
        }
    }
}

// Blinking text in each terminal: SGR 5 where terminfo has blink (also
// without colours), once for a run of blinking cells and undone after it,
// and then nothing more to write while it blinks; where the terminal shows
// blink otherwise (the Linux console: a bright background) or has none, the
// program's own blink, which the painter never marks.
TEST_F(TerminalFrameFromAdapter, BlinkingTextUsesTheTerminalsBlinkWhereItHasOne)
{
    struct Case {
        const char* term;
        bool blink;
        const char* on;   // in the first frame's bytes where the terminal blinks
        const char* off;
    };
    const Case cases[] = {
        {"xterm-256color", true, "\x1b[5;38;5;231;48;5;19mAB", "\x1b[25mC"},
        {"screen-256color", true, "\x1b[5;38;5;231;48;5;19mAB", "\x1b[25mC"},
        {"vt100", true, "\x1b[5mAB", "\x1b[25mC"},
        {"linux", false, nullptr, nullptr},
        {"no-such-terminal", false, nullptr, nullptr},
    };
    PutCell(10, 5, 'A', 0x9F);   // blinking white on blue
    PutCell(11, 5, 'B', 0x9F);
    PutCell(12, 5, 'C', 0x1F);   // the same, steady
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const TerminalAbilities abilities = TerminalAbilitiesOf(c.term, nullptr);
        EXPECT_EQ(abilities.blink, c.blink);
        TerminalPainter painter(abilities);
        painter.Cleared();
        TestTerminal terminal(80, 25);
        TerminalFrame frame;
        std::string all;
        for (const int64_t frameNumber : {0, 16, 32}) {
            const bool phases = BuildTerminalFrame(frame, 80, 25, frameNumber, nullptr, nullptr, abilities.blink);
            EXPECT_EQ(phases, !c.blink);
            const std::string bytes = painter.Update(frame);
            terminal.Play(bytes);
            ExpectShowsNearest(terminal, frame, painter);
            EXPECT_EQ(terminal.At(10, 5).blink, c.blink);
            EXPECT_EQ(terminal.At(11, 5).blink, c.blink);
            EXPECT_FALSE(terminal.At(12, 5).blink);
            EXPECT_FALSE(terminal.At(13, 5).blink);
            if (frameNumber == 0 && c.on != nullptr) {
                EXPECT_NE(bytes.find(c.on), std::string::npos) << testing::PrintToString(bytes);
                EXPECT_NE(bytes.find(c.off), std::string::npos) << testing::PrintToString(bytes);
                // Blink on once for the run, off once after it.
                EXPECT_EQ(Count(bytes, "\x1b[5"), 1) << testing::PrintToString(bytes);
                EXPECT_EQ(Count(bytes, "\x1b[25"), 1) << testing::PrintToString(bytes);
            }
            // The terminal blinks on its own: the later phases cost nothing.
            if (frameNumber > 0 && c.blink) {
                EXPECT_EQ(bytes, "");
            } else if (frameNumber > 0) {
                EXPECT_NE(bytes.find('A'), std::string::npos);
            }
            all += bytes;
        }
        if (!c.blink) {
            // Not one SGR that blinks.
            for (size_t at = all.find("\x1b["); at != std::string::npos; at = all.find("\x1b[", at + 1)) {
                const size_t end = all.find_first_not_of("0123456789;", at + 2);
                if (end == std::string::npos || all[end] != 'm') continue;
                std::istringstream params(all.substr(at + 2, end - at - 2));
                std::vector<std::string> list;
                for (std::string p; std::getline(params, p, ';');) list.push_back(p);
                for (size_t k = 0; k < list.size(); ++k) {
                    if (list[k] == "38" || list[k] == "48") {
                        k += 2;
                    } else {
                        EXPECT_NE(list[k], "5") << testing::PrintToString(all);
                    }
                }
            }
        }
    }
}

// The whole magazine, every frame a live front end would present: the
// prompt with its blinking cursor, the intro's fades and falling letters,
// the menu's ticker, every page of every article, the picture and back,
// the outro's fade. Each frame goes through the change-tracked path (the
// frame builder, the painter's rows, the renderer's looks) and through the
// full one (every cell built, compared and drawn afresh): the terminals they
// play to show the same, the frames are the same cell for cell, the
// rendered pictures and the window's sharp view of them (blended only in
// the changed rectangles) the same pixel for pixel.
std::string EveryScreenScript()
{
    std::string script = "a wait:1500 b wait:1500 Enter wait:20000 ";
    for (int k = 1; k <= ArticleCount(); ++k) {
        script += Repeat("Down wait:150", k - 1) + "Enter wait:300 ";
        const Article& article = CatalogueArticle(k);
        for (int n = 1; n <= PageCount(article); ++n) {
            if (ArticlePage(article, n).offersPicture) script += "w wait:1500 Enter wait:500 ";
            if (n < PageCount(article)) script += "Down wait:100 ";
        }
        script += "Esc wait:150 ";
    }
    return script + "Esc wait:5000";
}

TEST(ChangeTracking, EveryFrameOfTheMagazineIsTheSameAsTheFullPath)
{
    struct Terminal {
        int columns, rows;
        TerminalAbilities abilities;
        TerminalFrameBuilder builder;
        TerminalFrame tracked, full, keptTracked, keptFull;
        int leftOutTracked = -1, leftOutFull = -1;
        TerminalPainter trackedPainter, fullPainter;
        TestTerminal trackedShows, fullShows;
        Terminal(int c, int r, const TerminalAbilities& a)
            : columns(c), rows(r), abilities(a), trackedPainter(a), fullPainter(a), trackedShows(c, r), fullShows(c, r)
        {
            trackedPainter.Cleared();
            fullPainter.Cleared();
        }
    };
    const TerminalAbilities xterm = TerminalAbilitiesOf("xterm-256color", nullptr);
    const TerminalAbilities plain = TerminalPainter::PlainAbilities(true);
    std::vector<std::unique_ptr<Terminal>> terminals;
    for (const auto& [columns, rows] :
         {std::pair{80, 24}, std::pair{80, 25}, std::pair{80, 30}, std::pair{100, 30}, std::pair{200, 60}}) {
        terminals.push_back(std::make_unique<Terminal>(columns, rows, xterm));
    }
    terminals.push_back(std::make_unique<Terminal>(100, 30, plain));

    ScreenRenderer renderer;
    Image full;
    // A window no whole multiple of either picture, so both axes blend.
    constexpr int kViewWidth = 760, kViewHeight = 570;
    std::vector<uint32_t> windowByRects(kViewWidth * kViewHeight), windowWhole(kViewWidth * kViewHeight);
    const auto Onto = [](std::vector<uint32_t>& pixels) {
        PixelTarget t;
        t.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        t.pitch = kViewWidth * 4;
        return t;
    };
    SharpAxis sharpX, sharpY;
    FramePacer pacer;
    int frames = 0, blinking = 0, graphics = 0, fadeSteps = 0;
    std::array<uint8_t, 768> lastDac{};
    std::string failure;
    const auto present = [&](int64_t nowNs) {
        const std::optional<int64_t> due = pacer.Due(nowNs);
        if (!due || !failure.empty()) return;
        const int64_t frame = *due;
        ++frames;
        graphics += ShowsGraphics() ? 1 : 0;
        fadeSteps += DacRegisters() != lastDac ? 1 : 0;
        lastDac = DacRegisters();

        const std::vector<PixelRect>& changed = renderer.Render(frame);
        RenderScreen(full, frame);
        if (!(renderer.Picture().pixels == full.pixels)) failure = "the rendered picture of frame " + std::to_string(frame);
        // The window's sharp view, drawn rectangle by rectangle and whole.
        const Image& picture = renderer.Picture();
        if (sharpX.in != picture.width) {
            sharpX = SharpAxisFor(picture.width, kViewWidth);
            sharpY = SharpAxisFor(picture.height, kViewHeight);
        }
        const TargetRect target{0, 0, kViewWidth, kViewHeight};
        for (const PixelRect& r : changed) SharpOnto(Onto(windowByRects), target, picture, r, sharpX, sharpY);
        SharpOnto(Onto(windowWhole), target, full, {0, 0, full.width, full.height}, sharpX, sharpY);
        if (!(windowByRects == windowWhole)) failure = "the window's pixels of frame " + std::to_string(frame);
        bool blinks = renderer.Blinks();
        blinking += blinks ? 1 : 0;

        for (auto& t : terminals) {
            const bool a = t->builder.Build(t->tracked, t->columns, t->rows, frame, &t->keptTracked, &t->leftOutTracked,
                                            t->abilities.blink);
            const bool b
                = BuildTerminalFrame(t->full, t->columns, t->rows, frame, &t->keptFull, &t->leftOutFull, t->abilities.blink);
            t->trackedShows.Play(t->trackedPainter.Update(t->tracked));
            t->fullShows.Play(t->fullPainter.Update(t->full));
            const std::string where
                = std::to_string(t->columns) + "x" + std::to_string(t->rows) + ", frame " + std::to_string(frame);
            if (!a && b) failure = "the blink phase forgotten at " + where;
            if (t->leftOutTracked != t->leftOutFull) failure = "another row left out at " + where;
            if (!(t->tracked.cursor == t->full.cursor)) failure = "the cursor at " + where;
            for (int r = 0; r < t->rows && failure.empty(); ++r) {
                for (int c = 0; c < t->columns && failure.empty(); ++c) {
                    const std::string cell = " cell " + std::to_string(c) + "," + std::to_string(r) + " at " + where;
                    if (!(t->tracked.At(c, r) == t->full.At(c, r))) failure = "the frame's" + cell;
                    const TestTerminal::Cell& x = t->trackedShows.At(c, r);
                    const TestTerminal::Cell& y = t->fullShows.At(c, r);
                    const bool blank = x.text == " " && y.text == " " && x.bg == y.bg;
                    if (!(x.text == y.text && x.bg == y.bg && (blank || (x.fg == y.fg && x.blink == y.blink))))
                        failure = "the terminal's" + cell;
                }
            }
            for (int r = 0; r < kTextRows && failure.empty(); ++r) {
                for (int c = 0; c < kTextColumns && failure.empty(); ++c) {
                    if (t->keptTracked.cells.empty() != t->keptFull.cells.empty()
                        || (!t->keptFull.cells.empty() && !(t->keptTracked.At(c, r) == t->keptFull.At(c, r))))
                        failure = "the kept text screen at " + where;
                }
            }
            blinks = blinks || a;
        }
        pacer.Presented(frame, blinks);
    };

    // As the real-time host presents: whatever is due when the program
    // waits, and the frames that fall due while it waits (the next retrace
    // period, the blink phases).
    const auto presentThrough = [&](int64_t fromNs, int64_t toNs) {
        present(fromNs);
        for (int64_t at = pacer.NextWake(fromNs); at < toNs && failure.empty(); at = pacer.NextWake(at))
            present(std::max(at, fromNs));
    };
    struct PresentingHost final : ScriptedHost {
        using ScriptedHost::ScriptedHost;
        std::function<void()> beforeKeyWait;
        void WaitForKey() override
        {
            beforeKeyWait();
            ScriptedHost::WaitForKey();
        }
    };
    std::string error;
    const std::optional<std::vector<ScriptToken>> tokens = ParseScript(EveryScreenScript(), error);
    ASSERT_TRUE(tokens) << error;
    PresentingHost host(*tokens);
    host.onPause = [&](int64_t waitNs) { presentThrough(host.NowNs(), host.NowNs() + waitNs); };
    host.onOutput = [&] { present(host.NowNs()); };
    host.beforeKeyWait = [&] { presentThrough(host.NowNs(), host.NowNs() + 1'000'000'000); };
    OverridePictureSource(VOX1_PROGRAM);   // the program holds the picture, this test does not
    const RunEnd end = RunOnPc(host, RunMagazine);
    OverridePictureSource("");
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 0) << end.stderrText;
    // It went through what it is meant to.
    EXPECT_GT(frames, 500);
    EXPECT_GT(blinking, 50);
    EXPECT_GT(graphics, 0);
    EXPECT_GT(fadeSteps, 100);
    for (const auto& t : terminals) {
        SCOPED_TRACE(std::to_string(t->columns) + "x" + std::to_string(t->rows));
        ExpectShowsNearest(t->trackedShows, t->full, t->trackedPainter);
    }
}

}   // namespace
