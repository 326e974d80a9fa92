// ticker_test.cpp - the one-row scrollers: the column step, the intro's
// text, the menu's texts (the issue's five, and an issue's own of any
// number) and the state they share across visits.
#include <gtest/gtest.h>

#include <utility>

#include "content/format/format.h"
#include "content/loaded_issue.h"
#include "menu/ticker.h"
#include "platform/adapter.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "tests/support/checks.h"
#include "tests/support/golden.h"
#include "tests/support/host.h"
#include "tests/support/run.h"

namespace {

uint16_t CellWord(int column, int row)
{
    return PeekW(kSegmentColourText, static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2));
}

uint8_t CodeAt(int column, int row) { return static_cast<uint8_t>(CellWord(column, row) & 0xFF); }

std::string RowText(int column, int row, int length)
{
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>(CodeAt(column + i, row));
    return out;
}

size_t Shown(int n)
{
    const TickerText& t = CurrentEdition().menuTickerTexts[static_cast<size_t>(n - 1)];
    return t.shownLength;
}

std::string_view TextOf(int n) { return CurrentEdition().menuTickerTexts[static_cast<size_t>(n - 1)].text; }

// Fills the screen with cells that differ from each other in character and attribute.
void FillScreen()
{
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const int i = row * 80 + column;
            PokeW(kSegmentColourText, static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2),
                  static_cast<uint16_t>((i % 127 + 1) << 8 | (33 + i % 90)));
        }
    }
}

TEST(Ticker, ColumnStepShiftsWholeCellsAndLeavesCursorAndAttribute)
{
    const Ticker narrow{3, 10, 20, 0x2E};
    const Ticker single{5, 80, 80, 0x1F};   // nothing to copy, only the new cell
    for (const Ticker* ticker : {&MenuTicker, &IntroTicker, &narrow, &single}) {
        SCOPED_TRACE(int{ticker->row});
        PowerOn();
        FillScreen();
        std::array<uint16_t, 2000> before{};
        for (int cell = 0; cell < 2000; ++cell) before[static_cast<size_t>(cell)] = CellWord(cell % 80 + 1, cell / 80 + 1);
        MoveCursor(7, 9);
        TextAttr = 0x3C;

        ScrollTickerColumn(*ticker, 'Q', 50);

        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                uint16_t expected = before[static_cast<size_t>((row - 1) * 80 + column - 1)];
                if (row == ticker->row && column >= ticker->firstColumn && column < ticker->lastColumn) {
                    expected = before[static_cast<size_t>((row - 1) * 80 + column)];
                }
                if (row == ticker->row && column == ticker->lastColumn) {
                    expected = static_cast<uint16_t>(ticker->attribute << 8 | 'Q');
                }
                ASSERT_EQ(CellWord(column, row), expected) << "column " << column << " row " << row;
            }
        }
        EXPECT_EQ(CursorColumn(), 7);
        EXPECT_EQ(CursorRow(), 9);
        EXPECT_EQ(TextAttr, 0x3C);
    }
}

// The row moves at the start of a retrace (plus the pause): a retrace that
// is under way when the step begins is let end, and the next one is waited
// for; a wait in the other order would move the row at the end of the
// current retrace instead.
TEST(Ticker, ColumnStepWaitsForTheStartOfTheNextRetrace)
{
    struct Case {
        const char* what;
        int64_t startNs;
        int pauseMs;
        int64_t endNs;
    };
    const Case cases[] = {
        {"before a retrace", 0, 0, kRetraceStartNs},
        {"inside a retrace", kRetraceStartNs + kLineNs, 0, kFrameNs + kRetraceStartNs},
        {"inside a retrace, then the pause", kRetraceStartNs + kLineNs, 50, kFrameNs + kRetraceStartNs + 50'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualClockHost host;
        SetHost(&host);
        PowerOn();
        host.nowNs = c.startNs;
        ScrollTickerColumn(MenuTicker, 'Q', c.pauseMs);
        EXPECT_EQ(host.nowNs, c.endNs);
        SetHost(nullptr);
    }
}

// The intro leaves the position at 35; were the first text only the 34
// characters of the welcome line, the step starts that text again instead
// of reading past its end.
TEST(Ticker, PositionPastTheTextStartsItAgain)
{
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        if (TextOf(n).size() == 255) continue;   // no position lies past it
        PowerOn();
        currentTickerText = static_cast<int16_t>(n);
        tickerPosition = static_cast<uint8_t>(TextOf(n).size() + 1);
        MenuTickerStep();
        EXPECT_EQ(CodeAt(80, 24), static_cast<uint8_t>(TextOf(n)[0]));
        EXPECT_EQ(currentTickerText, n);
        EXPECT_EQ(tickerPosition, 2);
    }
}

