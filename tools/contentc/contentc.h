// contentc.h - the pieces of the content compiler: the issue as read from its
// source files, and the three passes over it (read, check, emit).
// main.cpp has the usage note.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/layout.h"
#include "platform/codepage.h"

namespace contentc {

// The one failure of the compiler: a place in a source file and what is wrong
// there. main() prints it as "file:line: message" and exits with 1.
struct ContentError : std::runtime_error {
    ContentError(std::string where, int lineNumber, const std::string& message)
        : std::runtime_error(message), file(std::move(where)), line(lineNumber)
    { }
    std::string file;
    int line;   // 0 when the fault belongs to a folder or a whole file
};

// ---- The single-byte encoding (codepage.cpp) ------------------------------

// The byte that shows code point cp: the 18 Polish letters at their Mazovia
// codes, everything else as code page 437, with the graphic forms of 01-1F and
// 7F. Printable ASCII maps to itself. No value for control characters and for
// characters the encoding lacks.
std::optional<uint8_t> ByteForCodePoint(char32_t cp);

// The code point that byte b shows (the inverse of ByteForCodePoint, for 01-FF).
char32_t CodePointForByte(uint8_t b);

// ---- The issue as written in content/ ---------------------------------------

// A text already in the single-byte encoding, with the line it came from.
struct Text {
    std::string bytes;
    int line = 0;
};

struct Run {
    uint8_t colour = 15;
    std::string bytes;
};

struct Line {
    int row = 0;
    int column = 3;
    std::vector<Run> runs;
    int sourceLine = 0;
    int Length() const;   // the bytes of all runs
};

struct PageSource {
    int line = 0;   // its "page:" line
    bool offersPicture = false;
    int pictureLine = 0;
    std::vector<Line> lines;
};

struct ArticleSource {
    std::string file;
    std::optional<Text> title, author, credit, heading;
    int hintColumn = 32, hintColumnLine = 0;
    int headingColumn = 5, headingColumnLine = 0;
    std::vector<Text> summary;
    int summaryLine = 0;   // its "summary:" line, 0 if there is none
    std::vector<PageSource> pages;
    int lastLine = 0;
};

struct TickerSource {
    Text text;   // the joined block lines; line = the key line
    int shown = 0;
};

struct MenuSource {
    std::string file;
    std::optional<Text> header;
    std::vector<TickerSource> tickers;
    int lastLine = 0;
};

// The names of the intro's credits rows, in screen order.
inline constexpr std::array<const char*, 8> kCreditKeys = {
    "credit-intro",   "credit-password-by", "credit-password-and", "credit-disabled-by",
    "credit-logo-by", "credit-fade-by",     "credit-scroll-by",    "credit-scroll-and",
};
inline constexpr std::array<int, 8> kCreditLengths = {5, 5, 3, 5, 5, 3, 3, 5};

struct IntroSource {
    std::string file;
    std::vector<Text> logoUpper, logoLower;
    int logoUpperLine = 0, logoLowerLine = 0;
    std::optional<Text> webAddress, shortTitle, creditsTitle, outroBanner;
    std::optional<Text> prompt, promptColours;
    std::array<std::optional<Text>, 8> credits;
    int lastLine = 0;
};

// The words the program itself writes around the issue's texts: the page's
// status line, the picture copy's box and the exported pages' links. Each
// is a one-line value of labels.txt with a length in [shortest, longest].
struct LabelKey {
    const char* key;
    int shortest, longest;
};
inline constexpr std::array<LabelKey, 14> kLabelKeys = {{
    {"page-label", 1, layout::kPageLabelLongest},   // " STRONA: " before "n/m", all within columns 1-12
    {"key-hint", 1, layout::kKeyHintLongest},   // the status line's key hint
    {"copying", 27, 27},   // between the box's left side and the bracket
    {"saved", 33, 33},   // over columns 23-55 of the box
    {"export-contents", 1, 60},   // the exported pages' link to the menu
    {"export-previous", 1, 60},
    {"export-next", 1, 60},
    {"export-author", 1, 60},   // before an author's name
    {"export-page", 1, 60},   // before "n/m"
    {"export-picture", 1, 60},   // the picture's alternative text
    {"export-text-file", 1, 60},   // after the issue's name on the title line of issue.txt
    {"enlarge", 4, 200},   // a terminal too small asked to grow: %s the size needed, %s the size it has
    {"export-nav-top", 1, 60},   // the name of the links above an article
    {"export-nav-bottom", 1, 60},   // ... and below it
}};

struct LabelsSource {
    std::string file;
    std::array<std::optional<Text>, kLabelKeys.size()> texts;
    int lastLine = 0;
};

struct GlyphSource {
    int code = 0;
    int line = 0;
    std::vector<uint8_t> rows;   // 16 when complete; bit 7 the leftmost pixel
};

struct FontSource {
    std::string file;
    std::vector<GlyphSource> glyphs;
    int lastLine = 0;
};

// One edition of the issue: the same articles, menu and intro in one
// language. The issue's own (Polish) edition is CONTENT_DIR itself; each
// folder of CONTENT_DIR named by a two-letter language code ("en") holds a
// translation with the same files, fonts excepted.
struct EditionSource {
    std::string code;   // "pl", "en"
    std::string articlesDir;
    std::vector<ArticleSource> articles;
    MenuSource menu;
    IntroSource intro;
    LabelsSource labels;
};

struct IssueSource {
    std::vector<EditionSource> editions;   // the issue's own first
    FontSource screenFont, nationalGlyphs;   // shared by every edition
};

// The language of the texts in CONTENT_DIR itself.
inline constexpr const char* kFirstEditionCode = "pl";

// The 57-byte text of the intro ticker: 34 blanks, the small square, a blank,
// the 20-character prompt and a blank.
std::string IntroTickerText(const std::string& prompt);

// The national letters' codes, in the order the font loader pairs them.
using ::kNationalCodes;

// ---- The passes ---------------------------------------------------------------

IssueSource ReadIssue(const std::string& contentDir);   // parse.cpp
void CheckIssue(const IssueSource& issue);   // check.cpp
std::string EmitIssue(const IssueSource& issue, const std::string& nameSpace);   // emit.cpp

}   // namespace contentc
