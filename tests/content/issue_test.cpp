// The issue as the program sees it, through the generated tables: every
// article and page of issue 1 in the shapes the menu, the page screen and
// the intro are drawn for.
#include "content/issue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Strips only blanks, so a code 9 at either end stays. A blank or empty string has no first
// non-blank, and the test for npos returns an empty string before the length is computed. For " ab
// ", b is 1 and e is 2, so substr(1, 2) gives "ab".
std::string Trim(std::string_view s)
{
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

// Adds up the bytes of all runs, and the tests take one byte as one screen column. A line from
// column 3 with 75 bytes therefore ends in column 3 + 75 - 1 = 77.
int LineLength(const TextLine& line)
{
    int n = 0;
    for (const TextRun& r : line.runs) n += static_cast<int>(r.text.size());
    return n;
}

// Joins the runs without separators, so text can be searched or printed in a failure message even
// where a colour change splits it.
std::string LineText(const TextLine& line)
{
    std::string s;
    for (const TextRun& r : line.runs) s += r.text;
    return s;
}

// First row, last row and number of lines of one page.
struct PageShape {
    // count can be smaller than last - first + 1, because rows without text have no TextLine: {5,
    // 21, 14} spans 17 rows but holds 14 lines.
    int first, last, count;
};

// One entry per article and, inside it, one per page, in order from index 0, while articles and
// pages are numbered from 1. Article 3 page 2 is kShapes[2][1], lines from row 6 to row 13. The
// entries add up to the 41 pages checked below.
const std::vector<std::vector<PageShape>> kShapes = {
    {{5, 21, 15}, {5, 21, 14}},
    {{6, 21, 16}, {6, 21, 16}, {6, 11, 6}},
    {{6, 21, 16}, {6, 13, 8}},
    {{6, 11, 6}},
    {{6, 21, 16}, {6, 9, 4}},
    {{6, 21, 16}, {6, 14, 9}},
    {{6, 21, 15}, {6, 21, 16}, {6, 21, 14}, {6, 21, 16}, {6, 8, 3}},
    {{6, 21, 16}, {5, 21, 16}, {9, 19, 11}, {7, 20, 13}, {7, 20, 12}},
    {{6, 21, 16}},
    {{6, 21, 14}},
    {{6, 21, 16}, {6, 20, 15}, {7, 12, 5}},
    {{6, 20, 12}, {6, 21, 15}},
    {{11, 13, 2}},
    {{6, 21, 14}, {6, 21, 12}, {6, 21, 12}, {6, 21, 12}, {6, 18, 8}, {6, 20, 10}, {6, 20, 10}, {6, 21, 12}, {6, 21, 13}},
    {{6, 21, 16}, {6, 21, 16}},
};

TEST(Issue, FifteenArticlesOf41PagesInTheirRowsAndLineCounts)
{
    ASSERT_EQ(ArticleCount(), 15);
    int pages = 0;
    for (int k = 1; k <= 15; ++k) {
        const Article& a = CatalogueArticle(k);
        // Fatal on purpose: the page loop indexes kShapes by the article's own page count, so a
        // longer article would read past the end of its entry.
        ASSERT_EQ(PageCount(a), static_cast<int>(kShapes[k - 1].size())) << "article " << k;
        for (int n = 1; n <= PageCount(a); ++n) {
            const Page& p = ArticlePage(a, n);
            const PageShape& want = kShapes[k - 1][n - 1];
            ++pages;
            SCOPED_TRACE("article " + std::to_string(k) + " page " + std::to_string(n));
            // Also fatal, since front() and back() need at least one line; the smallest count in
            // kShapes is 2.
            ASSERT_EQ(static_cast<int>(p.lines.size()), want.count);
            EXPECT_EQ(p.lines.front().row, want.first);
            EXPECT_EQ(p.lines.back().row, want.last);
        }
    }
    EXPECT_EQ(pages, 41);
}

// What the page screen relies on, on every page: rows between the frame
// lines top to bottom, text inside columns 3-78, nothing the console would
// act on, and the status line's pieces apart.
TEST(Issue, EveryPageFitsThePageScreen)
{
    for (int k = 1; k <= 15; ++k) {
        const Article& a = CatalogueArticle(k);
        SCOPED_TRACE("article " + std::to_string(k));
        EXPECT_GE(a.credit.size(), 3u);
        EXPECT_LE(a.credit.size(), 6u);
        // hintColumn + 14 is the last column of a 15-character hint. The credit ends in column 79
        // behind the six characters of "TEXT: ", so its label starts in column 74 minus the
        // credit's length. A hint from column 33 and a credit of 5 give 47 < 69.
        EXPECT_LT(a.hintColumn + 14, 74 - static_cast<int>(a.credit.size()));
        for (int n = 1; n <= PageCount(a); ++n) {
            const Page& p = ArticlePage(a, n);
            // Pages of one article share a single heading, so page 1 serves as the reference for
            // the others.
            EXPECT_EQ(p.heading, ArticlePage(a, 1).heading);
            EXPECT_LE(p.headingColumn + static_cast<int>(p.heading.size()) - 1, 78);
            // Row 4 holds the top frame line, so starting from it makes row 5 the earliest a line
            // may use. The strict comparison below also rejects two lines on the same row.
            int previous = 4;
            for (const TextLine& line : p.lines) {
                EXPECT_GT(line.row, previous);
                EXPECT_LE(line.row, 21);
                EXPECT_GE(line.column, 3);
                EXPECT_LE(line.column + LineLength(line) - 1, 78) << "row " << int(line.row);
                EXPECT_GE(line.runs.size(), 1u);
                for (const TextRun& r : line.runs) {
                    EXPECT_LE(r.colour, 15);
                    // These are bell, backspace, line feed and carriage return. Code 9 is left out
                    // of the list because article 7 page 2 shows it as a glyph.
                    for (char c : r.text) EXPECT_TRUE(c != 7 && c != 8 && c != 10 && c != 13);
                }
                previous = line.row;
            }
        }
    }
}

// The issue keeps one blank column between its words and the right border
// in every edition: a line that ran into column 78 would read as touching
// the frame's double line.
TEST(Issue, NoPageOfAnyEditionReachesTheColumnBesideTheBorder)
{
    // Goes through Editions() directly, so the result doesn't depend on which edition is chosen.
    // The limit is one column tighter than the 78 allowed above. k and n count from 0 here, hence
    // the + 1 in the message.
    for (const Edition& e : Editions())
        for (size_t k = 0; k < e.articles.size(); ++k)
            for (size_t n = 0; n < e.articles[k].pages.size(); ++n)
                for (const TextLine& line : e.articles[k].pages[n].lines)
                    EXPECT_LE(line.column + LineLength(line) - 1, 77) << e.code << " article " << k + 1 << " page " << n + 1
                                                                      << " row " << int(line.row) << ": " << LineText(line);
}

TEST(Issue, FirstArticleIsTheColourfulOne)
{
    const Article& a = CatalogueArticle(1);
    EXPECT_EQ(a.hintColumn, 33);
    // Sets compared for equality work both ways: an unexpected column or colour fails, and so does
    // an expected one that no line uses.
    std::set<int> columns, colours;
    std::map<int, size_t> bytesByColour;
    size_t mostRuns = 0;
    for (const Page& p : a.pages) {
        EXPECT_EQ(p.headingColumn, 3);
        for (const TextLine& line : p.lines) {
            columns.insert(line.column);
            EXPECT_GE(line.runs.size(), 1u);
            EXPECT_LE(line.runs.size(), 3u);
            mostRuns = std::max(mostRuns, line.runs.size());
            for (const TextRun& r : line.runs) {
                colours.insert(r.colour);
                // Blanks at the ends of a run are left out, so padding doesn't add weight to a
                // colour.
                bytesByColour[r.colour] += Trim(r.text).size();
            }
        }
    }
    EXPECT_EQ(columns, (std::set<int>{3, 4, 6}));
    EXPECT_EQ(mostRuns, 3u);
    EXPECT_EQ(colours, (std::set<int>{3, 4, 5, 9, 10, 11, 15}));
    // Compares the byte totals, not the colour numbers; the key of the winning entry is the colour
    // that covers the most text.
    auto most
        = std::max_element(bytesByColour.begin(), bytesByColour.end(), [](auto& x, auto& y) { return x.second < y.second; });
    EXPECT_EQ(most->first, 9);
}

// Articles 2-15: heading from column 5, hint from 32, and each line one run
// from column 3 in white, except article 8's yellow rows 15-20 on page 4.
TEST(Issue, PlainPagesAreOneWhiteRunFromColumn3)
{
    for (int k = 2; k <= 15; ++k) {
        const Article& a = CatalogueArticle(k);
        EXPECT_EQ(a.hintColumn, 32) << "article " << k;
        for (int n = 1; n <= PageCount(a); ++n) {
            const Page& p = ArticlePage(a, n);
            SCOPED_TRACE("article " + std::to_string(k) + " page " + std::to_string(n));
            EXPECT_EQ(p.headingColumn, 5);
            for (const TextLine& line : p.lines) {
                EXPECT_EQ(line.column, 3);
                // Fatal because the colour check reads runs[0].
                ASSERT_EQ(line.runs.size(), 1u) << "row " << int(line.row);
                bool yellow = k == 8 && n == 4 && line.row >= 15 && line.row <= 20;
                EXPECT_EQ(line.runs[0].colour, yellow ? 14 : 15) << "row " << int(line.row);
            }
        }
    }
}

TEST(Issue, TheParticularPages)
{
    // The pages asked for by number below must exist, so too short an article ends the test here.
    ASSERT_GE(PageCount(CatalogueArticle(7)), 2);
    ASSERT_GE(PageCount(CatalogueArticle(8)), 4);
    // Article 7 page 2: three lines begin with code 9, shown as its glyph.
    const Page& tabs = ArticlePage(CatalogueArticle(7), 2);
    // front() needs a non-empty first run on each line of this page.
    EXPECT_EQ(std::count_if(tabs.lines.begin(), tabs.lines.end(), [](const TextLine& l) { return l.runs[0].text.front() == 9; }),
              3);
    // Article 8 page 2 starts right under the top frame line.
    EXPECT_EQ(ArticlePage(CatalogueArticle(8), 2).lines.front().row, 5);
    // Article 8 page 4 has all six rows 15-20 filled.
    std::set<int> rows;
    // Collecting the rows first lets the loop name each missing one, and lines outside rows 15-20
    // don't matter.
    for (const TextLine& l : ArticlePage(CatalogueArticle(8), 4).lines) rows.insert(l.row);
    for (int r = 15; r <= 20; ++r) EXPECT_TRUE(rows.count(r)) << "row " << r;

    // Article 13: the one picture page, naming the keys w and z.
    const Article& pic = CatalogueArticle(13);
    ASSERT_EQ(PageCount(pic), 1);
    const Page& p = ArticlePage(pic, 1);
    EXPECT_TRUE(p.offersPicture);
    ASSERT_EQ(p.lines.size(), 2u);
    EXPECT_EQ(p.lines[0].row, 11);
    EXPECT_EQ(p.lines[1].row, 13);
    EXPECT_NE(LineText(p.lines[0]).find('w'), std::string::npos);
    EXPECT_NE(LineText(p.lines[1]).find('z'), std::string::npos);
    // Checked in both directions: article 13 must offer the picture and no other article may.
    for (int k = 1; k <= 15; ++k)
        for (const Page& q : CatalogueArticle(k).pages) EXPECT_EQ(q.offersPicture, k == 13) << "article " << k;
}

TEST(Issue, MenuTextsOfTheArticles)
{
    // Lengths in bytes, indexed by k - 1, and they include the leading blank that is checked
    // below.
    const size_t titleLengths[] = {8, 17, 24, 34, 31, 29, 13, 44, 12, 29, 12, 21, 21, 54, 42};
    // Keyed by article, with summary lines numbered from 1. An article without an entry must have
    // text in all seven lines.
    const std::map<int, std::set<int>> blankSummaryLines = {
        {3, {1, 6, 7}}, {6, {7}}, {9, {1, 3, 7}}, {11, {1, 7}}, {12, {7}}, {13, {7}},
    };
    for (int k = 1; k <= 15; ++k) {
        const Article& a = CatalogueArticle(k);
        SCOPED_TRACE("article " + std::to_string(k));
        EXPECT_EQ(a.title.size(), titleLengths[k - 1]);
        EXPECT_EQ(a.title.front(), ' ');
        EXPECT_EQ(a.author.size(), k == 12 ? 10u : 9u);
        // The author cell centres the same name the status lines carry,
        // except in article 12.
        if (k == 12)
            EXPECT_NE(Trim(a.author), a.credit);
        else
            EXPECT_EQ(Trim(a.author), a.credit);
        auto blanks = blankSummaryLines.find(k);
        for (int i = 1; i <= 7; ++i) {
            // Blank lines are held to the full 18 characters as well, so they are stored as
            // padding and not as empty strings.
            EXPECT_EQ(a.summary[i - 1].size(), 18u);
            // The test against end() comes first, so the iterator is not dereferenced for an
            // article without an entry.
            bool blank = blanks != blankSummaryLines.end() && blanks->second.count(i);
            EXPECT_EQ(Trim(a.summary[i - 1]).empty(), blank) << "summary line " << i;
        }
    }
}

TEST(Issue, DrawingsUseTheBoxAndBlockCodes)
{
    // Indexing the map creates a zero for a code that was never seen, so a missing code shows up
    // as a failed count. The cast to unsigned char keeps codes above 127 positive; where char is
    // signed, 219 would otherwise be counted under -37.
    std::map<int, int> uses;
    for (int k = 1; k <= 15; ++k)
        for (const Page& p : CatalogueArticle(k).pages)
            for (const TextLine& l : p.lines)
                for (const TextRun& r : l.runs)
                    for (char c : r.text) ++uses[static_cast<unsigned char>(c)];
    for (int code : {179, 180, 191, 192, 195, 196, 217, 218, 219}) EXPECT_GT(uses[code], 0) << "code " << code;
    EXPECT_EQ(uses[169], 1);
}

// Every edition keeps the lengths the screens were laid out for.
TEST(Issue, MenuAndTickerTextsOfEveryEdition)
{
    // Other tests use index 0 for the Polish edition and index 1 for the English one.
    ASSERT_EQ(Editions().size(), 2u);
    for (const Edition& e : Editions()) {
        SCOPED_TRACE(std::string(e.code));
        EXPECT_EQ(e.articles.size(), 15u);
        EXPECT_EQ(e.menuHeaderText.size(), 29u);
        EXPECT_EQ(e.menuHeaderText.substr(0, 4), "    ");
        const size_t lengths[] = {249, 254, 253, 253, 120};
        // shownLength differs from the stored length only in the first text: 249 bytes are stored
        // and 245 shown, and the remaining four are the blanks checked below.
        const int shown[] = {245, 254, 253, 253, 120};
        ASSERT_EQ(e.menuTickerTexts.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(e.menuTickerTexts[i].text.size(), lengths[i]) << "ticker text " << i + 1;
            EXPECT_EQ(e.menuTickerTexts[i].shownLength, shown[i]) << "ticker text " << i + 1;
        }
        EXPECT_EQ(e.menuTickerTexts[0].text.substr(245), "    ");
        EXPECT_EQ(e.menuWelcomeLine.size(), 34u);
        // The welcome line repeats the opening of the first ticker text, so the two must be
        // changed together.
        EXPECT_EQ(e.menuWelcomeLine, e.menuTickerTexts[0].text.substr(0, 34));
        // The prompt: 34 blanks, the square, its 20 characters in columns
        // 26-45 ending in the colon, a colour under every letter only.
        ASSERT_EQ(e.introTickerText.size(), 57u);
        // The 34 blanks, the square and one blank fill indexes 0-35, so the prompt starts at index
        // 36, which is column 26. Its colon at index 55 falls in column 26 + 19 = 45, and one
        // closing blank makes up the 57.
        EXPECT_EQ(e.introTickerText.substr(0, 36), std::string(34, ' ') + "\xFE ");
        EXPECT_EQ(e.introTickerText.substr(55), ": ");
        for (size_t i = 0; i < 20; ++i) {
            // Anything but a blank counts as a letter here, so the colon needs a colour too.
            const bool letter = e.introTickerText[36 + i] != ' ';
            EXPECT_EQ(e.promptColours[i] != kPromptNotRetyped, letter) << "prompt column " << 26 + i;
            if (letter) {
                EXPECT_LT(e.promptColours[i], 16) << "prompt column " << 26 + i;
            }
        }
    }
}

// The Polish edition's own words are the ones the program has always shown.
TEST(Issue, ThePolishEditionsWordsAroundTheTexts)
{
    ASSERT_TRUE(ChooseEdition("pl"));
    const Edition& pl = CurrentEdition();
    EXPECT_EQ(pl.code, "pl");
    // Compares addresses: CurrentEdition() must refer to the entry inside Editions(), not to a
    // copy with the same contents.
    EXPECT_EQ(&pl, &Editions()[0]);
    // A hex escape takes in all hex digits that follow it. The one before "o" ends there because o
    // is not a hex digit; a letter from a to f in that place would become part of the code.
    EXPECT_EQ(pl.introTickerText, std::string(34, ' ') + "\xFE Podaj Has\x92o do zina: ");
    // One entry per prompt character: five of 15 for the first word, 0xFF for the blank, five of 4
    // for the second word, then 7 for the rest, with 0xFF again at the two remaining blanks.
    const uint8_t colours[20] = {15, 15, 15, 15, 15, 0xFF, 4, 4, 4, 4, 4, 0xFF, 7, 7, 0xFF, 7, 7, 7, 7, 7};
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(pl.promptColours[i], colours[i]) << i;
    EXPECT_EQ(pl.pageLabel, " STRONA: ");
    EXPECT_EQ(pl.keyHint, "D\xA3\x9C/ESCAPE/G\xA3RA");
    EXPECT_EQ(pl.copyingText, "        Trwa zgrywanie...  ");
    EXPECT_EQ(pl.savedMessage, " Plik zapisany pod nazw\x86 \"TD.BMP\"");
    // The picture said in words, in each edition's.
    EXPECT_EQ(pl.pictureDescription.substr(0, 23), "Chromowane litery VOX 1");
    EXPECT_EQ(Editions()[1].pictureDescription.substr(0, 20), "Chrome letters VOX 1");
}

TEST(Issue, TheEnglishEditionIsChosenByItsCode)
{
    ASSERT_TRUE(ChooseEdition("en"));
    EXPECT_EQ(CurrentEdition().code, "en");
    // Same address, so CatalogueArticle() reads from the chosen edition and counts from 1.
    EXPECT_EQ(&CatalogueArticle(1), &CurrentEdition().articles[0]);
    EXPECT_EQ(CurrentEdition().menuWelcomeLine, "Welcome to the first issue of VOX!");
    // The same lengths as the Polish message and copying text, 33 and 27; the key hint may be
    // shorter than the Polish 15 but not longer.
    EXPECT_EQ(CurrentEdition().savedMessage.size(), 33u);
    EXPECT_EQ(CurrentEdition().copyingText.size(), 27u);
    EXPECT_LE(CurrentEdition().keyHint.size(), 15u);
    for (int k = 1; k <= 15; ++k)
        for (const Page& p : CatalogueArticle(k).pages) EXPECT_EQ(p.offersPicture, k == 13) << "article " << k;
    // Codes must match exactly: the empty one, capitals, an unknown code and a trailing blank are
    // each refused.
    for (std::string_view code : {"", "PL", "de", "en "}) EXPECT_FALSE(ChooseEdition(code)) << code;
    EXPECT_EQ(CurrentEdition().code, "en");   // a refused code leaves the choice alone
    // The choice outlives this test, so Polish is put back for tests that read the current edition
    // without choosing one.
    ASSERT_TRUE(ChooseEdition("pl"));
}

TEST(Issue, IntroOutroAndFonts)
{
    for (const Edition& e : Editions()) {
        SCOPED_TRACE(std::string(e.code));
        for (std::string_view line : e.logoUpper) {
            EXPECT_EQ(line.size(), 70u);
            EXPECT_EQ(line.substr(0, 11), std::string(11, ' '));
        }
        // Unlike the upper lines, the lower ones differ in length, so each has its own expected
        // value.
        const size_t lower[] = {41, 41, 40, 39, 41, 40};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(e.logoLower[i].size(), lower[i]);
        // Gathers pointers to all ten logo lines so that one loop can check that they hold only
        // blanks and three block codes.
        for (const auto* block : {&e.logoUpper[0], &e.logoUpper[1], &e.logoUpper[2], &e.logoUpper[3], &e.logoLower[0],
                                  &e.logoLower[1], &e.logoLower[2], &e.logoLower[3], &e.logoLower[4], &e.logoLower[5]})
            for (char c : *block) EXPECT_TRUE(c == ' ' || c == '\xDB' || c == '\xDC' || c == '\xDF');
        EXPECT_EQ(e.webAddress.size(), 26u);
        EXPECT_NE(e.webAddress.find("example"), std::string_view::npos);
        EXPECT_EQ(e.shortTitle.size(), 14u);
        EXPECT_EQ(e.creditsTitle.size(), 26u);
        // The title proper takes 22 characters and " by " the last four, which makes the 26.
        EXPECT_EQ(e.creditsTitle.substr(22), " by ");
        for (std::string_view name : {e.introCredits.intro, e.introCredits.passwordBy, e.introCredits.disabledBy,
                                      e.introCredits.logoBy, e.introCredits.scrollAnd})
            EXPECT_EQ(name.size(), 5u);
        for (std::string_view name : {e.introCredits.passwordAnd, e.introCredits.fadeBy, e.introCredits.scrollBy})
            EXPECT_EQ(name.size(), 3u);
        EXPECT_EQ(e.outroBanner.size(), 31u);
    }

    // A value-initialised Glyph is all zero, so code 255 must draw nothing.
    EXPECT_EQ(ScreenFont[255], Glyph{});
    for (size_t i = 0; i < kNationalCodes.size(); ++i) {
        EXPECT_NE(NationalGlyphs[i], Glyph{}) << "national letter " << i;
        // NationalGlyphs and kNationalCodes run in parallel. Each glyph must differ from the one
        // ScreenFont holds at the same code, otherwise replacing it would change nothing on the
        // screen.
        EXPECT_NE(NationalGlyphs[i], ScreenFont[kNationalCodes[i]]) << "national letter " << i;
    }
}

}   // namespace
