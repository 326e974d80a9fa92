// extract_test.cpp - the picture copied into "td.bmp" with its progress box.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/issue.h"
#include "picture/picture.h"
#include "picture/source.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "tests/picture/fixture.h"

namespace {

// The confirmation, with the Mazovia code of its Polish letter.
const std::string kSaved = " Plik zapisany pod nazw\x86 \"TD.BMP\"";

std::string RowText(int row, int fromColumn, int length)
{
    std::string s;
    for (int c = fromColumn; c < fromColumn + length; ++c) s.push_back(static_cast<char>(CellAt(c - 1, row - 1).character));
    return s;
}

uint8_t AttrAt(int column, int row) { return CellAt(column - 1, row - 1).attribute; }

// Rows 16-20 full of '#' in yellow on blue, standing for the page.
void FillPageRows()
{
    for (int row = 16; row <= 20; ++row)
        for (int column = 1; column <= 80; ++column)
            PokeW(0xB800, static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2), 0x1E00 | '#');
}

class Extract : public testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(exe, MakeExecutable(block));
        OverridePictureSource(exe);
    }
    void TearDown() override { OverridePictureSource(""); }

    Bytes block = MakePictureBlock();
    TempDir programDir;
    TempDir workDir;
    std::string exe = programDir / "reader.bin";
    TestHost host;
};

TEST_F(Extract, WritesTheBlockIntoTdBmpAndWipesTheBoxTwiceAlike)
{
    ScopedCwd cwd(workDir.path);
    const int fdsBefore = OpenFdCount();
    for (int run = 1; run <= 2; ++run) {
        RunEnd end = RunOnPc(host, [] {
            FillPageRows();
            ExtractPicture();
        });
        ASSERT_FALSE(end.exited) << end.message;
        EXPECT_EQ(ReadFile("td.bmp"), block) << "run " << run;
        EXPECT_EQ(ListDir("."), std::vector<std::string>{"td.bmp"});

        for (int row = 17; row <= 19; ++row) {
            EXPECT_EQ(RowText(row, 21, 43), std::string(43, ' ')) << "row " << row;
            for (int column = 21; column <= 63; ++column) ASSERT_EQ(AttrAt(column, row), 0x00);
            EXPECT_EQ(RowText(row, 20, 1), "#");
            EXPECT_EQ(RowText(row, 64, 1), "#");
        }
        EXPECT_EQ(RowText(16, 1, 80), std::string(80, '#'));
        EXPECT_EQ(RowText(20, 1, 80), std::string(80, '#'));
        EXPECT_EQ(TextAttr, 0x00);
    }
    EXPECT_EQ(OpenFdCount(), fdsBefore);
    struct stat info { };
    ASSERT_EQ(::stat("td.bmp", &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);   // as an ordinary create makes it
}

TEST_F(Extract, TheConfirmationBlinksNineTimesEndingWhite)
{
    ScopedCwd cwd(workDir.path);
    struct Seen {
        int64_t waitMs;
        uint8_t attr;
        std::string row17, row18, row19;
        std::vector<uint8_t> boxAttrs;   // rows 17-19, columns 21-58
    };
    std::vector<Seen> seen;
    host.onPause = [&](int64_t waitNs) {
        std::vector<uint8_t> boxAttrs;
        for (int row = 17; row <= 19; ++row)
            for (int column = 21; column <= 58; ++column) boxAttrs.push_back(AttrAt(column, row));
        seen.push_back(
            {waitNs / 1'000'000, AttrAt(23, 18), RowText(17, 21, 38), RowText(18, 21, 38), RowText(19, 21, 38), boxAttrs});
    };
    RunEnd end = RunOnPc(host, [] {
        // The page leaves its status line's colours set (here with the blink
        // bit as well): the box sets its own grey on black.
        TextAttr = 0xDF;
        ExtractPicture();
    });
    ASSERT_FALSE(end.exited) << end.message;
    // As the copy ends, before the first blink: the whole box grey on black.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].boxAttrs, std::vector<uint8_t>(3 * 38, 0x07));

    ASSERT_EQ(seen.size(), 10u);
    const std::string top = "\xDA" + std::string(36, '\xC4') + "\xBF";
    const std::string bottom = "\xC0" + std::string(36, '\xC4') + "\xD9";
    const std::string middle = "\xB3 " + kSaved + "  \xB3";
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("pause " + std::to_string(i + 1));
        EXPECT_EQ(seen[i].waitMs, i < 9 ? 100 : 500);
        // Grey as first written, then white on odd blinks, grey on even ones.
        EXPECT_EQ(seen[i].attr, i % 2 == 0 ? 0x07 : 0x0F);
        EXPECT_EQ(seen[i].row17, top);
        EXPECT_EQ(seen[i].row18, middle);
        EXPECT_EQ(seen[i].row19, bottom);
    }
}

