// page_test.cpp - the page screen: every page of the issue, the status line,
// and the repaint over a screen that shows something else.
#include <gtest/gtest.h>

#include "reader/page.h"
#include "tests/reader/page_harness.h"

namespace {

using namespace screens;

// Every page reached from the menu, and Escape from it back to a menu with
// entry 1 highlighted, whichever article it was.
TEST(PageScreen, EveryPageOfTheIssueThenEscapeToTheMenu)
{
    const Screen menu = FreshMenu();
    int pages = 0;
    for (int k = 1; k <= ArticleCount(); ++k) {
        const Article& article = CatalogueArticle(k);
        for (int n = 1; n <= PageCount(article); ++n, ++pages) {
            SCOPED_TRACE("article " + std::to_string(k) + " page " + std::to_string(n));
            const std::string script =
                Repeat("Down snap", k - 1) + "Enter snap " + Repeat("Down snap", n - 1) + "Esc snap";
            const auto snaps = Snaps(RunScript(script));
            ASSERT_EQ(snaps.size(), static_cast<size_t>(k + n));
            const Snapshot& page = snaps[snaps.size() - 2];
            EXPECT_EQ(Difference(ExpectedPage(article, n), page), "");
            EXPECT_TRUE(GlyphsLoadedAndCursorHidden(page));
            EXPECT_EQ(page.textAttr, 0x4F);
            EXPECT_EQ(page.cursorRow, 25);   // nothing reached column 80 of row 25

            const Snapshot& back = snaps.back();
            EXPECT_EQ(Difference(menu, back, [](int row) { return row != 24; }), "");
            EXPECT_EQ(HighlightedEntry(back), 1);
        }
    }
    EXPECT_EQ(pages, [] {
        int sum = 0;
        for (int k = 1; k <= ArticleCount(); ++k) sum += PageCount(CatalogueArticle(k));
        return sum;
    }());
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

// Numbers or credits longer than the issue's still give a line of 79 that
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

TEST(PageScreen, DrawingTwiceGivesTheSameScreen)
{
    const Article& article = CatalogueArticle(1);
    PowerOn();
    DrawPage(article, 1);
    const Snapshot first = LiveScreen();
    DrawPage(article, 1);
    const Snapshot second = LiveScreen();
    EXPECT_EQ(first.codes, second.codes);
    EXPECT_EQ(first.attrs, second.attrs);
}

// A repaint writes frame lines, heading, text and status line over what the
// screen shows, clears nothing and leaves the side borders as they were.
TEST(PageScreen, RepaintGoesOverTheScreenWithoutClearing)
{
    const int k = PictureArticle() != 0 ? PictureArticle() : 1;
    const Article& article = CatalogueArticle(k);
    PowerOn();
    DrawPage(article, 1);
    const Screen expected = ExpectedPage(article, 1);
    // Scribble over every cell, as a box drawn over the page would.
    for (int cell = 0; cell < 2000; ++cell) PokeW(0xB800, static_cast<uint16_t>(cell * 2), 0x1E58);
    TextAttr = 0x1E;
    RepaintPage(article, 1);
    const Snapshot after = LiveScreen();

    Screen painted;
    for (int cell = 0; cell < 2000; ++cell) {
        painted.codes[static_cast<size_t>(cell)] = 'X';
        painted.attrs[static_cast<size_t>(cell)] = 0x1E;
    }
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
    const Page& page = ArticlePage(article, 1);
    painted.Put(page.headingColumn, 2, page.heading, 0x0F);
    for (const TextLine& line : page.lines) {
        int column = line.column;
        for (const TextRun& run : line.runs) {
            painted.Put(column, line.row, run.text, run.colour);
            column += static_cast<int>(run.text.size());
        }
    }
    EXPECT_EQ(Difference(painted, after), "");
    EXPECT_TRUE(GlyphsLoadedAndCursorHidden(after));
}

}  // namespace
