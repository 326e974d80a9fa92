// layout_test.cpp - the places and lengths the compiler's checks and the
// screens' drawing code both read: the values the issue was laid out for,
// and the relations between them that keep every text inside its frame.
#include "content/layout.h"

#include <gtest/gtest.h>

#include "content/issue.h"

namespace {

using namespace layout;

// The screen the issue was laid out for, written out once more by hand: a
// change to any of these moves every golden screen.
TEST(Layout, PlacesAreThoseOfTheIssuesScreens)
{
    struct Case {
        const char* name;
        int value, expected;
    };
    const Case cases[] = {
        {"left border", kLeftBorderColumn, 1},
        {"right border", kRightBorderColumn, 79},
        {"top frame", kTopFrameRow, 4},
        {"bottom frame", kBottomFrameRow, 22},
        {"first text row", kTextAreaFirstRow, 5},
        {"last text row", kTextAreaLastRow, 21},
        {"text area from", kTextAreaFirstColumn, 2},
        {"text area to", kTextAreaLastColumn, 78},
        {"lines from", kLineFirstColumn, 3},
        {"lines to", kLineLastColumn, 78},
        {"heading row", kHeadingRow, 2},
        {"heading to", kHeadingLastColumn, 78},
        {"most pages", kMostPages, 9},
        {"status row", kStatusRow, 25},
        {"status width", kStatusWidth, 79},
        {"page number to", kPageNumberLastColumn, 12},
        {"page label", kPageLabelLongest, 9},
        {"first hint column", kFirstHintColumn, 13},
        {"key hint", kKeyHintLongest, 15},
        {"shortest credit", kCreditShortest, 3},
        {"longest credit", kCreditLongest, 6},
        {"entries", kMenuEntries, 15},
        {"first entry row", kFirstEntryRow, 8},
        {"entry column", kEntryColumn, 3},
        {"bar", kBarWidth, 55},
        {"shortest title", kTitleShortest, 8},
        {"longest title", kTitleLongest, 54},
        {"author column", kAuthorColumn, 66},
        {"author row", kAuthorRow, 8},
        {"shortest author", kAuthorShortest, 9},
        {"longest author", kAuthorLongest, 10},
        {"summary column", kSummaryColumn, 62},
        {"summary row", kSummaryRow, 10},
        {"summary lines", kSummaryLines, 7},
        {"summary width", kSummaryWidth, 18},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(kCreditLabel, "TEXT: ");
    EXPECT_EQ(EntryRow(1), 8);
    EXPECT_EQ(EntryRow(kMenuEntries), 22);
}

// The credit label for each credit the compiler allows, and the hint
// columns on either side of what fits.
TEST(Layout, StatusLineArithmetic)
{
    struct Case {
        int hintColumn, hintLength, creditLength;
        int labelColumn, hintEnd;
        bool fits;
    };
    const Case cases[] = {
        {32, 15, 3, 71, 46, true},  {32, 15, 6, 68, 46, true}, {33, 15, 5, 69, 47, true},  {13, 15, 6, 68, 27, true},
        {12, 15, 6, 68, 26, false}, {53, 15, 6, 68, 67, true}, {54, 15, 6, 68, 68, false}, {56, 15, 3, 71, 70, true},
        {57, 15, 3, 71, 71, false}, {13, 1, 3, 71, 13, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hint from " + std::to_string(c.hintColumn) + ", credit of " + std::to_string(c.creditLength));
        EXPECT_EQ(CreditLabelColumn(c.creditLength), c.labelColumn);
        EXPECT_EQ(HintLastColumn(c.hintColumn, c.hintLength), c.hintEnd);
        EXPECT_EQ(StatusLineFits(c.hintColumn, c.hintLength, c.creditLength), c.fits);
    }
    // The credit ends in the status line's last column.
    for (int n = kCreditShortest; n <= kCreditLongest; ++n) {
        EXPECT_EQ(CreditLabelColumn(n) + static_cast<int>(kCreditLabel.size()) + n - 1, kStatusWidth);
    }
    EXPECT_EQ(kPageLabelLongest + kPageNumberLength, kPageNumberLastColumn);
}

// Every text stays inside what frames it: page lines and headings between
// the side borders, the bar and the titles inside the menu's main frame
// (sides in columns 1 and 59, rows 7 and 23), the author and the summary
// inside the right box (sides in columns 61 and 80, rows 7 and 17).
TEST(Layout, TextsStayInsideTheirFrames)
{
    EXPECT_GT(kLineFirstColumn, kLeftBorderColumn);
    EXPECT_LT(kLineLastColumn, kRightBorderColumn);
    for (int column : kHeadingColumns) EXPECT_TRUE(IsHeadingColumn(column)) << column;
    EXPECT_FALSE(IsHeadingColumn(4));
    EXPECT_LT(kHeadingRow, kTopFrameRow);
    EXPECT_LT(kBottomFrameRow, kStatusRow);

    EXPECT_GT(kEntryColumn, 1);
    EXPECT_LT(kEntryColumn + kBarWidth - 1, 59);
    EXPECT_GT(EntryRow(1), 7);
    EXPECT_LT(EntryRow(kMenuEntries), 23);
    EXPECT_LT(kTitleLongest, kBarWidth);

    EXPECT_LT(kAuthorColumn + kAuthorLongest - 1, 80);
    EXPECT_EQ(kSummaryColumn + kSummaryWidth, 80);
    EXPECT_GT(kSummaryRow, kAuthorRow + 1);
    EXPECT_LT(kSummaryRow + kSummaryLines - 1, 17);
}

// What the compiler let through, in every edition, is what the layout says.
TEST(Layout, EveryEditionKeepsTheLayout)
{
    for (const Edition& edition : Editions()) {
        SCOPED_TRACE(std::string(edition.code));
        EXPECT_LE(static_cast<int>(edition.pageLabel.size()), kPageLabelLongest);
        EXPECT_LE(static_cast<int>(edition.keyHint.size()), kKeyHintLongest);
        ASSERT_EQ(static_cast<int>(edition.articles.size()), kMenuEntries);
        for (const Article& a : edition.articles) {
            SCOPED_TRACE(std::string(a.title));
            EXPECT_GE(static_cast<int>(a.title.size()), kTitleShortest);
            EXPECT_LE(static_cast<int>(a.title.size()), kTitleLongest);
            EXPECT_GE(static_cast<int>(a.author.size()), kAuthorShortest);
            EXPECT_LE(static_cast<int>(a.author.size()), kAuthorLongest);
            for (std::string_view line : a.summary) EXPECT_EQ(static_cast<int>(line.size()), kSummaryWidth);
            EXPECT_TRUE(
                StatusLineFits(a.hintColumn, static_cast<int>(edition.keyHint.size()), static_cast<int>(a.credit.size())));
            EXPECT_GE(static_cast<int>(a.pages.size()), 1);
            EXPECT_LE(static_cast<int>(a.pages.size()), kMostPages);
            for (const Page& p : a.pages) {
                EXPECT_TRUE(IsHeadingColumn(p.headingColumn));
                EXPECT_LE(p.headingColumn + static_cast<int>(p.heading.size()) - 1, kHeadingLastColumn);
                for (const TextLine& line : p.lines) {
                    EXPECT_GE(line.row, kTextAreaFirstRow);
                    EXPECT_LE(line.row, kTextAreaLastRow);
                    EXPECT_GE(line.column, kLineFirstColumn);
                }
            }
        }
    }
}

}   // namespace
