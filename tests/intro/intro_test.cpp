// The intro run headless: the logo drawn in the dark, the fade with the
// prompt scrolling in, the falling letters, the credits and the clear,
// checked at the key waits, at fixed times and at the end. The keys of the
// password line, the fade's passes and the fall's steps are in intro.test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/intro.h"
#include "app/program.h"
#include "content/issue.h"
#include "frontend/headless/headless.h"
#include "menu/ticker.h"
#include "platform/adapter.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "tests/support/checks.h"
#include "tests/support/run.h"

namespace {

constexpr int64_t kMs = 1'000'000;
// The black-out lands in the first retrace; the fade's 91 passes each wait
// for the next one, so the last ticker step returns 91 frames later.
constexpr int64_t kFadeEndNs = kRetraceStartNs + 91 * kFrameNs;
// The square's pause and 17 letters of 20 ms.
constexpr int64_t kPromptWaitNs = kFadeEndNs + (50 + 17 * 20) * kMs;
constexpr int64_t kLettersFallenNs = kPromptWaitNs + 25 * 50 * kMs;
constexpr int64_t kIntroEndNs = kLettersFallenNs + 1500 * kMs;

void IntroOnly()
{
    ConsoleStart();
    RunIntro();
}

HeadlessResult RunIntroScript(const std::string& script, ProgramFn program = IntroOnly, std::vector<int64_t> snapAtMs = {})
{
    HeadlessResult result = RunScript(script, program, std::move(snapAtMs));
    EXPECT_EQ(result.error, "");
    return result;
}

const Snapshot& Record(const HeadlessResult& result, size_t n, const std::string& why)
{
    EXPECT_GT(result.records.size(), n);
    const Snapshot& s = result.records.at(n);
    EXPECT_EQ(s.why, why) << "record " << n;
    return s;
}

// The logo screen is drawn in the dark (see the table of expected screens);
// pass 45 of 90 of the fade was written at frame 45: half of every component.
TEST(IntroTest, TheFadeIsHalfWayAtFrame45)
{
    const HeadlessResult result = RunIntroScript("Enter", IntroOnly, {660});
    const Snapshot& half = Record(result, 0, "time");
    const std::vector<uint8_t> dac = DefaultDac();
    for (size_t i = 0; i < 768; ++i) EXPECT_EQ(half.dac[i], dac[i] * 45 / 90) << i;
}

// The prompt's screen is in the table of expected screens.
TEST(IntroTest, ThePasswordWaitComesAfterTheFadeAndThePrompt)
{
    const HeadlessResult result = RunIntroScript("snap Enter");
    const Snapshot& s = Record(result, 0, "snap");
    EXPECT_EQ(s.tNs, kPromptWaitNs);
    EXPECT_EQ(s.dac, DefaultDac());
    EXPECT_EQ(tickerPosition, 35);
    EXPECT_EQ(s.cursorColumn, 47);
    EXPECT_EQ(s.cursorRow, 12);
}

// Non-empty cells (not a blank on black) of one column, top to bottom.
std::vector<uint16_t> Stack(const Snapshot& s, int column, int fromRow)
{
    std::vector<uint16_t> words;
    for (int row = fromRow; row <= 25; ++row) {
        const uint16_t word = static_cast<uint16_t>(s.Attr(column, row) << 8 | s.Code(column, row));
        if ((word & 0x70FF) != 0x0020) words.push_back(word);
    }
    return words;
}

TEST(IntroTest, LettersFallThenTheCreditsShowAndTheScreenClears)
{
    const int64_t creditsMs = kLettersFallenNs / kMs + 1;
    const HeadlessResult result = RunIntroScript("snap Enter", IntroOnly, {creditsMs});
    const Snapshot& prompt = Record(result, 0, "snap");
    const Snapshot& credits = Record(result, 1, "time");

    // Every column holds its cells packed at the bottom, in their order.
    // (The credits were written over rows 1-5, which the fall emptied.)
    for (int column = 1; column <= 80; ++column) {
        const std::vector<uint16_t> before = Stack(prompt, column, 1);
        const std::vector<uint16_t> after = Stack(credits, column, 6);
        EXPECT_EQ(after, before) << "column " << column;
        for (int row = 26 - static_cast<int>(after.size()); row <= 25; ++row) {
            EXPECT_FALSE(credits.Code(column, row) == ' ' && (credits.Attr(column, row) & 0x70) == 0) << column << "," << row;
        }
    }

    // The credits' rows are in the table of expected screens.
    // Shown again for the credits, then off before the pause.
    EXPECT_EQ(credits.cursorStart, 0x20);
    EXPECT_EQ(credits.cursorEnd, 0x20);

    const Snapshot& end = Record(result, 2, "exit");
    EXPECT_EQ(end.tNs, kIntroEndNs);
    EXPECT_TRUE(std::all_of(end.codes.begin(), end.codes.end(), [](uint8_t c) { return c == ' '; }));
    EXPECT_EQ(end.cursorColumn, 1);
    EXPECT_EQ(end.cursorRow, 1);
    EXPECT_EQ(end.cursorStart, 0x20);
    EXPECT_EQ(end.cursorEnd, 0x20);
    EXPECT_EQ(end.dac, DefaultDac());
    EXPECT_TRUE(FontIsScreenFont(end));
    EXPECT_EQ(tickerPosition, 35);
}

uint16_t WordAt(const Snapshot& s, int column, int row)
{
    return static_cast<uint16_t>(s.Attr(column, row) << 8 | s.Code(column, row));
}

TEST(IntroTest, OnAColouredBackgroundOnlyTheTickerRowHasEmptyCells)
{
    // The screen is cleared in blue, so no blank is empty except those the
    // ticker wrote on row 12 in white on black: above each of them the
    // column drops by one row, and nothing below row 12 moves.
    const auto blueStart = [] {
        ConsoleStart();
        StartAttr = 0x17;
        TextAttr = 0x17;
        RunIntro();
    };
    const HeadlessResult result = RunIntroScript("snap Enter", blueStart, {kLettersFallenNs / kMs + 1});
    const Snapshot& prompt = Record(result, 0, "snap");
    const Snapshot& credits = Record(result, 1, "time");
    int dropped = 0;
    for (int column = 1; column <= 80; ++column) {
        const bool empty = (WordAt(prompt, column, 12) & 0x70FF) == 0x0020;
        dropped += empty ? 1 : 0;
        for (int row = 6; row <= 12; ++row) {
            EXPECT_EQ(WordAt(credits, column, row), WordAt(prompt, column, empty ? row - 1 : row)) << column << "," << row;
        }
        for (int row = 13; row <= 25; ++row) {
            EXPECT_EQ(WordAt(credits, column, row), WordAt(prompt, column, row)) << column << "," << row;
        }
    }
    EXPECT_GT(dropped, 0);
}

TEST(IntroTest, TheMenuTickerContinuesTheWelcomeLineAndEveryScreenHasTheNationalLetters)
{
    // Intro, menu (before and after its first ticker step), a selection
    // move, the first article's first page, back to the menu, the way out.
    const HeadlessResult result = RunIntroScript("Enter snap snap Down snap Enter snap Esc snap Esc", RunMagazine);
    const Snapshot& menu = Record(result, 0, "snap");
    EXPECT_EQ(menu.Text(47, 24, 34), std::string(CurrentEdition().menuWelcomeLine));
    const Snapshot& stepped = Record(result, 1, "snap");
    EXPECT_EQ(stepped.Text(46, 24, 34), std::string(CurrentEdition().menuWelcomeLine));
    EXPECT_EQ(stepped.Code(80, 24), static_cast<uint8_t>(CurrentEdition().menuTickerTexts[0].text[34]));

    for (size_t n = 0; n < 5; ++n) {
        EXPECT_TRUE(FontIsBuiltinWithNationalLetters(result.records.at(n))) << "record " << n;
        EXPECT_EQ(result.records.at(n).cursorStart, 0x20) << "record " << n;
    }
    const Snapshot& end = Record(result, 5, "exit");
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_TRUE(FontIsBuiltinWithNationalLetters(end));
}

}   // namespace
