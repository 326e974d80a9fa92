// check.cpp - the shapes every issue of the magazine keeps, whatever its
// words: the menu, the page screen and the intro draw their texts at fixed
// places and widths, and rely on these limits instead of clipping.
#include "contentc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "content/layout.h"

namespace contentc {
namespace {

// Walks a parsed issue from CheckIssue down through editions, articles, pages and lines, then the
// fonts, and measures each part against fixed limits. The first broken rule throws a ContentError
// with file and line, so a check may rely on everything tested before it. Much of the code leans
// on that: optional texts are dereferenced and lists indexed without a second test because an
// earlier call has already refused the bad case. Nothing is changed or stored; the sources are
// only read. Moving a check therefore means looking at what the later ones take for granted.
[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) { throw ContentError(file, line, message); }

// Lengths are counted in bytes, and the column sums below treat one byte as one column. The int
// result lets them mix with the signed layout numbers.
int Len(const std::string& bytes) { return static_cast<int>(bytes.size()); }

// Only 1 takes the singular, so 0 gives "0 characters".
std::string Chars(int n) { return std::to_string(n) + (n == 1 ? " character" : " characters"); }

// A text that must be there, with a length in [lo, hi].
const Text& Need(const std::optional<Text>& text, const std::string& file, const std::string& key)
{
    if (!text) Fail(file, 1, "no '" + key + ":' line");
    // The reference points into the caller's optional, so it is good only while that source object
    // lives.
    return *text;
}

// Both bounds are inclusive, and equal bounds ask for an exact length. With 26 and 26, a text of
// 25 bytes fails with "is 25 characters; it must be 26".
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
    // A hintColumnLine of 0 leaves no line to blame, so the credit's line is used. The credit is
    // dereferenced unchecked here, which is why CheckArticle calls Need on it first.
    int line = a.hintColumnLine ? a.hintColumnLine : a.credit->line;
    int hintEnd = layout::HintLastColumn(a.hintColumn, hintLength);
    int labelColumn = layout::CreditLabelColumn(creditLength);
    if (a.hintColumn < layout::kFirstHintColumn)
        Fail(a.file, line,
             "hint-column " + std::to_string(a.hintColumn) + ": the status line's page number fills columns 1-"
                 + std::to_string(layout::kPageNumberLastColumn));
    // The hint's last column must lie left of the label. With the label in column 60, a hint
    // ending in 59 passes and one ending in 60 fails.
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

// Codes 0 to 127 pass at once; a higher code must be in one of the two lists. A new graphic added
// to kPageGraphics is accepted here and also named in the error text of CheckPageCodes.
bool PageMayShow(uint8_t code)
{
    if (code < 128) return true;
    return std::find(kNationalCodes.begin(), kNationalCodes.end(), code) != kNationalCodes.end()
        || std::find(kPageGraphics.begin(), kPageGraphics.end(), code) != kPageGraphics.end();
}

void CheckPageCodes(const std::string& file, int line, const std::string& bytes, const char* what)
{
    for (char ch : bytes) {
        // Where char is signed, byte 218 reads as -38; the cast gives back the code that
        // PageMayShow and the message need.
        const auto code = static_cast<uint8_t>(ch);
        if (PageMayShow(code)) continue;
        std::string allowed;
        for (uint8_t c : kPageGraphics) allowed += CodePageUtf8(c);
        Fail(file, line,
             "code " + std::to_string(code) + " (" + CodePageUtf8(code) + ") in " + what
                 + ": above 127 a page shows only the national letters and " + allowed);
    }
}

void CheckPage(const ArticleSource& a, const PageSource& page)
{
    // These hold the last accepted line, so each line is compared only with the one before it.
    // That is enough because rows must rise, which puts a duplicate row directly after its twin.
    int previous = 0, previousLine = 0;
    for (const Line& l : page.lines) {
        if (l.row < layout::kTextAreaFirstRow || l.row > layout::kTextAreaLastRow)
            Fail(a.file, l.sourceLine,
                 "row " + std::to_string(l.row) + ": page text stands on rows " + std::to_string(layout::kTextAreaFirstRow)
                     + " to " + std::to_string(layout::kTextAreaLastRow));
        // An equal row is caught before the falling-row test so that the message can name the
        // other line.
        if (l.row == previous)
            Fail(a.file, l.sourceLine,
                 "two lines on row " + std::to_string(l.row) + " (the other is on line " + std::to_string(previousLine) + ")");
        if (l.row < previous)
            Fail(a.file, l.sourceLine,
                 "row " + std::to_string(l.row) + " after row " + std::to_string(previous)
                     + ": a page's lines go in rising row order");
        if (l.column < layout::kLineFirstColumn || l.column > layout::kLineLastColumn)
            Fail(a.file, l.sourceLine,
                 "column " + std::to_string(l.column) + ": page text stands in columns "
                     + std::to_string(layout::kLineFirstColumn) + " to " + std::to_string(layout::kLineLastColumn));
        for (const Run& r : l.runs) CheckPageCodes(a.file, l.sourceLine, r.bytes, "a page line");
        // Without this test an empty line would slip through: its computed end is one column
        // before its start, which the limit below accepts.
        if (l.runs.empty()) Fail(a.file, l.sourceLine, "the line is empty; leave blank rows out");
        // The end column is inclusive: 10 bytes starting in column 5 end in column 14.
        int end = l.column + l.Length() - 1;
        if (end > layout::kLineLastColumn)
            Fail(a.file, l.sourceLine,
                 "the line ends in column " + std::to_string(end) + "; a line ends in column "
                     + std::to_string(layout::kLineLastColumn) + " at the latest");
        previous = l.row;
        previousLine = l.sourceLine;
    }
}

void CheckArticle(const ArticleSource& a, int hintLength)
{
    const Text& title = Need(a.title, a.file, "title");
    Length(title, a.file, "the title", layout::kTitleShortest, layout::kTitleLongest);
    if (title.bytes[0] != ' ') Fail(a.file, title.line, "the title must begin with a blank");
    Length(Need(a.author, a.file, "author"), a.file, "the author", layout::kAuthorShortest, layout::kAuthorLongest);
    const Text& credit = Need(a.credit, a.file, "credit");
    Length(credit, a.file, "the credit", layout::kCreditShortest, layout::kCreditLongest);
    // This must follow the Need on the credit, since CheckStatusLine reads the credit's line and
    // is handed its length.
    CheckStatusLine(a, Len(credit.bytes), hintLength);

    const Text& heading = Need(a.heading, a.file, "heading");
    // The column is settled before the heading's end is worked out from it, so a bad column is
    // reported as such and not as a heading that is too long.
    if (!layout::IsHeadingColumn(a.headingColumn))
        Fail(a.file, a.headingColumnLine,
             "heading-column is " + std::to_string(layout::kHeadingColumns[0]) + " or "
                 + std::to_string(layout::kHeadingColumns[1]));
    CheckPageCodes(a.file, heading.line, heading.bytes, "the heading");
    // The heading has no length limit of its own; how long it may be depends on which of the two
    // columns it starts in.
    int headingEnd = a.headingColumn + Len(heading.bytes) - 1;
    if (headingEnd > layout::kHeadingLastColumn)
        Fail(a.file, heading.line,
             "the heading ends in column " + std::to_string(headingEnd) + "; it must end in column "
                 + std::to_string(layout::kHeadingLastColumn) + " at the latest");

    // A summaryLine of 0 means the block is absent; a block that is present but too short is
    // reported further down, at its own line.
    if (!a.summaryLine) Fail(a.file, 1, "no 'summary:' block");
    constexpr auto lines = static_cast<size_t>(layout::kSummaryLines);
    const std::string shape = std::to_string(lines) + " of " + Chars(layout::kSummaryWidth);
    for (size_t i = 0; i < a.summary.size(); ++i) {
        // Stopping at the first surplus line lets the message point at that line. After the loop
        // only too few lines remain possible.
        if (i == lines) Fail(a.file, a.summary[i].line, "the summary has more than " + std::to_string(lines) + " lines");
        Length(a.summary[i], a.file, "summary line " + std::to_string(i + 1), layout::kSummaryWidth, layout::kSummaryWidth);
    }
    if (a.summary.size() < lines)
        Fail(a.file, a.summaryLine, "the summary has " + std::to_string(a.summary.size()) + " lines; it must have " + shape);

    const std::string pageRange = "1 to " + std::to_string(layout::kMostPages);
    // With no page to point at, the message uses the article's last line.
    if (a.pages.empty()) Fail(a.file, a.lastLine, "the article has no 'page:'; it needs " + pageRange + " pages");
    for (size_t i = 0; i < a.pages.size(); ++i) {
        if (i == static_cast<size_t>(layout::kMostPages))
            Fail(a.file, a.pages[i].line, "a tenth page: an article has " + pageRange + " pages");
        CheckPage(a, a.pages[i]);
    }
}

void CheckMenu(const MenuSource& m)
{
    const Text& header = Need(m.header, m.file, "header");
    Length(header, m.file, "the header", 29, 29);
    if (!header.bytes.starts_with("    ")) Fail(m.file, header.line, "the header must begin with four blanks");
    for (size_t i = 0; i < m.tickers.size(); ++i) {
        const TickerSource& t = m.tickers[i];
        if (i == 5) Fail(m.file, t.text.line, "a sixth ticker: the menu has 5 ticker texts");
        std::string name = "ticker text " + std::to_string(i + 1);
        Length(t.text, m.file, name, 1, 255);
        // The count shown must be from 1 to the text's own length: a ticker of 40 characters may
        // show 40 but not 41. Length has already refused an empty text, so a valid count exists.
        if (t.shown < 1 || t.shown > Len(t.text.bytes))
            Fail(m.file, t.text.line,
                 name + " shows " + std::to_string(t.shown) + " of " + Chars(Len(t.text.bytes))
                     + "; it must show 1 to all of them");
    }
    // This also guards the next test, which reads tickers[0] and would run off an empty list.
    if (m.tickers.size() < 5)
        Fail(m.file, m.lastLine, "the menu has " + std::to_string(m.tickers.size()) + " ticker texts; it must have 5");
    if (m.tickers[0].text.bytes.size() < 34)
        Fail(m.file, m.tickers[0].text.line, "ticker text 1 is shorter than the 34-character welcome line it begins");
}

// The lengths list sets both the number of lines and the exact width of each. For logo-lower that
// means six lines, the third 40 wide and the fourth 39.
void CheckBlock(const std::vector<Text>& lines, int keyLine, const IntroSource& in, const std::string& key,
                const std::vector<int>& lengths)
{
    if (!keyLine) Fail(in.file, 1, "no '" + key + ":' block");
    // The counts must agree before the loop, because lines and lengths are indexed together.
    if (lines.size() != lengths.size())
        Fail(in.file, keyLine,
             key + " has " + std::to_string(lines.size()) + " lines; it must have " + std::to_string(lengths.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        Length(lines[i], in.file, key + " line " + std::to_string(i + 1), lengths[i], lengths[i]);
}

void CheckIntro(const IntroSource& in)
{
    CheckBlock(in.logoUpper, in.logoUpperLine, in, "logo-upper", {70, 70, 70, 70});
    CheckBlock(in.logoLower, in.logoLowerLine, in, "logo-lower", {41, 41, 40, 39, 41, 40});
    Length(Need(in.webAddress, in.file, "web-address"), in.file, "the web address", 26, 26);
    Length(Need(in.shortTitle, in.file, "short-title"), in.file, "the short title", 14, 14);
    const Text& credits = Need(in.creditsTitle, in.file, "credits-title");
    Length(credits, in.file, "the credits title", 26, 26);
    if (!credits.bytes.ends_with(" by ")) Fail(in.file, credits.line, "the credits title must end in \" by \"");
    // Keys, texts and lengths are matched by index, so the three must be kept in the same order.
    for (size_t i = 0; i < kCreditKeys.size(); ++i)
        Length(Need(in.credits[i], in.file, kCreditKeys[i]), in.file, kCreditKeys[i], kCreditLengths[i], kCreditLengths[i]);
    Length(Need(in.outroBanner, in.file, "outro-banner"), in.file, "the outro banner", 31, 31);

    // The prompt is typed over letter by letter in the colours of the mask
    // below it, and the intro writes ": " over its last column; both need a
    // prompt of 20 that ends in a colon.
    const Text& prompt = Need(in.prompt, in.file, "prompt");
    Length(prompt, in.file, "the prompt", 20, 20);
    if (prompt.bytes.front() == ' ' || !prompt.bytes.ends_with(":"))
        Fail(in.file, prompt.line, "the prompt must begin with a letter and end in a colon");
    const Text& colours = Need(in.promptColours, in.file, "prompt-colours");
    // Colours and prompt are now both exactly 20 long, so the loop can read prompt.bytes[i] for
    // each colour.
    Length(colours, in.file, "prompt-colours", 20, 20);
    for (size_t i = 0; i < colours.bytes.size(); ++i) {
        const char c = colours.bytes[i];
        const bool blank = prompt.bytes[i] == ' ';
        // isxdigit is undefined for negative values other than EOF, hence the cast. It takes small
        // letters as well as capitals.
        const bool hex = std::isxdigit(static_cast<unsigned char>(c)) != 0;
        // The prompt decides what is wanted at each place. Under "Go on" the colours "7F 0a" pass,
        // while "7F00a" fails at column 3, where the prompt has a blank. The closing colon needs a
        // colour too.
        if (blank ? c != ' ' : !hex)
            Fail(in.file, colours.line,
                 "prompt-colours column " + std::to_string(i + 1)
                     + ": a colour 0-F under each letter of the prompt, a blank under each blank");
    }
}

void CheckLabels(const LabelsSource& labels)
{
    for (size_t i = 0; i < kLabelKeys.size(); ++i) {
        const LabelKey& key = kLabelKeys[i];
        // Passing this loop proves that each label in kLabelKeys is present, which the unchecked
        // dereferences here and in CheckEdition depend on.
        Length(Need(labels.texts[i], labels.file, key.key), labels.file, key.key, key.shortest, key.longest);
    }
    // The request to enlarge the terminal names two sizes (%s), in this order.
    const auto enlargeKey = std::find_if(kLabelKeys.begin(), kLabelKeys.end(),
                                         [](const LabelKey& key) { return std::string_view(key.key) == "enlarge"; });
    // The position in kLabelKeys is also the position in texts. The "enlarge" key has to stay in
    // that table, or the index would fall past its end.
    const Text& enlarge = *labels.texts[static_cast<size_t>(enlargeKey - kLabelKeys.begin())];
    size_t places = 0;
    // The search resumes two characters on, just past the pair found, so "%s%s" counts as 2.
    for (size_t at = enlarge.bytes.find("%s"); at != std::string::npos; at = enlarge.bytes.find("%s", at + 2)) ++places;
    if (places != 2) {
        Fail(labels.file, enlarge.line,
             "enlarge: two %s (the size the terminal needs, then the size it has), not " + std::to_string(places));
    }
}

// The walk goes on after the first hit, since only a full pass can show that there is no second.
// The result points into the edition and is never null, because a missing picture throws.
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
    if (!picture) Fail(edition.articlesDir, 0, "no page has 'picture: yes'; one page of the issue offers the picture");
    return picture;
}

void CheckEdition(const EditionSource& edition)
{
    // The labels first: the articles' status lines are measured with the key hint.
    CheckLabels(edition.labels);
    // The key hint is taken by position, as label 1; reordering kLabelKeys would measure the wrong
    // text here.
    const int hintLength = Len(edition.labels.texts[1]->bytes);
    for (const ArticleSource& a : edition.articles) CheckArticle(a, hintLength);
    // Called only for its checks; CheckSamePicturePage later counts on exactly one picture page in
    // each edition.
    PicturePage(edition);
    CheckMenu(edition.menu);
    CheckIntro(edition.intro);
}

// A reader who switches editions finds the picture behind the same article
// and page, so the keys the magazine tells of work in both.
void CheckSamePicturePage(const EditionSource& first, const EditionSource& other)
{
    auto where = [](const EditionSource& e) {
        for (size_t a = 0; a < e.articles.size(); ++a)
            for (size_t p = 0; p < e.articles[a].pages.size(); ++p)
                if (e.articles[a].pages[p].offersPicture) return std::pair{a, p};
        // Not reached for editions that passed PicturePage; it only gives the lambda a value on
        // all paths.
        return std::pair{size_t{0}, size_t{0}};
    };
    const auto [a, p] = where(first);
    const auto [b, q] = where(other);
    // Positions count from 0 and the message from 1: article index 2 and page index 4 are reported
    // as page 5 of article 3.
    if (a != b || p != q)
        Fail(other.articles[b].file, other.articles[b].pages[q].pictureLine,
             "the picture is on page " + std::to_string(q + 1) + " of article " + std::to_string(b + 1) + "; in the " + first.code
                 + " edition it is on page " + std::to_string(p + 1) + " of article " + std::to_string(a + 1));
}

// Pads to at least two capital hex digits, so 10 becomes "0A". snprintf keeps within the buffer
// even for a code too large for two digits.
std::string Hex2(int code)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(code));
    return buf;
}

// Glyphs are matched to codes position by position, so a gap, a repeat or a swap fails at the
// first glyph out of place. If glyph 41 is left out, glyph 42 is reported where 41 comes next.
void CheckFont(const FontSource& f, const std::vector<int>& codes, const std::string& what)
{
    for (size_t i = 0; i < f.glyphs.size(); ++i) {
        const GlyphSource& g = f.glyphs[i];
        if (i == codes.size())
            Fail(f.file, g.line, "glyph " + Hex2(g.code) + ": " + what + " has only " + std::to_string(codes.size()) + " glyphs");
        if (g.code != codes[i])
            Fail(f.file, g.line,
                 "glyph " + Hex2(g.code) + " where glyph " + Hex2(codes[i]) + " comes next: " + what
                     + " is written in the order of its codes");
    }
    // The loop has refused surplus glyphs, so only a shortage is left. The glyph count is then a
    // valid index into codes and names the first one missing.
    if (f.glyphs.size() < codes.size())
        Fail(f.file, f.lastLine,
             what + " has " + std::to_string(f.glyphs.size()) + " glyphs; it must have " + std::to_string(codes.size())
                 + " (glyph " + Hex2(codes[f.glyphs.size()]) + " is next)");
}

}   // namespace

