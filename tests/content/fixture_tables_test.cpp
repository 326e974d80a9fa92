// The tables the compiler writes for the fixture issue, read back as the
// program reads them: exact bytes through every escape, runs and colours,
// defaults, joined ticker blocks and glyph bits.
#include "content/issue.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture_tables.inc"

namespace {

using namespace std::string_view_literals;

TEST(FixtureTables, RunsColoursAndColumnsOfAPageLine)
{
    // Articles and pages are asked for by numbers from 1, while the pages, summary and lines
    // members are indexed from 0.
    const Page& page = fixture::ArticlePage(fixture::CatalogueArticle(1), 1);
    ASSERT_EQ(page.lines.size(), 4u);
    const TextLine& first = page.lines[0];
    EXPECT_EQ(first.row, 5);
    EXPECT_EQ(first.column, 3);
    ASSERT_EQ(first.runs.size(), 3u);   // the empty run before {9} is dropped
    EXPECT_EQ(first.runs[0].colour, 9);
    EXPECT_EQ(first.runs[0].text, "Niebieski "sv);
    EXPECT_EQ(first.runs[1].colour, 15);
    EXPECT_EQ(first.runs[1].text, "bia\x92y "sv);
    EXPECT_EQ(first.runs[2].colour, 11);
    EXPECT_EQ(first.runs[2].text, "jasnoniebieski"sv);

    EXPECT_EQ(page.lines[1].column, 4);
    EXPECT_EQ(page.lines[1].runs[0].text, "\xDA\xC4\xC4\xBF \xDB \xC3\xB4 \xA9 \xC4"sv);
    // Byte 0, a high byte followed by a digit, a quote, a backslash, '?' and {{.
    EXPECT_EQ(page.lines[2].column, 6);
    // Escapes are converted before neighbouring literals are joined, so the pieces keep \0 and 1
    // from becoming one octal escape, and \xDB and 9 one hex escape. The length must be given
    // because the text begins with a zero byte; it is 10: the zero, '1', DB, '9', the quote, the
    // backslash, '?', '{', 'x' and '}'.
    EXPECT_EQ(page.lines[2].runs[0].text,
              std::string_view("\0"
                               "1"
                               "\xDB"
                               "9\"\\?{x}",
                               10));
    EXPECT_EQ(page.lines[3].runs[0].text, "Trailing blanks go:"sv);
    EXPECT_EQ(fixture::ArticlePage(fixture::CatalogueArticle(1), 2).lines[0].row, 21);
}

TEST(FixtureTables, ArticleFieldsAndDefaults)
{
    EXPECT_EQ(fixture::ArticleCount(), 15);
    const Article& first = fixture::CatalogueArticle(1);
    EXPECT_EQ(first.title, " Od redakcji"sv);
    EXPECT_EQ(first.hintColumn, 33);
    EXPECT_EQ(fixture::PageCount(first), 2);
    EXPECT_EQ(first.pages[0].headingColumn, 3);
    EXPECT_EQ(first.pages[1].heading, "S\x92owo wst\x91pne - za\xA7\xA2\x92\x8D g\x91\x9El\x86 ja\xA6\xA4"sv);
    EXPECT_EQ(first.summary[4], "\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7         "sv);
    EXPECT_EQ(first.summary[5], "\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1         "sv);
    // A summary line keeps its full 18 characters even when all are blank, unlike a page line,
    // which loses the blanks at its end.
    EXPECT_EQ(first.summary[6], std::string_view("                  "));

    const Article& second = fixture::CatalogueArticle(2);
    EXPECT_EQ(second.hintColumn, 32);
    EXPECT_EQ(second.pages[0].headingColumn, 5);
    EXPECT_EQ(second.pages[0].lines[0].column, 3);
    EXPECT_EQ(second.credit, "Nowak"sv);
    for (int k = 1; k <= 15; ++k) EXPECT_EQ(fixture::CatalogueArticle(k).pages[0].offersPicture, k == 13) << "article " << k;
}

TEST(FixtureTables, MenuIntroAndOutroTexts)
{
    EXPECT_EQ(fixture::CurrentEdition().menuHeaderText, "    Zin testowy, numer 1     "sv);
    const std::string_view first = fixture::CurrentEdition().menuTickerTexts[0].text;
    EXPECT_EQ(first.size(), 249u);   // two block lines joined with nothing between
    // Fewer characters may be shown than the text has: here 245 of 249.
    EXPECT_EQ(fixture::CurrentEdition().menuTickerTexts[0].shownLength, 245);
    EXPECT_EQ(fixture::CurrentEdition().menuTickerTexts[2].shownLength, 200);
    // The welcome line must equal the first 34 characters of the first ticker text.
    EXPECT_EQ(fixture::CurrentEdition().menuWelcomeLine, first.substr(0, 34));
    // Around the 20-character prompt stand 34 blanks, the byte FE and a blank before it, and one
    // blank after it: 57 characters in all.
    EXPECT_EQ(fixture::CurrentEdition().introTickerText, std::string(34, ' ') + "\xFE Podaj Has\x92o do zina: ");
    EXPECT_EQ(fixture::CurrentEdition().logoUpper[0].substr(11, 3), "\xDB\xDC\xDF"sv);
    EXPECT_EQ(fixture::CurrentEdition().logoLower[3].size(), 39u);
    EXPECT_EQ(fixture::CurrentEdition().introCredits.intro, "ABCDE"sv);
    EXPECT_EQ(fixture::CurrentEdition().introCredits.passwordAnd, "XYZ"sv);
    EXPECT_EQ(fixture::CurrentEdition().introCredits.scrollAnd, "ABCDE"sv);
    EXPECT_EQ(fixture::CurrentEdition().outroBanner, "Zin testowy, numer 1, rok 1996."sv);
}

TEST(FixtureTables, EditionsInFolderOrderWithTheirOwnTexts)
{
    const auto editions = fixture::Editions();
    ASSERT_EQ(editions.size(), 2u);
    EXPECT_EQ(editions[0].code, "pl"sv);
    EXPECT_EQ(editions[1].code, "en"sv);
    // Comparing addresses shows that the current edition is the table's own entry, not a copy, and
    // that it is the first one before this test chooses another.
    EXPECT_EQ(&fixture::CurrentEdition(), &editions[0]);
    EXPECT_EQ(editions[1].menuHeaderText, "    Test zine, issue 1       "sv);
    EXPECT_EQ(editions[1].introTickerText, std::string(34, ' ') + "\xFE Enter zine password: ");
    // Its ticker has seven texts, the Polish one five.
    EXPECT_EQ(editions[0].menuTickerTexts.size(), 5u);
    ASSERT_EQ(editions[1].menuTickerTexts.size(), 7u);
    EXPECT_EQ(editions[1].menuTickerTexts[5].text, "Six."sv);
    EXPECT_EQ(editions[1].menuTickerTexts[5].shownLength, 4);
    EXPECT_EQ(editions[1].menuTickerTexts[6].text, "Seven"sv);
    EXPECT_EQ(editions[1].menuTickerTexts[6].shownLength, 3);
    // The mask's hex digits as colours, its blanks as columns not typed over.
    EXPECT_EQ(editions[1].promptColours[0], 15);
    EXPECT_EQ(editions[1].promptColours[5], kPromptNotRetyped);
    // The prompt is "Enter zine password:", so its words begin at indices 0, 6 and 11, and the
    // blanks between them are at 5 and 10.
    EXPECT_EQ(editions[1].promptColours[6], 7);
    EXPECT_EQ(editions[1].promptColours[11], 4);
    EXPECT_EQ(editions[1].promptColours[19], 7);
    EXPECT_EQ(editions[0].pageLabel, " STRONA: "sv);
    EXPECT_EQ(editions[0].exportPrevious, "\xAE poprzedni"sv);
    EXPECT_EQ(editions[0].savedMessage, " Plik zapisany pod nazw\x86 \"TD.BMP\""sv);
    // A label an issue may leave out is empty where it is left out.
    EXPECT_EQ(editions[0].pictureDescription, ""sv);
    // Each edition has tables of its own, not the first one's again.
    EXPECT_NE(editions[0].articles.data(), editions[1].articles.data());

    // The choice is shared by the functions that read the tables: CatalogueArticle(1) now comes
    // from the English edition. An unknown code is refused and leaves the choice as it was.
    ASSERT_TRUE(fixture::ChooseEdition("en"));
    EXPECT_EQ(&fixture::CatalogueArticle(1), &editions[1].articles[0]);
    EXPECT_FALSE(fixture::ChooseEdition("xx"));
    EXPECT_EQ(fixture::CurrentEdition().code, "en"sv);
    // Put back, because the choice outlives this test and others in the same process read the
    // Polish texts through CurrentEdition.
    ASSERT_TRUE(fixture::ChooseEdition("pl"));
}

TEST(FixtureTables, GlyphRowsPutTheLeftmostPixelInBit7)
{
    // Byte i is pixel row i from the top. The row drawn as "#......." is 80, and "#.#.#.#." is AA,
    // 10101010 in binary.
    const Glyph a = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0xFF, 0x81, 0xC3, 0xE7, 0xF7, 0x55, 0xAA, 0x00};
    EXPECT_EQ(fixture::ScreenFont[0x41], a);
    EXPECT_EQ(fixture::ScreenFont[0xFE], a);
    EXPECT_EQ(fixture::ScreenFont[0x42], Glyph{});
    // Glyph i is known by a full row at i % 16, so glyphs out of place would show; glyphs 16 and
    // 17 wrap round to rows 0 and 1.
    for (size_t i = 0; i < 18; ++i) EXPECT_EQ(fixture::NationalGlyphs[i][i % 16], 0xFF) << i;
}

}   // namespace
