// The intro run headless: the logo drawn in the dark, the fade with the
// prompt scrolling in, the password input, the falling letters, the credits
// and the clear, checked at the key waits, at fixed times and at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/intro.h"
#include "app/program.h"
#include "content/issue.h"
#include "frontend/headless.h"
#include "menu/ticker.h"
#include "platform/adapter.h"
#include "platform/bios.h"
#include "platform/console.h"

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

HeadlessResult RunScript(const std::string& script, ProgramFn program = IntroOnly, std::vector<int64_t> snapAtMs = {})
{
    HeadlessOptions options;
    options.script = script;
    options.snapAtMs = std::move(snapAtMs);
    HeadlessResult result = RunHeadless(options, program);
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

std::vector<uint8_t> DefaultDac() { return {DefaultTextDac(), DefaultTextDac() + 768}; }

bool FontIsScreenFont(const Snapshot& s)
{
    for (int code = 0; code < 255; ++code) {
        if (!std::equal(ScreenFont[code].begin(), ScreenFont[code].end(), s.font.begin() + code * 16)) return false;
    }
    return std::equal(kBuiltinFont8x16 + 255 * 16, kBuiltinFont8x16 + 256 * 16, s.font.begin() + 255 * 16);
}

// The built-in font with the 18 national letters over it.
bool FontIsBuiltinWithNationalLetters(const Snapshot& s)
{
    std::vector<uint8_t> expected(kBuiltinFont8x16, kBuiltinFont8x16 + 4096);
    for (size_t n = 0; n < kNationalCodes.size(); ++n) {
        std::copy(NationalGlyphs[n].begin(), NationalGlyphs[n].end(), expected.begin() + kNationalCodes[n] * 16);
    }
    return s.font == expected;
}

void ExpectText(const Snapshot& s, int column, int row, std::string_view text, uint8_t attr)
{
    EXPECT_EQ(s.Text(column, row, static_cast<int>(text.size())), std::string(text)) << column << "," << row;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        EXPECT_EQ(s.Attr(column + i, row), attr) << "attribute at " << column + i << "," << row;
    }
}