// Adds up the bytes of all runs, so a line split into several runs measures the same as one
// written whole. A line without runs gives 0.
int Line::Length() const
{
    int n = 0;
    for (const Run& r : runs) n += static_cast<int>(r.bytes.size());
    return n;
}

void CheckIssue(const IssueSource& issue)
{
    for (const EditionSource& edition : issue.editions) {
        CheckEdition(edition);
        // The first edition is compared with itself, which always passes. By the time a later one
        // is compared, the first has been through CheckEdition, so its picture page is known to
        // exist.
        CheckSamePicturePage(issue.editions.front(), edition);
    }

    std::vector<int> all(256);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int c = 0; c < 256; ++c) all[static_cast<size_t>(c)] = c;
    CheckFont(issue.screenFont, all, "the screen font");
    // CheckFont has just proved there are 256 glyphs in code order, so back() exists and is glyph
    // FF. This has to stay after that call.
    const GlyphSource& last = issue.screenFont.glyphs.back();
    for (uint8_t row : last.rows)
        if (row) Fail(issue.screenFont.file, last.line, "glyph FF of the screen font must be blank");
    // The national codes are bytes, copied into ints to suit CheckFont; their order in
    // kNationalCodes is the order the glyph file must follow.
    CheckFont(issue.nationalGlyphs, std::vector<int>(kNationalCodes.begin(), kNationalCodes.end()), "the national set");
}

}   // namespace contentc