// 91 passes of the intro's fade, one step each, from the first character.
TEST(Ticker, IntroTextRunsRoundAndLeavesThePositionAt35)
{
    PowerOn();
    const std::string_view text = CurrentEdition().introTickerText;
    ASSERT_EQ(text.size(), 57U);
    tickerPosition = 1;
    for (int pass = 0; pass < 91; ++pass) IntroTickerStep();
    EXPECT_EQ(tickerPosition, 35);
    // Characters 12-57 and then 1-34 again: the prompt at columns 24-46.
    EXPECT_EQ(RowText(1, 12, 46), std::string(text.substr(11)));
    EXPECT_EQ(RowText(47, 12, 34), std::string(text.substr(0, 34)));
    EXPECT_EQ(CellWord(80, 12) >> 8, 0x0F);
}

// The intro leaves the position at 35: the menu's first step brings in the
// character that follows the 34 its welcome line shows, and the row reads
// on without a gap while the welcome line scrolls away in its own colours.
TEST(Ticker, MenuTickerContinuesTheWelcomeLine)
{
    ASSERT_EQ(TextOf(1).substr(0, 34), CurrentEdition().menuWelcomeLine);
    std::vector<std::string> rows;
    TestHost host;
    for (int i = 0; i < 40; ++i) host.AddIdle();
    host.onWait = [&rows] { rows.push_back(RowText(1, 24, 80)); };
    currentTickerText = 1;
    tickerPosition = 35;
    RunOnPc(host, MenuAndPages);
    ASSERT_EQ(rows.size(), 41U);
    for (size_t steps = 0; steps < rows.size(); ++steps) {
        SCOPED_TRACE(steps);
        const size_t shown = 34 + steps;
        EXPECT_EQ(rows[steps].substr(80 - shown), std::string(TextOf(1).substr(0, shown)));
    }
    EXPECT_EQ(CellWord(80, 24) >> 8, 0x0F);
    EXPECT_EQ(tickerPosition, 35 + 40);
}

// At the end of text n comes the first character of text n + 1 in the same
// step, nothing between; after text 5 the step ends and text 1 begins with
// the next.
TEST(Ticker, EachTextHandsOverToTheNext)
{
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        PowerOn();
        currentTickerText = static_cast<int16_t>(n);
        tickerPosition = static_cast<uint8_t>(Shown(n));
        MenuTickerStep();
        const uint8_t last = static_cast<uint8_t>(TextOf(n)[Shown(n) - 1]);
        if (n < 5) {
            EXPECT_EQ(CodeAt(79, 24), last);
            EXPECT_EQ(CodeAt(80, 24), static_cast<uint8_t>(TextOf(n + 1)[0]));
            EXPECT_EQ(currentTickerText, n + 1);
            EXPECT_EQ(tickerPosition, 2);
        } else {
            EXPECT_EQ(CodeAt(80, 24), last);
            EXPECT_EQ(currentTickerText, 1);
            EXPECT_EQ(tickerPosition, 1);
            MenuTickerStep();
            EXPECT_EQ(CodeAt(79, 24), last);
            EXPECT_EQ(CodeAt(80, 24), static_cast<uint8_t>(TextOf(1)[0]));
        }
    }
}

// One whole round from text 1, character 1: every text brings in exactly its
// shown characters once each (so the last four of text 1 never come in),
// in order, and the round ends where it began.
TEST(Ticker, OneRoundShowsEachTextsShownCharactersOnce)
{
    PowerOn();
    currentTickerText = 1;
    tickerPosition = 1;
    std::vector<std::pair<int, int>> seen;
    size_t steps = 0;
    size_t expectedCharacters = 0;
    for (int n = 1; n <= 5; ++n) expectedCharacters += Shown(n);
    do {
        // A step brings in one character, or two when it changes to the
        // next text; each must be the one at the end of row 24.
        const int textBefore = currentTickerText;
        const int positionBefore = tickerPosition;
        const size_t seenBefore = seen.size();
        MenuTickerStep();
        ++steps;
        seen.emplace_back(textBefore, positionBefore);
        if (currentTickerText != textBefore && currentTickerText != 1) seen.emplace_back(currentTickerText, 1);
        const auto character
            = [](std::pair<int, int> at) { return static_cast<uint8_t>(TextOf(at.first)[static_cast<size_t>(at.second - 1)]); };
        ASSERT_EQ(CodeAt(80, 24), character(seen.back()));
        if (seen.size() - seenBefore == 2) {
            ASSERT_EQ(CodeAt(79, 24), character(seen[seen.size() - 2]));
        }
        ASSERT_LT(steps, 2000U);
    } while (!(currentTickerText == 1 && tickerPosition == 1));

    EXPECT_EQ(seen.size(), expectedCharacters);
    EXPECT_EQ(steps, expectedCharacters - 4);   // four steps bring in two
    size_t i = 0;
    for (int n = 1; n <= 5; ++n) {
        for (size_t position = 1; position <= Shown(n); ++position, ++i) {
            ASSERT_LT(i, seen.size());
            ASSERT_EQ(seen[i], std::make_pair(n, static_cast<int>(position)));
        }
    }
    EXPECT_LT(Shown(1), TextOf(1).size());
}

