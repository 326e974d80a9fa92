// check.cpp - the shapes every issue of the magazine keeps, whatever its
// words: the menu, the page screen and the intro draw their texts at fixed
// places and widths, and rely on these limits instead of clipping.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "content/format/format.h"
#include "content/layout.h"

namespace issue_format {
namespace {

// Measures a parsed issue against the fixed lengths, rows and columns the screens rely on, and
// appends what it finds to a Problems list. LoadIssue reads the files and hands the result to
// CheckIssue, which goes edition by edition and then through the fonts. A check stops at its first
// fault by throwing from here, and Collect turns the throw into a Problem, so one Collect yields
// at most one fault and separate Collects report independently. Parts whose `clean` flag is unset
// are skipped. Labels are checked before articles, because the length of the key hint found there
// goes into the status line sums.
[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) { throw ContentError(file, line, message); }

// Runs one check; its fault is noted and the checking goes on.
template <class F> void Collect(Problems& problems, F&& check)
{
    // Statements after a failed one in the same check do not run, so later lines may rely on what
    // earlier ones established. Only ContentError is caught; any other exception, such as running
    // out of memory, leaves the whole check.
    try {
        check();
    } catch (const ContentError& e) {
        problems.push_back({e.file, e.line, e.column, e.what()});
    }
}

// One byte is one screen column, as the texts are held in a single-byte code page and turned into
// UTF-8 only for messages. The result is signed so that column sums can subtract from it.
int Len(const std::string& bytes) { return static_cast<int>(bytes.size()); }

std::string Chars(int n) { return std::to_string(n) + (n == 1 ? " character" : " characters"); }

// A text that must be there, with a length in [lo, hi].
const Text& Need(const std::optional<Text>& text, const std::string& file, const std::string& key)
{
    if (!text) Fail(file, 1, "no '" + key + ":' line");
    return *text;
}

// Both bounds are inclusive. Equal bounds mean an exact length, and the message then says "it must
// be 26" rather than "26 to 26".
void Length(const Text& text, const std::string& file, const std::string& what, int lo, int hi)
{
    int n = Len(text.bytes);
    if (n >= lo && n <= hi) return;
    std::string want = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
    Fail(file, text.line, what + " is " + Chars(n) + "; it must be " + want);
}

// The status line is the page label and "n/m" in columns 1-12, the key hint
// from hintColumn, and "TEXT: " plus the credit ending in column 79.
void CheckStatusLine(const ArticleSource& a, int creditLength, int hintLength)
{
    // With no line recorded for hint-column the fault is placed on the credit's line. The credit
    // is dereferenced here without a test, so the caller must have made sure that it is there.
    int line = a.hintColumnLine ? a.hintColumnLine : a.credit->line;
    int hintEnd = layout::HintLastColumn(a.hintColumn, hintLength);
    int labelColumn = layout::CreditLabelColumn(creditLength);
    if (a.hintColumn < layout::kFirstHintColumn)
        Fail(a.file, line,
             "hint-column " + std::to_string(a.hintColumn) + ": the status line's page number fills columns 1-"
                 + std::to_string(layout::kPageNumberLastColumn));
    // The hint's last column must lie strictly before the label: with the label in column 60, a
    // hint that ends in 59 passes and one that ends in 60 fails.
    if (hintEnd >= labelColumn)
        Fail(a.file, line,
             "hint-column " + std::to_string(a.hintColumn) + ": the key hint would run to column " + std::to_string(hintEnd)
                 + "; it must end before the credit label in column " + std::to_string(labelColumn));
}

// Above 127 a page shows only the 18 national letters and these: the box
// lines of its frames and tables, the full block, and ⌐ (once, in a wiring
// sketch). Shades and dots are drawn differently, or not at all, by the
// character generators the issue was laid out for.
constexpr std::array<uint8_t, 10> kPageGraphics = {179, 180, 191, 192, 195, 196, 217, 218, 219, 169};

bool PageMayShow(uint8_t code)
{
    if (code < 128) return true;
    return std::find(kNationalCodes.begin(), kNationalCodes.end(), code) != kNationalCodes.end()
        || std::find(kPageGraphics.begin(), kPageGraphics.end(), code) != kPageGraphics.end();
}

// Stops at the first code that may not be shown, so a line with several of them gives one fault.
void CheckPageCodes(const std::string& file, int line, const std::string& bytes, const char* what)
{
    for (char ch : bytes) {
        // Plain char may be signed; without the cast, code 179 would appear in the message as -77.
        const auto code = static_cast<uint8_t>(ch);
        if (PageMayShow(code)) continue;
        // The list of allowed signs is built from the table, and only once a fault is certain, so
        // the message follows any change to kPageGraphics.
        std::string allowed;
        for (uint8_t c : kPageGraphics) allowed += CodePageUtf8(c);
        Fail(file, line,
             "code " + std::to_string(code) + " (" + CodePageUtf8(code) + ") in " + what
                 + ": above 127 a page shows only the national letters and " + allowed);
    }
}

// Each line is checked in a Collect of its own: a line gives at most one fault, and the lines
// after it are still checked.
void CheckPage(const ArticleSource& a, const PageSource& page, Problems& problems)
{
    int previous = 0, previousLine = 0;
    for (const Line& l : page.lines) {
        // The row before is copied and then replaced ahead of the check, so a line that fails
        // still becomes the one its successor is compared with. Rows 5, 9, 7, 8 give one fault,
        // for 7 after 9; 8 is then measured against 7 and passes.
        const int row = previous, rowLine = previousLine;
        previous = l.row;
        previousLine = l.sourceLine;
        Collect(problems, [&] {
            if (l.row < layout::kTextAreaFirstRow || l.row > layout::kTextAreaLastRow)
                Fail(a.file, l.sourceLine,
                     "row " + std::to_string(l.row) + ": page text stands on rows " + std::to_string(layout::kTextAreaFirstRow)
                         + " to " + std::to_string(layout::kTextAreaLastRow));
            // Equal rows are tested apart from falling ones, so that the message can name the line
            // that already holds the row.
            if (l.row == row)
                Fail(a.file, l.sourceLine,
                     "two lines on row " + std::to_string(l.row) + " (the other is on line " + std::to_string(rowLine) + ")");
            if (l.row < row)
                Fail(a.file, l.sourceLine,
                     "row " + std::to_string(l.row) + " after row " + std::to_string(row)
                         + ": a page's lines go in rising row order");
            if (l.column < layout::kLineFirstColumn || l.column > layout::kLineLastColumn)
                Fail(a.file, l.sourceLine,
                     "column " + std::to_string(l.column) + ": page text stands in columns "
                         + std::to_string(layout::kLineFirstColumn) + " to " + std::to_string(layout::kLineLastColumn));
            for (const Run& r : l.runs) CheckPageCodes(a.file, l.sourceLine, r.bytes, "a page line");
            // Has to be asked for by itself: a line without runs has length 0, so its end would be
            // column - 1 and pass the test below.
            if (l.runs.empty()) Fail(a.file, l.sourceLine, "the line is empty; leave blank rows out");
            // The end is the last column filled, hence the - 1: ten characters from column 5 end
            // in 14.
            int end = l.column + l.Length() - 1;
            if (end > layout::kLineLastColumn)
                Fail(a.file, l.sourceLine,
                     "the line ends in column " + std::to_string(end) + "; a line ends in column "
                         + std::to_string(layout::kLineLastColumn) + " at the latest (" + Chars(end - layout::kLineLastColumn)
                         + " too long; colour markers {N} take no room)");
        });
    }
}

// hintLength: the edition's key hint, 0 when it is not known.
void CheckArticle(const ArticleSource& a, int hintLength, Problems& problems)
{
    // Title, author, credit, heading and summary each have their own Collect, so one bad field
    // does not hide faults in the others. Within the title, a wrong length is told first and the
    // leading blank is then not looked at.
    Collect(problems, [&] {
        const Text& title = Need(a.title, a.file, "title");
        Length(title, a.file, "the title", layout::kTitleShortest, layout::kTitleLongest);
        if (title.bytes[0] != ' ') Fail(a.file, title.line, "the title must begin with a blank");
    });
    Collect(problems, [&] {
        Length(Need(a.author, a.file, "author"), a.file, "the author", layout::kAuthorShortest, layout::kAuthorLongest);
    });
    Collect(problems, [&] {
        const Text& credit = Need(a.credit, a.file, "credit");
        Length(credit, a.file, "the credit", layout::kCreditShortest, layout::kCreditLongest);
        // Shares the credit's Collect on purpose: the status line is measured only with a credit
        // that is present and of a valid length. A hint length of 0 means the hint is unknown, and
        // there is nothing to measure.
        if (hintLength > 0) CheckStatusLine(a, Len(credit.bytes), hintLength);
    });
    Collect(problems, [&] {
        const Text& heading = Need(a.heading, a.file, "heading");
        // The column is checked before the heading's end is worked out from it, so a wrong column
        // is not reported a second time as a heading that runs too far.
        if (!layout::IsHeadingColumn(a.headingColumn))
            Fail(a.file, a.headingColumnLine,
                 "heading-column is " + std::to_string(layout::kHeadingColumns[0]) + " or "
                     + std::to_string(layout::kHeadingColumns[1]));
        CheckPageCodes(a.file, heading.line, heading.bytes, "the heading");
        int headingEnd = a.headingColumn + Len(heading.bytes) - 1;
        if (headingEnd > layout::kHeadingLastColumn)
            Fail(a.file, heading.line,
                 "the heading ends in column " + std::to_string(headingEnd) + "; it must end in column "
                     + std::to_string(layout::kHeadingLastColumn) + " at the latest");
    });
    Collect(problems, [&] {
        if (!a.summaryLine) Fail(a.file, 1, "no 'summary:' block");
        constexpr auto lines = static_cast<size_t>(layout::kSummaryLines);
        const std::string shape = std::to_string(lines) + " of " + Chars(layout::kSummaryWidth);
        for (size_t i = 0; i < a.summary.size(); ++i) {
            // The first line beyond the limit ends the whole summary check, so further surplus
            // lines are not listed one by one.
            if (i == lines) Fail(a.file, a.summary[i].line, "the summary has more than " + std::to_string(lines) + " lines");
            // The inner Collect keeps a line of the wrong width from ending the loop, so every bad
            // line up to the limit is told, and the count is still checked afterwards.
            Collect(problems, [&] {
                Length(a.summary[i], a.file, "summary line " + std::to_string(i + 1), layout::kSummaryWidth,
                       layout::kSummaryWidth);
            });
        }
        if (a.summary.size() < lines)
            Fail(a.file, a.summaryLine, "the summary has " + std::to_string(a.summary.size()) + " lines; it must have " + shape);
    });

    const std::string pageRange = "1 to " + std::to_string(layout::kMostPages);
    Collect(problems, [&] {
        if (a.pages.empty()) Fail(a.file, a.lastLine, "the article has no 'page:'; it needs " + pageRange + " pages");
    });
    for (size_t i = 0; i < a.pages.size(); ++i) {
        // Indexes start at 0, so i equal to the limit is the first page too many. It is reported
        // once, and neither it nor the pages after it are checked.
        if (i == static_cast<size_t>(layout::kMostPages)) {
            problems.push_back({a.file, a.pages[i].line, 0, "a tenth page: an article has " + pageRange + " pages"});
            break;
        }
        CheckPage(a, a.pages[i], problems);
    }
}

void CheckMenu(const MenuSource& m, Problems& problems)
{
    Collect(problems, [&] {
        const Text& header = Need(m.header, m.file, "header");
        Length(header, m.file, "the header", 29, 29);
        if (!header.bytes.starts_with("    ")) Fail(m.file, header.line, "the header must begin with four blanks");
    });
    const std::string tickerRange = "1 to " + std::to_string(layout::kMostTickerTexts);
    for (size_t i = 0; i < m.tickers.size(); ++i) {
        const TickerSource& t = m.tickers[i];
        if (i == static_cast<size_t>(layout::kMostTickerTexts)) {
            problems.push_back({m.file, t.text.line, 0,
                                "ticker text " + std::to_string(i + 1) + " is one too many: the menu's ticker plays "
                                    + tickerRange + " texts; leave it and those after it out"});
            break;
        }
        Collect(problems, [&] {
            std::string name = "ticker text " + std::to_string(i + 1);
            Length(t.text, m.file, name, 1, 255);
            // Runs only after the text's length has passed. A text of 40 characters may show 1 to
            // 40; 0 and 41 are faults.
            if (t.shown < 1 || t.shown > Len(t.text.bytes))
                Fail(m.file, t.text.line,
                     name + " shows " + std::to_string(t.shown) + " of " + Chars(Len(t.text.bytes))
                         + "; it must show 1 to all of them (leave the number out to show them all)");
        });
    }
    Collect(problems, [&] {
        // Must stay ahead of the next test: Fail throws, which keeps tickers[0] from being read in
        // an empty list.
        if (m.tickers.empty())
            Fail(m.file, m.lastLine,
                 "the menu has no ticker text; it needs " + tickerRange + " ('ticker:' and the text's |lines| below it)");
        if (m.tickers[0].text.bytes.size() < 34)
            Fail(m.file, m.tickers[0].text.line, "ticker text 1 is shorter than the 34-character welcome line it begins");
    });
}

// `lengths` gives both the number of lines and the exact width of each: {41, 41, 40, 39, 41, 40}
// asks for six lines, the fourth of 39 characters. The caller wraps the block in one Collect, so
// its first wrong line is the only one told.
void CheckBlock(const std::vector<Text>& lines, int keyLine, const IntroSource& in, const std::string& key,
                const std::vector<int>& lengths)
{
    if (!keyLine) Fail(in.file, 1, "no '" + key + ":' block");
    // Comparing the counts first is what keeps lengths[i] in range in the loop below.
    if (lines.size() != lengths.size())
        Fail(in.file, keyLine,
             key + " has " + std::to_string(lines.size()) + " lines; it must have " + std::to_string(lengths.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        Length(lines[i], in.file, key + " line " + std::to_string(i + 1), lengths[i], lengths[i]);
}

void CheckPrompt(const IntroSource& in);

// Rows 2 to 5 of the credits: "*** ", each label and name with the
// marks between them, within the screen's 80 columns.
void CheckCreditRows(const IntroSource& in)
{
    // A missing text counts as 0, so the rows can be added up without touching an empty optional;
    // its absence is reported by CheckIntro.
    const auto len = [](const std::optional<Text>& t) { return t ? Len(t->bytes) : 0; };
    const auto& c = in.credits;
    const auto& l = in.creditLabels;
    // Row 2 uses two labels and three names, the other rows one label each. The last row with a
    // label of 20 and names of 12 and 14 comes to 4 + 20 + 12 + 3 + 14 = 53. These sums must
    // change along with the way the intro puts the rows together.
    const int rows[] = {
        4 + len(l[0]) + len(c[1]) + 3 + len(c[2]) + len(l[1]) + len(c[3]) + 2,
        4 + len(l[2]) + len(c[4]),
        4 + len(l[3]) + len(c[5]),
        4 + len(l[4]) + len(c[6]) + 3 + len(c[7]),
    };
    // The fault goes to the line of the row's first label. Where that label is missing the line is
    // 0, which ProblemLine leaves out.
    const int lines[] = {l[0] ? l[0]->line : 0, l[2] ? l[2]->line : 0, l[3] ? l[3]->line : 0, l[4] ? l[4]->line : 0};
    // Index r stands for screen row r + 2. Since row 2 takes labels 0 and 1, each later row's
    // label is r + 1: r = 1 names label 2, and r = 3 names label 4. The first row that is too wide
    // ends the check.
    for (size_t r = 0; r < std::size(rows); ++r)
        if (rows[r] > 80)
            Fail(in.file, lines[r],
                 "credits row " + std::to_string(r + 2) + " is " + Chars(rows[r]) + " with its names; it must fit in 80 (shorten "
                     + kCreditLabelKeys[r == 0 ? 0 : r + 1] + ")");
}

void CheckIntro(const IntroSource& in, Problems& problems)
{
    Collect(problems, [&] { CheckBlock(in.logoUpper, in.logoUpperLine, in, "logo-upper", {70, 70, 70, 70}); });
    Collect(problems, [&] { CheckBlock(in.logoLower, in.logoLowerLine, in, "logo-lower", {41, 41, 40, 39, 41, 40}); });
    Collect(problems, [&] { Length(Need(in.webAddress, in.file, "web-address"), in.file, "the web address", 26, 26); });
    Collect(problems, [&] { Length(Need(in.shortTitle, in.file, "short-title"), in.file, "the short title", 14, 14); });
    Collect(problems, [&] {
        const Text& credits = Need(in.creditsTitle, in.file, "credits-title");
        Length(credits, in.file, "the credits title", 26, 26);
        if (!credits.bytes.ends_with(" by ")) Fail(in.file, credits.line, "the credits title must end in \" by \"");
    });
    // Keys, lengths and texts are parallel arrays, so a credit must have the same index in all
    // three. The names have exact lengths, which leaves the labels as the part a writer can
    // shorten when a row is too wide.
    for (size_t i = 0; i < kCreditKeys.size(); ++i)
        Collect(problems, [&] {
            Length(Need(in.credits[i], in.file, kCreditKeys[i]), in.file, kCreditKeys[i], kCreditLengths[i], kCreditLengths[i]);
        });
    for (size_t i = 0; i < kCreditLabelKeys.size(); ++i)
        Collect(problems,
                [&] { Length(Need(in.creditLabels[i], in.file, kCreditLabelKeys[i]), in.file, kCreditLabelKeys[i], 1, 60); });
    // The limits on single labels do not bound a row: two labels of 60 pass one by one, yet
    // together overrun row 2.
    Collect(problems, [&] { CheckCreditRows(in); });
    Collect(problems, [&] { Length(Need(in.outroBanner, in.file, "outro-banner"), in.file, "the outro banner", 31, 31); });
    Collect(problems, [&] { CheckPrompt(in); });
}

void CheckPrompt(const IntroSource& in)
{
    // The prompt is typed over letter by letter in the colours of the mask
    // below it, and the intro writes ": " over its last column; both need a
    // prompt of 20 that ends in a colon.
    const Text& prompt = Need(in.prompt, in.file, "prompt");
    // Comes first because front() needs a text that is not empty.
    Length(prompt, in.file, "the prompt", 20, 20);
    if (prompt.bytes.front() == ' ' || !prompt.bytes.ends_with(":"))
        Fail(in.file, prompt.line, "the prompt must begin with a letter and end in a colon");
    const Text& colours = Need(in.promptColours, in.file, "prompt-colours");
    // With both texts held to 20, the index into the colours is valid for the prompt too.
    Length(colours, in.file, "prompt-colours", 20, 20);
    for (size_t i = 0; i < colours.bytes.size(); ++i) {
        const char c = colours.bytes[i];
        const bool blank = prompt.bytes[i] == ' ';
        // The cast is needed because isxdigit is undefined for negative values, which codes above
        // 127 are where char is signed. Lower-case a-f pass as well.
        const bool hex = std::isxdigit(static_cast<unsigned char>(c)) != 0;
        if (blank ? c != ' ' : !hex)
            Fail(in.file, colours.line,
                 "prompt-colours column " + std::to_string(i + 1)
                     + ": a colour 0-F under each letter of the prompt, a blank under each blank");
    }
}

void CheckLabels(const LabelsSource& labels, Problems& problems)
{
    for (size_t i = 0; i < kLabelKeys.size(); ++i) {
        const LabelKey& key = kLabelKeys[i];
        // An optional label may be left out, but one that is given is held to its length like the
        // rest.
        if (key.optional && !labels.texts[i]) continue;
        Collect(problems,
                [&] { Length(Need(labels.texts[i], labels.file, key.key), labels.file, key.key, key.shortest, key.longest); });
    }
    // The request to enlarge the terminal names two sizes (%s), in this order.
    const auto enlargeKey = std::find_if(kLabelKeys.begin(), kLabelKeys.end(),
                                         [](const LabelKey& key) { return std::string_view(key.key) == "enlarge"; });
    // The label is found by its key, so kLabelKeys may be reordered as far as this check goes, but
    // an entry "enlarge" must stay in it: its position is used as the index here.
    const std::optional<Text>& enlarge = labels.texts[static_cast<size_t>(enlargeKey - kLabelKeys.begin())];
    if (!enlarge) return;   // already reported as missing
    size_t places = 0;
    // The search resumes two bytes on, past the marker just found, so "%s%s" counts as two.
    for (size_t at = enlarge->bytes.find("%s"); at != std::string::npos; at = enlarge->bytes.find("%s", at + 2)) ++places;
    if (places != 2) {
        Collect(problems, [&] {
            Fail(labels.file, enlarge->line,
                 "enlarge: two %s (the size the terminal needs, then the size it has), not " + std::to_string(places));
        });
    }
}

// Throws at the second page that offers the picture, so a third is not told. CheckEdition calls it
// for that fault alone and drops the result.
const PageSource* PicturePage(const EditionSource& edition)
{
    const PageSource* picture = nullptr;
    for (const ArticleSource& a : edition.articles) {
        for (const PageSource& p : a.pages) {
            if (!p.offersPicture) continue;
            if (picture) Fail(a.file, p.pictureLine, "a second page with 'picture: yes'; an issue has one");
            picture = &p;
        }
    }
    return picture;   // none: w and z do nothing anywhere
}

bool AllArticlesClean(const EditionSource& edition)
{
    // all_of is true for an empty list, so an edition without articles is ruled out explicitly; it
    // has no pages to compare.
    return !edition.articles.empty()
        && std::all_of(edition.articles.begin(), edition.articles.end(), [](const ArticleSource& a) { return a.clean; });
}

// Each file is checked only when it was read without a fault, so a fault
// is told once and not again as the shapes it breaks.
void CheckEdition(const EditionSource& edition, Problems& problems)
{
    // The labels first: the articles' status lines are measured with the key hint.
    int hintLength = 0;
    if (edition.labels.clean) {
        CheckLabels(edition.labels, problems);
        // The key hint is taken by position: it must stay second in kLabelKeys, or the status
        // lines are measured with another text. Without a hint the length stays 0 and CheckArticle
        // skips the status line.
        if (const auto& hint = edition.labels.texts[1]) hintLength = Len(hint->bytes);
    }
    for (const ArticleSource& a : edition.articles)
        if (a.clean) CheckArticle(a, hintLength, problems);
    // Needs every article to be clean, as an article read with faults may lack the page that
    // offers the picture.
    if (AllArticlesClean(edition)) Collect(problems, [&] { PicturePage(edition); });
    if (edition.menu.clean) CheckMenu(edition.menu, problems);
    if (edition.intro.clean) CheckIntro(edition.intro, problems);
}

// A reader who switches editions finds the picture behind the same article
// and page, so the keys the magazine tells of work in both.
void CheckSamePicturePage(const EditionSource& first, const EditionSource& other)
{
    const PicturePlace a = PictureOf(first);
    const PicturePlace b = PictureOf(other);
    // Two editions without a picture agree as well, since PictureOf gives both the same empty
    // place.
    if (a.article == b.article && a.page == b.page) return;
    auto place = [](const PicturePlace& p) {
        return p.article ? "on page " + std::to_string(p.page) + " of article " + std::to_string(p.article)
                         : std::string("on no page");
    };
    if (!b.article)
        Fail(other.articlesDir, 0, "no page has 'picture: yes'; in the " + first.code + " edition the picture is " + place(a));
    // Places count from 1 and vectors from 0: article 3, page 2 is articles[2].pages[1].
    const ArticleSource& article = other.articles[static_cast<size_t>(b.article - 1)];
    Fail(article.file, article.pages[static_cast<size_t>(b.page - 1)].pictureLine,
         "the picture is " + place(b) + "; in the " + first.code + " edition it is " + place(a));
}

std::string Hex2(int code)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(code));
    return buf;
}

// The glyphs must match `codes` one for one and in order. If the screen font leaves out glyph 41,
// glyph 42 stands at index 65, where 41 is expected, and is reported; glyphs missing at the end
// are caught by the count after the loop.
void CheckFont(const FontSource& f, const std::vector<int>& codes, const std::string& what)
{
    for (size_t i = 0; i < f.glyphs.size(); ++i) {
        const GlyphSource& g = f.glyphs[i];
        // Tested before codes[i] is read, which would otherwise run past the end at the first
        // surplus glyph.
        if (i == codes.size())
            Fail(f.file, g.line, "glyph " + Hex2(g.code) + ": " + what + " has only " + std::to_string(codes.size()) + " glyphs");
        if (g.code != codes[i])
            Fail(f.file, g.line,
                 "glyph " + Hex2(g.code) + " where glyph " + Hex2(codes[i]) + " comes next: " + what
                     + " is written in the order of its codes");
    }
    if (f.glyphs.size() < codes.size())
        Fail(f.file, f.lastLine,
             what + " has " + std::to_string(f.glyphs.size()) + " glyphs; it must have " + std::to_string(codes.size())
                 + " (glyph " + Hex2(codes[f.glyphs.size()]) + " is next)");
}

}   // namespace

// Adds up the runs' bytes, so a change of colour within the line takes no column: runs of 3 and 4
// bytes make a line of 7.
int Line::Length() const
{
    int n = 0;
    for (const Run& r : runs) n += static_cast<int>(r.bytes.size());
    return n;
}

void CheckIssue(const IssueSource& issue, Problems& problems)
{
    for (const EditionSource& edition : issue.editions) {
        CheckEdition(edition, problems);
        // The first edition is also compared with itself, which finds no difference. front() is
        // valid here because the loop runs only when there is an edition.
        const EditionSource& first = issue.editions.front();
        // Every edition has the same articles, so the menu has one shape.
        if (edition.articles.size() != first.articles.size() && !edition.articles.empty() && !first.articles.empty())
            problems.push_back({edition.articlesDir, 0, 0,
                                "the " + edition.code + " edition has " + std::to_string(edition.articles.size())
                                    + " articles and the " + first.code + " edition " + std::to_string(first.articles.size())
                                    + "; every edition has the same"});
        // Picture places are compared only when both editions are complete and equally long;
        // otherwise a missing article could shift the numbers and cause a second, misleading
        // fault.
        if (AllArticlesClean(first) && AllArticlesClean(edition) && first.articles.size() == edition.articles.size())
            Collect(problems, [&] { CheckSamePicturePage(first, edition); });
    }
    if (!issue.hasFonts) return;

    if (issue.screenFont.clean) {
        Collect(problems, [&] {
            std::vector<int> all(256);
            for (int c = 0; c < 256; ++c) all[static_cast<size_t>(c)] = c;
            CheckFont(issue.screenFont, all, "the screen font");
            // CheckFont has thrown unless there are exactly 256 glyphs in order, so back() exists
            // and is glyph FF.
            const GlyphSource& last = issue.screenFont.glyphs.back();
            for (uint8_t row : last.rows)
                if (row) Fail(issue.screenFont.file, last.line, "glyph FF of the screen font must be blank");
        });
    }
    if (issue.nationalGlyphs.clean)
        Collect(problems, [&] {
            CheckFont(issue.nationalGlyphs, std::vector<int>(kNationalCodes.begin(), kNationalCodes.end()), "the national set");
        });
}

// Gives the first page that offers the picture, article and page counted from 1; article 0 stands
// for none. An edition with two such pages is faulted by PicturePage, not here.
PicturePlace PictureOf(const EditionSource& edition)
{
    for (size_t a = 0; a < edition.articles.size(); ++a)
        for (size_t p = 0; p < edition.articles[a].pages.size(); ++p)
            if (edition.articles[a].pages[p].offersPicture) return {static_cast<int>(a + 1), static_cast<int>(p + 1)};
    return {};
}

// The issue is returned even when faults were found, so a caller has to look at `problems` before
// using it.
IssueSource LoadIssue(const IssueFiles& files, Problems& problems)
{
    IssueSource issue = ReadIssue(files, problems);
    CheckIssue(issue, problems);
    return issue;
}

std::string ProblemLine(const Problem& problem)
{
    std::string line = problem.file;
    if (problem.line > 0) line += ":" + std::to_string(problem.line);
    if (problem.line > 0 && problem.column > 0) line += ":" + std::to_string(problem.column);
    return line + ": " + problem.message;
}

}   // namespace issue_format
