// menu_test.cpp - the menu screen and its key loop, run headless. The keys
// that move the bar and those that move nothing are in menu.test.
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