TEST(IntroTest, TheLogoScreenIsDrawnInTheDarkAndFadesIn)
{
    const HeadlessResult result = RunScript("Enter", IntroOnly, {14, 660});
    const Snapshot& dark = Record(result, 0, "time");
    EXPECT_TRUE(std::all_of(dark.dac.begin(), dark.dac.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(FontIsScreenFont(dark));
    for (size_t line = 0; line < LogoUpper.size(); ++line) {
        const uint8_t colours[] = {6, 4, 12, 2};
        ExpectText(dark, 1, 2 + static_cast<int>(line), LogoUpper[line], colours[line]);
    }
    for (size_t line = 0; line < LogoLower.size(); ++line) {
        const uint8_t colours[] = {15, 15, 15, 4, 4, 4};
        ExpectText(dark, 20, 19 + static_cast<int>(line), LogoLower[line], colours[line]);
    }
    ExpectText(dark, 25, 25, WebAddress, 14);
    ExpectText(dark, 62, 23, "\xDA" + std::string(16, '\xC4') + "\xBF", 1);
    ExpectText(dark, 62, 24, "\xB3", 1);
    ExpectText(dark, 79, 24, "\xB3", 1);
    ExpectText(dark, 62, 25, "\xC0" + std::string(16, '\xC4') + "\xD9", 1);
    ExpectText(dark, 64, 24, ShortTitle, 5);
    EXPECT_EQ(dark.cursorStart & 0x20, 0x20) << "cursor hidden";

    // Pass 45 of 90 was written at frame 45: half of every component.
    const Snapshot& half = Record(result, 1, "time");
    const std::vector<uint8_t> dac = DefaultDac();
    for (size_t i = 0; i < 768; ++i) EXPECT_EQ(half.dac[i], dac[i] * 45 / 90) << i;
}

TEST(IntroTest, ThePromptStandsRetypedInItsColoursAtThePasswordWait)
{
    const HeadlessResult result = RunScript("snap Enter");
    const Snapshot& s = Record(result, 0, "snap");
    EXPECT_EQ(s.tNs, kPromptWaitNs);
    EXPECT_EQ(s.dac, DefaultDac());
    EXPECT_EQ(tickerPosition, 35);

    // Column c holds the character the ticker's step c + 11 brought in,
    // in the ticker's white, except where the prompt was typed over.
    for (int column = 1; column <= 80; ++column) {
        const size_t character = static_cast<size_t>(column + 11 - 1) % IntroTickerText.size();
        uint8_t attr = 0x0F;
        if (column == 24) attr = 9;
        if (column >= 32 && column <= 36) attr = 4;
        if ((column >= 38 && column <= 39) || (column >= 41 && column <= 44)) attr = 7;
        EXPECT_EQ(s.Code(column, 12), static_cast<uint8_t>(IntroTickerText[character])) << column;
        EXPECT_EQ(s.Attr(column, 12), attr) << column;
    }
    EXPECT_EQ(s.Code(24, 12), 254);
    EXPECT_EQ(s.Text(26, 12, 20), "Podaj Has\x92o do zina:");
    EXPECT_EQ(s.cursorColumn, 47);
    EXPECT_EQ(s.cursorRow, 12);
}

TEST(IntroTest, KeysFromSpaceUpEchoStarsAndOtherKeysDoNothing)
{
    // Stars: a b Up(72) F1(59) Ctrl+Home(119) Alt+3(122) Ctrl+Backspace(127)
    // ł(146) Space. Nothing: Esc Tab Ctrl+A(1) Ctrl+Enter(10) Alt+Q(scan 16).
    const HeadlessResult result = RunScript(
        "type:ab Esc Tab Ctrl+a Ctrl+Enter Alt+q Up F1 Ctrl+Home Alt+3 Ctrl+Backspace ł Space snap "
        "Backspace snap Enter");
    const Snapshot& typed = Record(result, 0, "snap");
    ExpectText(typed, 47, 12, "*********", 0x0F);
    EXPECT_EQ(typed.Code(56, 12), ' ');
    EXPECT_EQ(typed.cursorColumn, 56);

    const Snapshot& back = Record(result, 1, "snap");
    ExpectText(back, 47, 12, "******** ", 0x0F);
    EXPECT_EQ(back.cursorColumn, 55);
    EXPECT_EQ(back.cursorRow, 12);
}

TEST(IntroTest, BackspaceWithAnEmptyInputDoesNothing)
{
    const HeadlessResult result = RunScript("snap Backspace Backspace snap x Backspace Backspace snap Enter");
    const Snapshot& before = Record(result, 0, "snap");
    for (size_t n : {1U, 2U}) {
        const Snapshot& after = Record(result, n, "snap");
        EXPECT_EQ(after.codes, before.codes) << n;
        EXPECT_EQ(after.attrs, before.attrs) << n;
        EXPECT_EQ(after.cursorColumn, 47) << n;
        EXPECT_EQ(after.cursorRow, 12) << n;
    }
}

TEST(IntroTest, StarsWrapAndBackspaceStopsInColumnOne)
{
    // 34 stars fill row 12 to column 80, the 35th lands in row 13.
    const HeadlessResult result = RunScript("type:" + std::string(35, 'x') + " Backspace Backspace snap Enter");
    const Snapshot& s = Record(result, 0, "snap");
    ExpectText(s, 47, 12, std::string(34, '*'), 0x0F);
    EXPECT_EQ(s.Code(1, 13), ' ');
    EXPECT_EQ(s.Attr(1, 13), 0x0F);
    EXPECT_EQ(s.cursorColumn, 1);
    EXPECT_EQ(s.cursorRow, 13);
}

TEST(IntroTest, StarsGoOnPastTheInputLimitAndScrollTheScreenAtTheBottom)
{
    // From column 47 of row 12, star 1074 lands in column 80 of row 25 and
    // the cursor's move past it scrolls the screen up one row.
    const HeadlessResult result = RunScript("snap type:" + std::string(300, 'x') + " snap type:" + std::string(774, 'y') +
                                      " snap Enter");
    const Snapshot& start = Record(result, 0, "snap");
    const Snapshot& past = Record(result, 1, "snap");
    EXPECT_EQ(past.cursorColumn, 27);
    EXPECT_EQ(past.cursorRow, 16);
    ExpectText(past, 1, 16, std::string(26, '*'), 0x0F);

    const Snapshot& scrolled = Record(result, 2, "snap");
    EXPECT_EQ(scrolled.cursorColumn, 1);
    EXPECT_EQ(scrolled.cursorRow, 25);
    EXPECT_EQ(scrolled.Text(1, 1, 70), start.Text(1, 2, 70));   // the logo moved up a row
    ExpectText(scrolled, 1, 24, std::string(80, '*'), 0x0F);
    ExpectText(scrolled, 1, 25, std::string(80, ' '), 0x0F);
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
    const HeadlessResult result = RunScript("snap Enter", IntroOnly, {creditsMs});
    const Snapshot& prompt = Record(result, 0, "snap");
    const Snapshot& credits = Record(result, 1, "time");

    // Every column holds its cells packed at the bottom, in their order.
    // (The credits were written over rows 1-5, which the fall emptied.)
    for (int column = 1; column <= 80; ++column) {
        const std::vector<uint16_t> before = Stack(prompt, column, 1);
        const std::vector<uint16_t> after = Stack(credits, column, 6);
        EXPECT_EQ(after, before) << "column " << column;
        for (int row = 26 - static_cast<int>(after.size()); row <= 25; ++row) {
            EXPECT_FALSE(credits.Code(column, row) == ' ' && (credits.Attr(column, row) & 0x70) == 0)
                << column << "," << row;
        }
    }

    const CreditsNames& names = IntroCredits;
    struct Piece {
        uint8_t colour;
        std::string_view text;
    };
    const std::vector<std::vector<Piece>> rows = {
        {{14, "*** "}, {15, CreditsTitle}, {10, names.intro}},
        {{9, "*** "}, {15, "PASSWORD CHECKING by "}, {10, names.passwordBy}, {5, " & "}, {5, names.passwordAnd},
         {7, " ( Disabled by "}, {10, names.disabledBy}, {7, " )"}},
        {{9, "*** "}, {15, "LOGO & POLISH LETTERS by "}, {5, names.logoBy}},
        {{9, "*** "}, {15, "TEXT FADE OUT by "}, {5, names.fadeBy}},
        {{9, "*** "}, {15, "SCROOL TEXT by "}, {5, names.scrollBy}, {5, " & "}, {10, names.scrollAnd}},
    };
    for (size_t row = 0; row < rows.size(); ++row) {
        int column = 1;
        for (const Piece& piece : rows[row]) {
            ExpectText(credits, column, static_cast<int>(row) + 1, piece.text, piece.colour);
            column += static_cast<int>(piece.text.size());
        }
    }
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
    const HeadlessResult result = RunScript("snap Enter", blueStart, {kLettersFallenNs / kMs + 1});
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
    const HeadlessResult result = RunScript("Enter snap snap Down snap Enter snap Esc snap Esc", RunMagazine);
    const Snapshot& menu = Record(result, 0, "snap");
    EXPECT_EQ(menu.Text(47, 24, 34), std::string(MenuWelcomeLine));
    const Snapshot& stepped = Record(result, 1, "snap");
    EXPECT_EQ(stepped.Text(46, 24, 34), std::string(MenuWelcomeLine));
    EXPECT_EQ(stepped.Code(80, 24), static_cast<uint8_t>(MenuTickerTexts[0].text[34]));

    for (size_t n = 0; n < 5; ++n) {
        EXPECT_TRUE(FontIsBuiltinWithNationalLetters(result.records.at(n))) << "record " << n;
        EXPECT_EQ(result.records.at(n).cursorStart, 0x20) << "record " << n;
    }
    const Snapshot& end = Record(result, 5, "exit");
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_TRUE(FontIsBuiltinWithNationalLetters(end));
}

}  // namespace