struct MenuVisit {
    uint8_t position;
    int16_t text;
};
std::vector<MenuVisit> atMenuStart, atMenuEnd;

void RecordingScreens()
{
    for (;;) {
        atMenuStart.push_back({tickerPosition, currentTickerText});
        const int article = ShowMenu();
        atMenuEnd.push_back({tickerPosition, currentTickerText});
        if (article == 0) Terminate(0);
        OpenArticle(article);
    }
}

TEST(Ticker, PositionCarriesOverAnArticleVisit)
{
    atMenuStart.clear();
    atMenuEnd.clear();
    TestHost host;
    for (int i = 0; i < 3; ++i) host.AddIdle();
    host.Add(kEnterKey);
    host.Add(kEscKey);
    host.AddIdle();
    std::string lastRow;
    host.onWait = [&lastRow] { lastRow = RowText(1, 24, 80); };
    currentTickerText = 1;
    tickerPosition = 35;
    RunOnPc(host, RecordingScreens);

    ASSERT_EQ(atMenuStart.size(), 2U);
    EXPECT_EQ(atMenuEnd[0].position, 38);
    EXPECT_EQ(atMenuStart[1].position, atMenuEnd[0].position);
    EXPECT_EQ(atMenuStart[1].text, atMenuEnd[0].text);
    // Drawn anew at columns 47-80 and moved on by the one step since.
    EXPECT_EQ(lastRow.substr(45, 34), CurrentEdition().menuWelcomeLine);
    EXPECT_EQ(static_cast<uint8_t>(lastRow[79]), static_cast<uint8_t>(TextOf(1)[37]));
    EXPECT_EQ(tickerPosition, 39);
}

// The project's own issue read from its folder, with a menu.txt of the
// test's in place of its own: its header, then the given tickers.
class OwnMenu : public issue_format::IssueFiles {
public:
    explicit OwnMenu(const std::string& tickers) : menu_(disk_.Read("menu.txt").bytes)
    {
        menu_ = menu_.substr(0, menu_.find("\nticker:") + 1) + tickers;
    }
    issue_format::FileRead Read(const std::string& path) const override
    {
        if (path == "menu.txt") return {issue_format::FileRead::Ok, menu_, {}};
        return disk_.Read(path);
    }
    std::optional<std::vector<Entry>> List(const std::string& path) const override { return disk_.List(path); }
    std::string Shown(const std::string& path) const override { return disk_.Shown(path); }

private:
    issue_format::DiskFiles disk_{VOX1_SOURCE_DIR "/content"};
    std::string menu_;
};

// An issue's own texts, as many as its menu.txt has: one round from text 1,
// character 1, brings in each text's shown characters in order, then text 1
// starts again with the next step. (Where a text shows one character, the
// step that brings it in goes on to the first of the text after it too.)
class OwnTickerTexts : public testing::Test {
protected:
    void TearDown() override { UseIssue(compiled_, &ScreenFont, &NationalGlyphs); }

private:
    std::span<const Edition> compiled_ = Editions();
};

TEST_F(OwnTickerTexts, RunRoundAndStartAgainAfterTheLast)
{
    struct Case {
        const char* what;
        const char* tickers;   // menu.txt's tickers
        std::string message;   // what one round brings in
    };
    const Case cases[] = {
        {"one text", "ticker: 37\n  |One text alone: it comes round again.#@|\n", "One text alone: it comes round again."},
        {"seven texts",
         "ticker:\n  |Seven texts, one message, back to back |\n"
         "ticker:\n  |ab|\nticker:\n  |c|\nticker:\n  |de|\nticker: 2\n  |fgh|\nticker:\n  |i|\nticker:\n  |jk|\n",
         "Seven texts, one message, back to back abcdefgijk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        issue_format::Problems problems;
        ASSERT_TRUE(UseIssueFrom(OwnMenu(c.tickers), problems)) << issue_format::ProblemLine(problems.front());
        const int count = static_cast<int>(CurrentEdition().menuTickerTexts.size());
        EXPECT_EQ(CurrentEdition().menuWelcomeLine, c.message.substr(0, 34));

        PowerOn();
        currentTickerText = 1;
        tickerPosition = 1;
        size_t steps = 0;
        do {
            MenuTickerStep();
            ASSERT_LT(++steps, 200U);
        } while (!(currentTickerText == 1 && tickerPosition == 1));
        EXPECT_EQ(RowText(81 - static_cast<int>(c.message.size()), 24, static_cast<int>(c.message.size())), c.message);
        // Every change to the next text brings its first character in the
        // same step; the change from the last back to text 1 does not.
        EXPECT_EQ(steps, c.message.size() - static_cast<size_t>(count - 1));
        MenuTickerStep();
        EXPECT_EQ(RowText(80 - static_cast<int>(c.message.size()), 24, static_cast<int>(c.message.size()) + 1),
                  c.message + c.message[0]);
        EXPECT_EQ(currentTickerText, 1);
        EXPECT_EQ(tickerPosition, 2);
    }
}

}   // namespace