// The box's words and the confirmation are the edition's: the Polish ones
// as they always were, the English ones at the same places and widths.
TEST_F(Extract, TheBoxSpeaksTheEditionsLanguage)
{
    ScopedCwd cwd(workDir.path);
    const struct {
        const char* code;
        std::string copying, saved;   // row 18 from column 21 during the copy; the confirmation
    } cases[] = {
        {"pl", "\xB3        Trwa zgrywanie...  [", kSaved},
        {"en", "\xB3   Copying in progress...  [", " File has been saved as \"TD.BMP\" "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(ChooseEdition(c.code));
        std::string duringCopy, confirmed;
        host.onOutput = [&] {
            // The second pass starts: the first box is complete.
            if (duringCopy.empty() && CursorColumn() == 21 && CursorRow() == 17 && CellAt(20, 18).character == 0xC0)
                duringCopy = RowText(18, 21, 29);
        };
        host.onPause = [&](int64_t) {
            if (confirmed.empty()) confirmed = RowText(18, 23, 33);
        };
        RunEnd end = RunOnPc(host, [] { ExtractPicture(); });
        ChooseEdition("pl");
        ASSERT_FALSE(end.exited) << end.message;
        EXPECT_EQ(duringCopy, c.copying);
        EXPECT_EQ(confirmed, c.saved);
    }
}

// Column 50 of row 18 during the copy: every byte shows as its glyph, 0 and
// 255 included, except the four that move the cursor. After a bell the
// closing bracket lands in column 50; after a backspace it lands in 49 and
// column 50 is a blank; after a line feed or a carriage return the rest of
// the row goes elsewhere and column 50 keeps the byte before.
TEST_F(Extract, EveryByteGoesThroughTheConsoleAsACharacter)
{
    ScopedCwd cwd(workDir.path);
    std::vector<uint8_t> shown;
    host.onOutput = [&] {
        if (CursorColumn() == 21 && CursorRow() == 17) shown.push_back(CellAt(49, 17).character);
    };
    RunEnd end = RunOnPc(host, [] { ExtractPicture(); });
    ASSERT_FALSE(end.exited) << end.message;

    // shown[k] is column 50 as pass k + 1 starts; the first pass finds the
    // screen blank. The wipe of row 17 adds one more look at the end.
    ASSERT_EQ(shown.size(), block.size() + 1);
    uint8_t expected = ' ';
    for (size_t k = 0; k < block.size(); ++k) {
        ASSERT_EQ(shown[k], expected) << "pass " << k + 1;
        const uint8_t b = block[k];
        if (b == 7)
            expected = ']';
        else if (b == 8)
            expected = ' ';
        else if (b != 10 && b != 13)
            expected = b;
    }
    bool all[256] = {};
    for (uint8_t b : block) all[b] = true;
    for (bool present : all) ASSERT_TRUE(present);   // the fixture holds every value
}

TEST_F(Extract, ACarriageReturnLastLeavesTheRowsEndInColumnsOneToEight)
{
    block.back() = 13;
    WriteFile(exe, MakeExecutable(block));
    ScopedCwd cwd(workDir.path);
    RunEnd end = RunOnPc(host, [] { ExtractPicture(); });
    ASSERT_FALSE(end.exited) << end.message;
    EXPECT_EQ(RowText(18, 1, 8), "]      \xB3");
    EXPECT_EQ(AttrAt(1, 18), 0x07);
    EXPECT_EQ(ReadFile("td.bmp"), block);
}

TEST_F(Extract, ASymbolicLinkNamedTdBmpIsReplacedNotFollowed)
{
    ScopedCwd cwd(workDir.path);
    WriteFile("other.txt", {'k', 'e', 'e', 'p'});
    ASSERT_EQ(::symlink("other.txt", "td.bmp"), 0);
    RunEnd end = RunOnPc(host, [] { ExtractPicture(); });
    ASSERT_FALSE(end.exited) << end.message;

    EXPECT_EQ(ReadFile("other.txt"), (Bytes{'k', 'e', 'e', 'p'}));
    struct stat info { };
    ASSERT_EQ(::lstat("td.bmp", &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadFile("td.bmp"), block);
    EXPECT_EQ(ListDir("."), (std::vector<std::string>{"other.txt", "td.bmp"}));
}

TEST_F(Extract, CtrlBreakDuringTheCopyKeepsTheEarlierFileAndLeavesNoTemporary)
{
    ScopedCwd cwd(workDir.path);
    WriteFile("td.bmp", {'o', 'l', 'd'});
    int outputs = 0;
    host.onOutput = [&] {
        if (++outputs == 5'000) PressCtrlBreak();
    };
    const int fdsBefore = OpenFdCount();
    RunEnd end = RunOnPc(host, [] { ExtractPicture(); });
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 255);
    EXPECT_EQ(ReadFile("td.bmp"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(ListDir("."), std::vector<std::string>{"td.bmp"});
    EXPECT_EQ(OpenFdCount(), fdsBefore);
}

// A program that ends abruptly half way through the copy (exit() from a
// library, a kill): no destructor runs, and still no partial file is named.
TEST_F(Extract, AnAbruptEndDuringTheCopyLeavesNoPartialFile)
{
    ScopedCwd cwd(workDir.path);
    WriteFile("td.bmp", {'o', 'l', 'd'});
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int outputs = 0;
        host.onOutput = [&] {
            if (++outputs == 5'000) _exit(7);
        };
        RunOnPc(host, [] { ExtractPicture(); });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(ReadFile("td.bmp"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(ListDir("."), std::vector<std::string>{"td.bmp"});
}

}   // namespace
