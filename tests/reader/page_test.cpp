// page_test.cpp - the page screen: Escape from every page of the issue,
// the status line, drawing again, and the repaint over a screen that shows
// something else.
#include <gtest/gtest.h>

#include "content/layout.h"
#include "platform/memory.h"
#include "reader/page.h"
#include "tests/support/checks.h"
#include "tests/support/golden.h"
#include "tests/support/host.h"
#include "tests/support/run.h"

namespace {

bool OutsideTicker(int row) { return row != 24; }

// Escape from every page of the issue gives back a menu with entry 1
// highlighted, whichever article it was. (Each page's own screen is in the
// table of expected screens, tests/screens.)
TEST(PageScreen, EscapeFromEveryPageGivesTheMenuWithEntryOne)
{
    for (int k = 1; k <= ArticleCount(); ++k) {
        const Article& article = CatalogueArticle(k);
        for (int n = 1; n <= PageCount(article); ++n) {
            SCOPED_TRACE("article " + std::to_string(k) + " page " + std::to_string(n));
            const std::string script = Repeat("Down snap", k - 1) + "Enter snap " + Repeat("Down snap", n - 1) + "Esc snap";
            const auto snaps = Snaps(RunScript(script));
            ASSERT_EQ(snaps.size(), static_cast<size_t>(k + n));
            const Snapshot& back = snaps.back();
            EXPECT_EQ(ScreenDifference("menu", back, OutsideTicker), "");
            EXPECT_EQ(HighlightedEntry(back), 1);
        }
    }
}

TEST(PageScreen, StatusTextPlacesNumbersHintAndCredit)
{
    const std::string hint = "D\xA3\x9C/ESCAPE/G\xA3RA";
    struct Case {
        int n, m, hintColumn;
        std::string credit;
        std::string expected;
    };
    const Case cases[] = {
        {1, 1, 32, "Nowak", " STRONA: 1/1" + std::string(19, ' ') + hint + std::string(22, ' ') + "TEXT: Nowak"},
        {2, 2, 33, "Kowal", " STRONA: 2/2" + std::string(20, ' ') + hint + std::string(21, ' ') + "TEXT: Kowal"},
        {9, 9, 32, "Bob", " STRONA: 9/9" + std::string(19, ' ') + hint + std::string(24, ' ') + "TEXT: Bob"},
        {3, 5, 32, "Zenek1", " STRONA: 3/5" + std::string(19, ' ') + hint + std::string(21, ' ') + "TEXT: Zenek1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credit);
        ASSERT_EQ(c.expected.size(), 79U);
        EXPECT_EQ(StatusText(c.n, c.m, c.hintColumn, c.credit), c.expected);
    }
}

// Every article's status line puts its pieces where the content compiler
// measured them: the hint from the article's hint column, the credit label
// where the credit's length puts it, and nothing in column 80.
TEST(PageScreen, StatusTextFollowsTheLayoutTheCompilerChecks)
{
    const Edition& edition = CurrentEdition();
    for (int k = 1; k <= ArticleCount(); ++k) {
        const Article& a = CatalogueArticle(k);
        SCOPED_TRACE("article " + std::to_string(k));
        const std::string line = StatusText(PageCount(a), PageCount(a), a.hintColumn, a.credit);
        ASSERT_EQ(static_cast<int>(line.size()), layout::kStatusWidth);
        EXPECT_EQ(line.substr(static_cast<size_t>(a.hintColumn - 1), edition.keyHint.size()), edition.keyHint);
        const auto label = static_cast<size_t>(layout::CreditLabelColumn(static_cast<int>(a.credit.size())) - 1);
        EXPECT_EQ(line.substr(label), std::string(layout::kCreditLabel) + std::string(a.credit));
        EXPECT_EQ(line.find_last_not_of(' ', label - 1) + 1,
                  static_cast<size_t>(layout::HintLastColumn(a.hintColumn, static_cast<int>(edition.keyHint.size()))));
    }
}

// Numbers or credits longer than the still give a line of 79 that
// ends with the credit in column 79, so the last row never scrolls.
TEST(PageScreen, StatusTextStaysOneLineForOversizedParts)
{
    const std::string longCredit(70, 'c');
    for (const std::string& line : {StatusText(12, 345, 32, "Nowak"), StatusText(1, 1, 32, longCredit),
                                    StatusText(1, 1, 90, "Nowak"), StatusText(1, 1, 32, "")}) {
        EXPECT_EQ(line.size(), 79U);
    }
    EXPECT_EQ(StatusText(12, 345, 32, "Nowak").substr(0, 16), " STRONA: 12/345 ");
    EXPECT_EQ(StatusText(1, 1, 32, longCredit).substr(79 - 76), "TEXT: " + longCredit);
    EXPECT_EQ(StatusText(1, 1, 90, "Nowak").substr(0, 12), " STRONA: 1/1");
    EXPECT_EQ(StatusText(1, 1, 32, "").substr(73), "TEXT: ");
}

// A page drawn over itself is the page again. A repaint writes frame lines,
// heading, text and status line over what the screen shows, clears nothing
// and leaves the side borders as they were.
TEST(PageScreen, DrawingAgainAndRepaintingOverTheScreen)
{
    const int k = PictureArticle() != 0 ? PictureArticle() : 1;
    const Article& article = CatalogueArticle(k);
    Snapshot expected;
    std::string error;
    ASSERT_TRUE(ReadScreen(PageScreen(k, 1), expected, error)) << error;
    PowerOn();
    for (int time = 1; time <= 2; ++time) {
        DrawPage(article, 1);
        EXPECT_EQ(ScreenDifference(PageScreen(k, 1), CaptureScreen()), "") << "drawing " << time;
    }

    // Scribble over every cell, as a box drawn over the page would.
    for (int cell = 0; cell < 2000; ++cell) PokeW(0xB800, static_cast<uint16_t>(cell * 2), 0x1E58);
    TextAttr = 0x1E;
    RepaintPage(article, 1);
    const Snapshot after = CaptureScreen();

    Snapshot painted;
    painted.codes.assign(2000, 'X');
    painted.attrs.assign(2000, 0x1E);
    // What the repaint draws: everything of the page but the side borders.
    for (int cell = 0; cell < 2000; ++cell) {
        const int column = cell % 80 + 1;
        const int row = cell / 80 + 1;
        const bool border = (column == 1 || column == 79) && row >= 5 && row <= 21;
        const bool blank = expected.codes[static_cast<size_t>(cell)] == ' ' && expected.attrs[static_cast<size_t>(cell)] == 0x07;
        if (!border && !blank) {
            painted.codes[static_cast<size_t>(cell)] = expected.codes[static_cast<size_t>(cell)];
            painted.attrs[static_cast<size_t>(cell)] = expected.attrs[static_cast<size_t>(cell)];
        }
    }
    // Blanks that a text run itself writes are drawn too: they are black,
    // not the scribble's blue.
    const auto put = [&painted](int column, int row, std::string_view text, uint8_t attribute) {
        for (size_t i = 0; i < text.size(); ++i) {
            const size_t cell = static_cast<size_t>((row - 1) * 80 + column - 1) + i;
            painted.codes[cell] = static_cast<uint8_t>(text[i]);
            painted.attrs[cell] = attribute;
        }
    };
    const Page& page = ArticlePage(article, 1);
    put(page.headingColumn, 2, page.heading, 0x0F);
    for (const TextLine& line : page.lines) {
        int column = line.column;
        for (const TextRun& run : line.runs) {
            put(column, line.row, run.text, run.colour);
            column += static_cast<int>(run.text.size());
        }
    }
    EXPECT_EQ(after.codes, painted.codes);
    EXPECT_EQ(after.attrs, painted.attrs);
    EXPECT_TRUE(GlyphsLoadedAndCursorHidden(after));
}

}   // namespace
