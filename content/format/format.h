// format.h - the one reader of the issue's format: the source files of an
// issue (content/ at build time, or a folder given at start) read into an
// in-memory model, and every rule of the format checked on it. The content
// compiler emits C++ from the model; the program builds its editions from it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/layout.h"
#include "platform/codepage.h"

namespace issue_format {

// A fault in the issue: a place in a source file and what is wrong there.
// Reading and checking throw it inside one item (a line, a file, an
// article) and go on with the next, so every fault is collected.
struct ContentError : std::runtime_error {
    ContentError(std::string where, int lineNumber, const std::string& message, int columnNumber = 0)
        : std::runtime_error(message), file(std::move(where)), line(lineNumber), column(columnNumber)
    { }
    std::string file;
    int line;   // 0 when the fault belongs to a folder or a whole file
    int column;   // 0 when the fault belongs to the whole line
};

// Every fault found, in reading order.
struct Problem {
    std::string file;   // as shown: the folder given, then the file's path in it
    int line = 0;
    int column = 0;
    std::string message;
};
using Problems = std::vector<Problem>;

// "file:line:column: message" (line and column left out when 0).
std::string ProblemLine(const Problem& problem);

// The most faults a report lists before "and N more".
inline constexpr size_t kProblemsListed = 20;

// ---- Where the files come from -------------------------------------------------

// The biggest source file the reader takes.
inline constexpr size_t kMostFileBytes = 1024 * 1024;

// One file of the issue as read, or why it could not be.
struct FileRead {
    enum Kind { Ok, Missing, Folder, TooBig, Unreadable } kind = Missing;
    std::string bytes;   // Ok: the whole file
    std::string why;   // Unreadable: the system's reason
};

// The reader's only way to the files: paths are relative to the issue's
// folder and made only of the format's own names ("articles/01.txt",
// "en/menu.txt"), never of names found on disk, so no path leaves it.
class IssueFiles {
public:
    virtual ~IssueFiles() = default;
    virtual FileRead Read(const std::string& path) const = 0;
    // The names in a folder; no value when it is not a folder.
    struct Entry {
        std::string name;
        bool folder = false;
    };
    virtual std::optional<std::vector<Entry>> List(const std::string& path) const = 0;
    // How messages name a path: the folder as given, then the path.
    virtual std::string Shown(const std::string& path) const = 0;
};

// The files of a folder on disk (files.cpp). Links are followed, as they
// are harmless reads: only regular files are read, at most kMostFileBytes,
// and nothing is ever written.
class DiskFiles : public IssueFiles {
public:
    explicit DiskFiles(std::string root) : root_(std::move(root)) { }
    FileRead Read(const std::string& path) const override;
    std::optional<std::vector<Entry>> List(const std::string& path) const override;
    std::string Shown(const std::string& path) const override;

private:
    std::string Full(const std::string& path) const;
    std::string root_;
};

// An issue's files held in memory, by path ("articles/01.txt"); a folder is
// any path some file's path begins with. The fuzz target, the tests and the
// browser edition read issues this way.
class MemoryFiles : public IssueFiles {
public:
    explicit MemoryFiles(std::string name) : name_(std::move(name)) { }
    void Put(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }
    const std::map<std::string, std::string>& All() const { return files_; }
    FileRead Read(const std::string& path) const override;
    std::optional<std::vector<Entry>> List(const std::string& path) const override;
    std::string Shown(const std::string& path) const override;

private:
    std::string name_;
    std::map<std::string, std::string> files_;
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
    bool clean = true;   // read without a fault: only then is it checked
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
    int shown = 0;   // the whole text when the number is left out
    bool shownGiven = false;
};

struct MenuSource {
    std::string file;
    bool clean = true;   // read without a fault: only then is it checked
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

// The credits' words before the names, and the row each stands on.
inline constexpr std::array<const char*, 5> kCreditLabelKeys = {
    "credit-password-label", "credit-disabled-label", "credit-logo-label", "credit-fade-label", "credit-scroll-label",
};

struct IntroSource {
    std::string file;
    bool clean = true;   // read without a fault: only then is it checked
    std::vector<Text> logoUpper, logoLower;
    int logoUpperLine = 0, logoLowerLine = 0;
    std::optional<Text> webAddress, shortTitle, creditsTitle, outroBanner;
    std::optional<Text> prompt, promptColours;
    std::array<std::optional<Text>, 8> credits;
    std::array<std::optional<Text>, 5> creditLabels;
    int lastLine = 0;
};

// The words the program itself writes around the issue's texts: the page's
// status line, the picture copy's box and the exported pages' links. Each
// is a one-line value of labels.txt with a length in [shortest, longest];
// an optional one may be left out (it is then empty).
struct LabelKey {
    const char* key;
    int shortest, longest;
    bool optional = false;
};
inline constexpr std::array<LabelKey, 16> kLabelKeys = {{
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
    {"page-count-of", 1, 20},   // between n and m when a page's place is said in words ("3 of 5")
    {"enlarge", 4, 200},   // a terminal too small asked to grow: %s the size needed, %s the size it has
    {"export-nav-top", 1, 60},   // the name of the links above an article
    {"export-nav-bottom", 1, 60},   // ... and below it
    {"picture-description", 1, 255, true},   // what the picture shows, for a screen reader
}};

struct LabelsSource {
    std::string file;
    bool clean = true;
    std::string lang;   // "lang:", empty if there is none
    int langLine = 0;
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
    bool clean = true;   // read without a fault: only then is it checked
    std::vector<GlyphSource> glyphs;
    int lastLine = 0;
};

// One edition of the issue: the same articles, menu and intro in one
// language. The issue's own edition is the folder itself, its language
// given by labels.txt's "lang:"; each subfolder named by a two-letter
// language code ("en") holds a translation with the same files, fonts
// excepted.
struct EditionSource {
    std::string code;   // "pl", "en"
    int langLine = 0;   // labels.txt's "lang:" line, 0 if there is none
    std::string articlesDir;
    std::vector<ArticleSource> articles;
    MenuSource menu;
    IntroSource intro;
    LabelsSource labels;
};

struct IssueSource {
    std::vector<EditionSource> editions;   // the issue's own first
    bool hasFonts = false;   // a fonts/ folder; without it the program's own fonts stand
    FontSource screenFont, nationalGlyphs;   // shared by every edition
};

// Whether a name is a language code: two small letters ("pl", "en").
bool IsLanguageCode(const std::string& name);

// The intro ticker's text around the prompt (content/layout.h has its shape).
std::string IntroTickerText(const std::string& prompt);

// Where the picture page is: article and page counting from 1 (0 if none).
struct PicturePlace {
    int article = 0, page = 0;
};
PicturePlace PictureOf(const EditionSource& edition);

// The national letters' codes, in the order the font loader pairs them.
using ::kNationalCodes;

// ---- The passes ---------------------------------------------------------------

// Reads every file of the issue, adding each fault to `problems`; what could
// not be read is left out of the model (parse.cpp).
IssueSource ReadIssue(const IssueFiles& files, Problems& problems);
// Checks every rule on a model read without faults (check.cpp).
void CheckIssue(const IssueSource& issue, Problems& problems);
// Both: the model, or the faults.
IssueSource LoadIssue(const IssueFiles& files, Problems& problems);

}   // namespace issue_format
