// issue.h - the issue's content as the program sees it: constant tables
// generated at build time from the source files in this folder by
// tools/contentc (see README.md). The program reads no file for them.
//
// Every text is a string of single bytes in the program's encoding: the 18
// Polish letters at their Mazovia codes, everything else code page 437.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "content/layout.h"
#include "platform/codepage.h"   // kNationalCodes

// ---- The article catalogue ------------------------------------------------

struct TextRun {
    uint8_t colour;   // foreground 0-15; page text is always on black
    std::string_view text;
};

struct TextLine {
    uint8_t row;   // 5-21
    uint8_t column;   // first column of the line
    std::span<const TextRun> runs;   // written left to right
};

struct Page {
    std::string_view heading;   // row 2, colour 15
    uint8_t headingColumn;   // 3 or 5
    std::span<const TextLine> lines;   // top to bottom, at most one per row
    bool offersPicture;   // answers the picture keys
};

struct Article {
    std::string_view title;   // 8-54 characters, leading blank
    std::string_view author;   // the menu's author cell
    std::array<std::string_view, layout::kSummaryLines> summary;   // 7 lines of 18
    std::string_view credit;   // end of every status line, 3-6 characters
    uint8_t hintColumn;   // where the status line's key hint starts
    std::span<const Page> pages;   // 1-9, in reading order
};

struct TickerText {
    std::string_view text;   // 1-255 characters
    uint8_t shownLength;   // how many leading characters the ticker shows
};

// The names of the intro's credits rows, in the order they appear on screen.
struct CreditsNames {
    std::string_view intro;   // row 1, 5 characters
    std::string_view passwordBy;   // row 2, 5
    std::string_view passwordAnd;   // row 2, 3
    std::string_view disabledBy;   // row 2, 5
    std::string_view logoBy;   // row 3, 5
    std::string_view fadeBy;   // row 4, 3
    std::string_view scrollBy;   // row 5, 3
    std::string_view scrollAnd;   // row 5, 5
};

// The credits' words before the names.
struct CreditsLabels {
    std::string_view passwordBy;   // "PASSWORD CHECKING by ", row 2
    std::string_view disabledBy;   // " ( Disabled by ", row 2
    std::string_view logoBy;   // row 3
    std::string_view fadeBy;   // row 4
    std::string_view scrollBy;   // row 5
};

// A prompt column that is not typed over (the blanks between its words).
inline constexpr uint8_t kPromptNotRetyped = 0xFF;

// ---- The editions -------------------------------------------------------------

// One edition of the issue: every word a reader reads, in one language, at
// the same places and lengths in every edition. The fonts, the picture and
// the program are the same for all.
struct Edition {
    std::string_view code;   // "pl", "en": --lang and the page's lang attribute
    std::span<const Article> articles;   // 15, in menu order

    // The menu and its ticker.
    std::string_view menuHeaderText;   // 29 characters, four leading blanks
    std::string_view menuWelcomeLine;   // 34 characters = start of ticker text 1
    std::span<const TickerText> menuTickerTexts;   // 1 to layout::kMostTickerTexts, played in turn

    // The intro.
    std::string_view introTickerText;   // 57: 34 blanks, 254, " ", the prompt (20), " "
    std::array<uint8_t, 20> promptColours;   // the colour each prompt letter is typed over in
    std::array<std::string_view, 4> logoUpper;   // rows 2-5, 70 characters each
    std::array<std::string_view, 6> logoLower;   // rows 19-24 from column 20
    std::string_view webAddress;   // 26 characters, row 25 from column 25
    std::string_view shortTitle;   // 14 characters, in the box at row 24
    std::string_view creditsTitle;   // 26 characters, ends in " by "
    CreditsNames introCredits;

    // The outro.
    std::string_view outroBanner;   // 31 characters

    // The program's own words around the issue's texts.
    std::string_view pageLabel;   // the status line's start, before "n/m" (at most 9)
    std::string_view keyHint;   // the status line's key hint (at most 15)
    std::string_view copyingText;   // 27: the picture copy's box, before the byte
    std::string_view savedMessage;   // 33: over the box when the copy is done
    std::string_view exportContents;   // the exported pages' link to the menu
    std::string_view exportPrevious;   // ... to the article before
    std::string_view exportNext;   // ... to the article after
    std::string_view exportAuthor;   // before an author's name
    std::string_view exportPage;   // before "n/m"
    std::string_view exportPicture;   // the picture's alternative text
    std::string_view exportTextFile;   // what issue.txt is, after the issue's name
    std::string_view pageCountOf;   // between n and m of a page's place said in words
    // What a terminal too small for the screen shows instead: %s the size
    // it needs, then %s the size it has.
    std::string_view enlargeRequest;
    std::string_view exportNavTop;   // the name of the links above an exported article
    std::string_view exportNavBottom;   // ... and of those below it
    std::string_view pictureDescription;   // what the picture shows, in words; empty if the issue gives none

    // Where things are, read off the issue's files.
    std::string_view prompt;   // the intro's prompt, 20 characters, the end of introTickerText
    uint8_t pictureArticle;   // the article and page that offer the picture, from 1
    uint8_t picturePage;
    CreditsLabels creditsLabels;
};

// Every edition of the issue, its own (Polish) first.
std::span<const Edition> Editions();

// The edition every screen reads. The issue's own until ChooseEdition; the
// program chooses once, before the first screen, and never again.
const Edition& CurrentEdition();
bool ChooseEdition(std::string_view code);   // false: no edition has that code

// The current edition's articles; k and n count from 1 and callers keep them
// in range.
int ArticleCount();   // 15
const Article& CatalogueArticle(int k);
int PageCount(const Article& article);
const Page& ArticlePage(const Article& article, int n);

// ---- Fonts ------------------------------------------------------------------

// One 8x16 character bitmap, top row first, bit 7 the leftmost pixel.
using Glyph = std::array<uint8_t, 16>;

// The compiled issue's screen font, 256 glyphs in code order (glyph 255 blank).
extern const std::array<Glyph, 256> ScreenFont;

// The compiled issue's 18 national letters for the built-in font, in the
// order of kNationalCodes (platform/codepage.h).
extern const std::array<Glyph, 18> NationalGlyphs;

// The fonts every screen loads: the compiled ones, or those of an issue
// read at start that has its own.
const std::array<Glyph, 256>& IssueScreenFont();
const std::array<Glyph, 18>& IssueNationalGlyphs();

// ---- An issue read at start ---------------------------------------------------

// Puts a loaded issue's editions (and fonts, where it has them) in place of
// the compiled ones, before the first screen; they must outlive the run
// (content/loaded_issue.h builds them). The edition chosen is its first.
void UseIssue(std::span<const Edition> editions, const std::array<Glyph, 256>* screenFont,
              const std::array<Glyph, 18>* nationalGlyphs);

// ---- The picture ----------------------------------------------------------------

// The picture is not compiled in: the build appends it, a complete BMP file,
// to the end of the executable (content/picture_block.h).
