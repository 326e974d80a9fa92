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

#include "platform/codepage.h"

namespace contentc {

// The one failure of the compiler: a place in a source file and what is wrong
// there. main() prints it as "file:line: message" and exits with 1.
struct ContentError : std::runtime_error {
    ContentError(std::string where, int lineNumber, const std::string& message)
        : std::runtime_error(message), file(std::move(where)), line(lineNumber) {}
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
    int line = 0;                 // its "page:" line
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
    int summaryLine = 0;          // its "summary:" line, 0 if there is none
    std::vector<PageSource> pages;
    int lastLine = 0;
};

struct TickerSource {
    Text text;                    // the joined block lines; line = the key line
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
    "credit-intro",       "credit-password-by", "credit-password-and", "credit-disabled-by",
    "credit-logo-by",     "credit-fade-by",     "credit-scroll-by",    "credit-scroll-and",
};
inline constexpr std::array<int, 8> kCreditLengths = {5, 5, 3, 5, 5, 3, 3, 5};

struct IntroSource {
    std::string file;
    std::vector<Text> logoUpper, logoLower;
    int logoUpperLine = 0, logoLowerLine = 0;
    std::optional<Text> webAddress, shortTitle, creditsTitle, outroBanner;
    std::array<std::optional<Text>, 8> credits;
    int lastLine = 0;
};

struct GlyphSource {
    int code = 0;
    int line = 0;
    std::vector<uint8_t> rows;    // 16 when complete; bit 7 the leftmost pixel
};

struct FontSource {
    std::string file;
    std::vector<GlyphSource> glyphs;
    int lastLine = 0;
};

struct IssueSource {
    std::string articlesDir;
    std::vector<ArticleSource> articles;
    MenuSource menu;
    IntroSource intro;
    FontSource screenFont, nationalGlyphs;
};

// The 57-byte prompt of the intro ticker: 34 blanks, the small square, then
// " Podaj Hasło do zina: ". Fixed by the program, not by the issue.
std::string IntroTickerText();

// The national letters' codes, in the order the font loader pairs them.
using ::kNationalCodes;

// ---- The passes ---------------------------------------------------------------

IssueSource ReadIssue(const std::string& contentDir);   // parse.cpp
void CheckIssue(const IssueSource& issue);              // check.cpp
std::string EmitIssue(const IssueSource& issue, const std::string& nameSpace);  // emit.cpp

}  // namespace contentc
