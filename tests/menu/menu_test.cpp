// menu_test.cpp - the menu screen and its key loop, run headless.
#include <gtest/gtest.h>

#include "tests/support/checks.h"
#include "tests/support/golden.h"
#include "tests/support/host.h"
#include "tests/support/run.h"

namespace {

// Checks the menu by feeding it key scripts and comparing the snapshots with the issue's catalogue
// and a stored "menu" screen. Most checks run the program from a script through RunScript and read
// the screens that Snaps returns; the last test also calls ShowMenu directly on a TestHost with
// queued keys, to see its return value. Row 24 is left out of the stored-screen comparisons
// because its text scrolls.
bool OutsideTicker(int row) { return row != 24; }

// Pads the title to the bar's 55 columns, or cuts a longer one, so that comparing it also checks
// the blanks after the title.
std::string BarText(int k)
{
    std::string bar(CatalogueArticle(k).title);
    bar.resize(55, ' ');
    return bar;
}

// After each script the bar is whole on exactly one entry, that entry's
// author and summary show, and nothing outside the list and the right box
// has moved.
TEST(Menu, KeysMoveTheHighlight)
{
    struct Case {
        const char* what;
        std::string script;
        int entry;
    };
    // The bar starts on entry 1, so 15 Downs pass entry 15 and end on 1 again. Where several keys
    // arrive within one ticker step, the expected entry follows from the last key alone, even when
    // that key is an ignored one.
    const Case cases[] = {
        {"Down", "Down snap", 2},
        {"Up wraps to the last entry", "Up snap", 15},
        {"Up twice", "Up snap Up snap", 14},
        {"Down from 15 wraps to 1, removing the bar on 15", Repeat("Down snap", 15), 1},
        {"Up from 1 after a full turn", Repeat("Down snap", 15) + "Up snap", 15},
        {"P is Down", "P snap", 2},
        {"H is Up", "H snap", 15},
        {"p does nothing", "p snap", 1},
        {"h does nothing", "h snap", 1},
        {"two Downs in one ticker step move by one", "wait:20 Down wait:20 Down snap", 2},
        {"Down then an ignored key in one step moves nothing", "wait:20 Down wait:20 x snap", 1},
        {"Up then Down in one step: only Down counts", "wait:20 Up wait:20 Down snap", 2},
        {"keys typed during the steps after a move", "Down snap wait:150 Down wait:150 Down snap", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto snaps = Snaps(RunScript(c.script));
        ASSERT_FALSE(snaps.empty());
        const Snapshot& s = snaps.back();
        ASSERT_EQ(HighlightedEntry(s), c.entry);
        // Entry k stands on row 7 + k, so the 15 entries fill rows 8 to 22.
        EXPECT_EQ(s.Text(3, 7 + c.entry, 55), BarText(c.entry));

        const Article& article = CatalogueArticle(c.entry);
        EXPECT_EQ(s.Text(66, 8, static_cast<int>(article.author.size())), article.author);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(s.Text(62, 10 + i, 18), article.summary[static_cast<size_t>(i)]);
            for (int column = 62; column < 80; ++column) EXPECT_EQ(s.Attr(column, 10 + i), 0x07);
        }
        for (int k = 1; k <= 15; ++k) {
            const std::string_view title = CatalogueArticle(k).title;
            EXPECT_EQ(s.Text(3, 7 + k, static_cast<int>(title.size())), title);
            // The highlighted row has the bar's colours, which HighlightedEntry has already
            // checked.
            if (k != c.entry) {
                EXPECT_EQ(s.Attr(3, 7 + k), 0x0F);
            }
        }
        // Rows 8 to 22 change with the selection and row 24 with the ticker, which leaves these
        // rows to match the stored screen.
        EXPECT_EQ(ScreenDifference("menu", s, [](int row) { return row < 8 || row == 23 || row == 25; }), "");
        EXPECT_TRUE(GlyphsLoadedAndCursorHidden(s));
    }
}

TEST(Menu, OtherCodesLeaveTheScreenAsItIs)
{
    const char* keys[] = {"x",   "h",     "p",         "Left",      "Right", "Home", "PgDn", "F1",
                          "Tab", "Space", "Backspace", "Ctrl+Home", "Alt+3", "w",    "z",    "1"};
    // The snapshot before the first key is the reference, so snaps[i] shows the screen after
    // keys[i - 1], and 16 keys give 17 snapshots.
    std::string script = "snap ";
    for (const char* key : keys) script += std::string(key) + " snap ";
    const auto snaps = Snaps(RunScript(script));
    ASSERT_EQ(snaps.size(), std::size(keys) + 1);
    for (size_t i = 1; i < snaps.size(); ++i) {
        SCOPED_TRACE(keys[i - 1]);
        EXPECT_EQ(snaps[i].codes, snaps[0].codes);
        EXPECT_EQ(snaps[i].attrs, snaps[0].attrs);
    }
}

// The author cell is not blanked before a new name: the end of a longer
// name stays on brown until the next full draw.
TEST(Menu, LongerAuthorLeavesItsEndUntilTheNextFullDraw)
{
    const std::string_view twelve = CatalogueArticle(12).author;
    const std::string_view thirteen = CatalogueArticle(13).author;
    // Only a longer name followed by a shorter one leaves cells behind.
    if (twelve.size() <= thirteen.size()) GTEST_SKIP() << "this issue's author 12 is not the longer name";

    // Four Ups go 15, 14, 13, 12 (snapshots 0 to 3) and Down goes to 13 (snapshot 4). Snapshot 5
    // follows Enter, and snapshot 6 is the menu drawn anew after Esc.
    const auto snaps = Snaps(RunScript(Repeat("Up snap", 4) + "Down snap Enter snap Esc snap"));
    ASSERT_EQ(snaps.size(), 7U);
    const Snapshot& onTwelve = snaps[3];
    const Snapshot& onThirteen = snaps[4];
    const Snapshot& again = snaps[6];
    ASSERT_EQ(HighlightedEntry(onTwelve), 12);
    ASSERT_EQ(HighlightedEntry(onThirteen), 13);

    const int end = 66 + static_cast<int>(twelve.size()) - 1;   // column 75 in the issue
    for (int column = 66; column <= end; ++column) EXPECT_EQ(onTwelve.Attr(column, 8), 0x60);
    EXPECT_EQ(onThirteen.Text(66, 8, static_cast<int>(thirteen.size())), thirteen);
    for (int column = 66 + static_cast<int>(thirteen.size()); column <= end; ++column) {
        EXPECT_EQ(onThirteen.Code(column, 8), onTwelve.Code(column, 8)) << "column " << column;
        EXPECT_EQ(onThirteen.Attr(column, 8), 0x60) << "column " << column;
    }
    EXPECT_EQ(again.Code(end, 8), ' ');
    EXPECT_EQ(again.Attr(end, 8), 0x07);
    EXPECT_EQ(ScreenDifference("menu", again, OutsideTicker), "");
}

// At namespace scope because the lambdas given to RunOnPc capture nothing.
int chosenArticle = -1;

TEST(Menu, EscapeLeavesAndEnterGivesTheHighlightedArticleBack)
{
    EXPECT_EQ(RunScript("Esc").exitStatus, 0);
    EXPECT_EQ(RunScript(Repeat("Down snap", 5) + "Esc").exitStatus, 0);

    TestHost host;
    for (int i = 0; i < 4; ++i) host.Add(kDownKey);
    host.Add(kEnterKey);
    chosenArticle = -1;
    RunOnPc(host, [] { chosenArticle = ShowMenu(); });
    EXPECT_EQ(chosenArticle, 5);

    // Down first puts the bar on entry 2, so a result of 0 comes from Esc and not from the
    // selection. The 5 left by the run before cannot pass for it.
    TestHost leaving;
    leaving.Add(kDownKey);
    leaving.Add(kEscKey);
    RunOnPc(leaving, [] { chosenArticle = ShowMenu(); });
    EXPECT_EQ(chosenArticle, 0);
}

}   // namespace
