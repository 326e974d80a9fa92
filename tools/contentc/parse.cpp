// parse.cpp - reading content/: the line syntax of the source files, UTF-8,
// the {..} markers and the translation of every character into the
// magazine's single-byte encoding. Shapes (lengths, rows, counts) are left to
// check.cpp; this pass only refuses what cannot be read at all.
#include "contentc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "base/utf8.h"

namespace contentc {
namespace {

namespace fs = std::filesystem;

// Throws and never returns, so the code after a failed test may rely on what the test checked. The
// first fault ends the whole read: no caller in these readers catches it.
[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) { throw ContentError(file, line, message); }

// Line n of the file is element n - 1 of the result, which the line numbers in messages depend on,
// so empty lines are kept. A final newline adds no extra line, and an empty file gives an empty
// vector.
std::vector<std::string> ReadLines(const std::string& file)
{
    // Opened as binary so the bytes arrive the same on every platform; the line ends are dealt
    // with below.
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(file, 0, "cannot open the file");
    std::ostringstream all;
    all << in.rdbuf();
    std::string data = all.str();
    if (data.starts_with("\xEF\xBB\xBF")) data.erase(0, 3);   // a BOM some editors write

    std::vector<std::string> lines;
    std::string line;
    std::istringstream split(data);
    while (std::getline(split, line)) {
        // Lets files with CR LF ends read like those with LF alone. A CR left here would count as
        // text after a closing '|' and be refused, since the trimming functions drop only blanks
        // and tabs.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string TrimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

std::string TrimLeft(const std::string& s)
{
    // A string of nothing but blanks and tabs has no first other character, and comes back empty.
    size_t i = s.find_first_not_of(" \t");
    return i == std::string::npos ? std::string() : s.substr(i);
}

// One character of a source line: its code point and its UTF-8 spelling.
struct Char {
    char32_t cp;
    // Kept beside the code point so that Encode can quote the character in a message and collect
    // the inside of a marker as written.
    std::string utf8;
};

// Decodes the whole line before any of it is translated, so Encode can look ahead by characters
// instead of bytes. An empty string gives an empty vector.
std::vector<Char> DecodeUtf8(const std::string& s, const std::string& file, int line)
{
    std::vector<Char> out;
    for (size_t i = 0; i < s.size();) {
        const Utf8Step step = DecodeUtf8Step(std::string_view(s).substr(i));
        // Anything but a whole character ends the read here, so the step below always moves past a
        // decoded character.
        if (step.kind != Utf8Step::Char) Fail(file, line, "the line is not valid UTF-8");
        out.push_back({step.c, s.substr(i, step.length)});
        i += step.length;
    }
    return out;
}

std::string Hex(char32_t cp)
{
    // %04X pads to four digits but may print up to eight, as in U+0009 or U+1F600; 16 bytes hold
    // the longest.
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

std::string GlyphName(int code)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "glyph %02X", static_cast<unsigned>(code));
    return buf;
}

// The console acts on these instead of drawing a glyph, so no text holds them.
void CheckShowable(int code, const std::string& file, int line)
{
    // Works on the code after translation, so it catches both a marker such as {#7} and an
    // ordinary character whose place in the encoding is one of these four.
    const char* what = code == 7 ? "bell"
        : code == 8              ? "backspace"
        : code == 10             ? "line feed"
        : code == 13             ? "carriage return"
                                 : nullptr;
    if (what)
        Fail(file, line,
             "code " + std::to_string(code) + " (" + what + ") in a text: the console does not show codes 7, 8, 10 and 13");
}

// Translates one text of a source line. With runs given, {N} starts a new
// colour run; otherwise it is an error.
std::string Encode(const std::string& utf8, const std::string& file, int line, std::vector<Run>* runs = nullptr)
{
    // Returns all the bytes of the text. With runs given, the same bytes are also shared out among
    // the runs in order, so the runs joined together equal the result, and markers add no bytes of
    // their own.
    std::vector<Char> chars = DecodeUtf8(utf8, file, line);
    std::string bytes;
    // Text before the first marker has colour 15. This run must exist before put is first called,
    // because put writes to the last run.
    if (runs) runs->push_back(Run{15, {}});
    // Every byte of the result goes through here, which keeps the two copies equal and leaves no
    // way around CheckShowable.
    auto put = [&](int code) {
        CheckShowable(code, file, line);
        bytes += static_cast<char>(code);
        if (runs) runs->back().bytes += static_cast<char>(code);
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t cp = chars[i].cp;
        if (cp == '{') {
            if (i + 1 < chars.size() && chars[i + 1].cp == '{') {
                put('{');
                // Steps onto the second brace; the loop's own ++i then passes it. "{{5}" therefore
                // gives the four characters "{5}" less none of its digits: one brace, 5 and the
                // closing brace, with no change of colour.
                ++i;
                continue;
            }
            // Looks for the closing brace only a few characters ahead, enough for the longest
            // marker, {#255}. A stray '{' thus fails with a short message instead of taking in the
            // rest of the line.
            size_t close = i + 1;
            while (close < chars.size() && chars[close].cp != '}' && close - i <= 5) ++close;
            std::string inside;
            for (size_t k = i + 1; k < close && k < chars.size(); ++k) inside += chars[k].utf8;
            // The '#' separates the two markers: {#65} puts the byte 65, while {12} begins a run
            // of colour 12 and puts nothing.
            bool raw = !inside.empty() && inside[0] == '#';
            std::string digits = raw ? inside.substr(1) : inside;
            // Three digits at most also keeps std::stoi within range. The digits are tested byte
            // by byte, so a multi-byte character inside the braces fails, as do the empty {} and
            // {#}.
            bool number = close < chars.size() && chars[close].cp == '}' && !digits.empty() && digits.size() <= 3
                && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!number) Fail(file, line, "'{' begins no marker: write {N} for colour N, {#N} for code N, {{ for '{'");
            int n = std::stoi(digits);
            if (raw) {
                // This path skips ByteForCodePoint: the number is already a code of the encoding.
                // put still refuses the four codes the console acts on.
                if (n > 255) Fail(file, line, "{#" + digits + "}: a code is 0 to 255");
                put(n);
            } else {
                if (!runs) Fail(file, line, "colour marker {" + digits + "} outside a page line");
                if (n > 15) Fail(file, line, "colour {" + digits + "}: colours are 0 to 15");
                // A run that got no text is dropped, so "{4}{12}AB" leaves one run of colour 12,
                // and a line that opens with a marker has no empty run of colour 15. The list may
                // be empty for a moment, but the next line fills it again.
                if (runs->back().bytes.empty()) runs->pop_back();
                runs->push_back(Run{static_cast<uint8_t>(n), {}});
            }
            // Leaves i on the closing brace, which the loop's ++i then passes.
            i = close;
            continue;
        }
        // Tested before the encoding is consulted, so that a tab, for example, gets the message
        // that names the {#N} marker.
        if (cp < 0x20 || cp == 0x7F) Fail(file, line, "control character " + Hex(cp) + " in a text; write {#N} for code N");
        std::optional<uint8_t> b = ByteForCodePoint(cp);
        if (!b) Fail(file, line, "'" + chars[i].utf8 + "' (" + Hex(cp) + ") has no code in the magazine's encoding");
        put(*b);
    }
    // A text that is empty or ends in a marker leaves a last run without bytes. An empty page line
    // ends up with no runs at all.
    if (runs && !runs->empty() && runs->back().bytes.empty()) runs->pop_back();
    return bytes;
}

// ---- The line syntax shared by articles, menu and intro ------------------------

enum class Kind { Key, Block, PageLine };

// The values stay in UTF-8 here. Only the reader of each file kind knows whether colour markers
// are allowed, so it calls Encode itself.
struct Item {
    Kind kind;
    int line;
    std::string key;   // Key: the name before the colon
    std::string rest;   // Key: what follows the colon, leading blanks dropped
    std::string text;   // Block, PageLine: the raw UTF-8 text
    int row = 0, column = 3;
};

// Keys hold no digits, so a line that begins with a digit can only be a page line.
bool IsKeyChar(char c) { return (c >= 'a' && c <= 'z') || c == '-'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits a file into its items, dropping empty lines and comments.
std::vector<Item> Items(const std::string& file, int& lastLine)
{
    // The first character that is not a blank or tab decides the kind of a line: '|' a block line,
    // a digit a page line, anything else must be a key with its colon. Whether an item may stand
    // where it does is left to the readers.
    std::vector<std::string> lines = ReadLines(file);
    // Counts every line, the empty ones and comments too.
    lastLine = static_cast<int>(lines.size());
    std::vector<Item> items;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const std::string& raw = lines[i];
        // Only a '#' in the very first column makes the whole line a comment, because this looks
        // at the line before trimming.
        if (raw.empty() || raw[0] == '#') continue;
        std::string s = TrimLeft(raw);
        if (s.empty()) continue;
        if (s[0] == '|') {
            // The last bar closes the text, so bars inside belong to it: "|a|b|" gives "a|b". For
            // the same reason a comment after the closing bar must not contain a bar.
            size_t last = s.rfind('|');
            if (last == 0) Fail(file, n, "a block line needs its closing '|'");
            std::string after = TrimLeft(s.substr(last + 1));
            if (!after.empty() && after[0] != '#') Fail(file, n, "text after the closing '|'");
            // Blanks between the bars are kept, and "||" is a valid empty line.
            items.push_back({Kind::Block, n, {}, {}, s.substr(1, last - 1)});
            continue;
        }
        if (IsDigit(s[0])) {
            size_t p = 0;
            while (p < s.size() && IsDigit(s[p])) ++p;
            // One digit passes as well as two. The limit also keeps the conversion below within
            // range.
            if (p > 2) Fail(file, n, "a page line begins with a row number of two digits");
            Item item{Kind::PageLine, n, {}, {}, {}};
            item.row = std::stoi(s.substr(0, p));
            if (p < s.size() && s[p] == '@') {
                // Moves past the '@' and marks where the digits begin. For "07@12 |text", q is 3
                // and p stops at 5, giving row 7 and column 12. Without '@' the column keeps its
                // default of 3.
                size_t q = ++p;
                while (p < s.size() && IsDigit(s[p])) ++p;
                if (p == q || p - q > 2) Fail(file, n, "'@' must be followed by a column number");
                item.column = std::stoi(s.substr(q, p - q));
            }
            while (p < s.size() && s[p] == ' ') ++p;
            if (p >= s.size() || s[p] != '|') Fail(file, n, "a page line is RR |text or RR@C |text");
            // A page line has no closing bar, so blanks at its end cannot be seen and are dropped.
            // One that matters can be written as {#32}, which is translated only after this
            // trimming. A '#' in the text is plain text, not a comment.
            item.text = TrimRight(s.substr(p + 1));
            items.push_back(item);
            continue;
        }
        size_t p = 0;
        while (p < s.size() && IsKeyChar(s[p])) ++p;
        // The colon must follow the name directly, with no blank between.
        if (p == 0 || p >= s.size() || s[p] != ':')
            Fail(file, n, "not a line of the format: expected 'key: ...', '|text|' or a page line");
        // A comment after the value is still part of rest; TextValue and WordValue each cut it off
        // in their own way.
        items.push_back({Kind::Key, n, s.substr(0, p), TrimLeft(s.substr(p + 1)), {}});
    }
    return items;
}

// The |text| of a one-line value.
std::string TextValue(const Item& item, const std::string& file)
{
    // Takes the text from the first bar to the last, as for block lines: "|A|B| # note" gives
    // "A|B". With no bar at all, last is npos, but the test of r[0] fails before it is used.
    const std::string& r = item.rest;
    size_t last = r.rfind('|');
    if (r.empty() || r[0] != '|' || last == 0)
        Fail(file, item.line, "'" + item.key + ":' wants its value between bars: " + item.key + ": |text|");
    std::string after = TrimLeft(r.substr(last + 1));
    if (!after.empty() && after[0] != '#') Fail(file, item.line, "text after the closing '|'");
    return r.substr(1, last - 1);
}

// What follows the colon up to a comment.
std::string WordValue(const Item& item) { return TrimRight(item.rest.substr(0, item.rest.find('#'))); }

int NumberValue(const Item& item, const std::string& file)
{
    // Accepts one to four digits without a sign, which std::stoi can always hold. Only the syntax
    // is judged here, not whether the number suits the key.
    std::string w = WordValue(item);
    if (w.empty() || w.size() > 4 || !std::all_of(w.begin(), w.end(), IsDigit))
        Fail(file, item.line, "'" + item.key + ":' wants a number");
    return std::stoi(w);
}

void NoValue(const Item& item, const std::string& file)
{
    // A comment may still follow the colon, since WordValue cuts it off.
    if (!WordValue(item).empty())
        Fail(file, item.line, "'" + item.key + ":' takes no value on its line; its lines follow as |text|");
}

Text EncodeText(const Item& item, const std::string& file)
{
    // Passes no runs, so a colour marker in a one-line value is an error, while {{ and {#N} still
    // work.
    return Text{Encode(TextValue(item, file), file, item.line), item.line};
}

void SetOnce(std::optional<Text>& field, const Item& item, const std::string& file)
{
    // The optional itself records that the key was seen, so even an empty value, "||", counts as
    // given and a second one is refused.
    if (field) Fail(file, item.line, "'" + item.key + ":' is given twice");
    field = EncodeText(item, file);
}

[[noreturn]] void UnknownKey(const Item& item, const std::string& file)
{
    Fail(file, item.line, "unknown key '" + item.key + ":'");
}

// ---- The three kinds of text file -------------------------------------------------

ArticleSource ReadArticle(const std::string& file)
{
    // Two things steer the reading: inSummary says whether block lines are welcome, and the last
    // element of a.pages receives page lines and the picture setting. A title, author, credit or
    // heading that never appears leaves its optional empty and is not refused here.
    ArticleSource a;
    a.file = file;
    bool inSummary = false;
    // These two fields start with usable defaults, so their values cannot show whether the key was
    // given.
    bool seen[2] = {false, false};   // hint-column, heading-column
    for (const Item& item : Items(file, a.lastLine)) {
        if (item.kind == Kind::Block) {
            if (!inSummary) Fail(file, item.line, "a |text| line outside a block value");
            a.summary.push_back(Text{Encode(item.text, file, item.line), item.line});
            continue;
        }
        // Any item other than a block line ends the summary. Empty lines and comments never become
        // items, so they may stand between its lines.
        inSummary = false;
        if (item.kind == Kind::PageLine) {
            if (a.pages.empty()) Fail(file, item.line, "a page line before the first 'page:'");
            std::vector<Run> runs;
            // The returned string is not needed, since the runs hold the same bytes.
            Encode(item.text, file, item.line, &runs);
            a.pages.back().lines.push_back(Line{item.row, item.column, std::move(runs), item.line});
            continue;
        }
        const std::string& k = item.key;
        if (k == "page") {
            NoValue(item, file);
            a.pages.push_back(PageSource{item.line, false, 0, {}});
            continue;
        }
        if (k == "picture") {
            if (a.pages.empty()) Fail(file, item.line, "'picture:' belongs to a page: put it after 'page:'");
            PageSource& page = a.pages.back();
            // Line numbers start at 1, so 0 means the page has no picture line yet. The line is
            // remembered for "no" as well, so a second one is refused either way.
            if (page.pictureLine) Fail(file, item.line, "'picture:' is given twice");
            std::string w = WordValue(item);
            if (w != "yes" && w != "no") Fail(file, item.line, "'picture:' is yes or no");
            page.offersPicture = w == "yes";
            page.pictureLine = item.line;
            continue;
        }
        // Names only the keys known to belong to the head, so a misspelt key after a page still
        // gets the unknown key message. A key added to the chain below must be added here too if
        // it is to be kept out of the pages.
        if (!a.pages.empty()
            && (k == "title" || k == "author" || k == "credit" || k == "heading" || k == "summary" || k == "hint-column"
                || k == "heading-column"))
            Fail(file, item.line, "'" + k + ":' belongs before the first 'page:'");
        if (k == "title")
            SetOnce(a.title, item, file);
        else if (k == "author")
            SetOnce(a.author, item, file);
        else if (k == "credit")
            SetOnce(a.credit, item, file);
        else if (k == "heading")
            SetOnce(a.heading, item, file);
        else if (k == "hint-column" || k == "heading-column") {
            bool hint = k == "hint-column";
            if (seen[hint ? 0 : 1]) Fail(file, item.line, "'" + k + ":' is given twice");
            seen[hint ? 0 : 1] = true;
            (hint ? a.hintColumn : a.headingColumn) = NumberValue(item, file);
            (hint ? a.hintColumnLine : a.headingColumnLine) = item.line;
        } else if (k == "summary") {
            if (a.summaryLine) Fail(file, item.line, "'summary:' is given twice");
            NoValue(item, file);
            a.summaryLine = item.line;
            // Set after the reset above, so it lasts until the next item that is not a block line.
            inSummary = true;
        } else {
            UnknownKey(item, file);
        }
    }
    return a;
}

MenuSource ReadMenu(const std::string& file)
{
    MenuSource m;
    m.file = file;
    bool inTicker = false;
    for (const Item& item : Items(file, m.lastLine)) {
        if (item.kind == Kind::Block) {
            if (!inTicker) Fail(file, item.line, "a |text| line outside a block value");
            // The lines are joined with nothing between them: "|AB|" and "|CD|" give "ABCD", so a
            // blank at the join must be written inside the bars. Each line is translated alone, so
            // a marker cannot run over two lines.
            m.tickers.back().text.bytes += Encode(item.text, file, item.line);
            continue;
        }
        inTicker = false;
        if (item.kind == Kind::PageLine) Fail(file, item.line, "page lines belong in the article files");
        if (item.key == "header") {
            SetOnce(m.header, item, file);
        } else if (item.key == "ticker") {
            // Unlike the header, this key may be repeated; each adds a ticker, in file order. The
            // text starts empty and is filled by the block lines that follow.
            m.tickers.push_back(TickerSource{Text{{}, item.line}, NumberValue(item, file)});
            inTicker = true;
        } else {
            UnknownKey(item, file);
        }
    }
    return m;
}

IntroSource ReadIntro(const std::string& file)
{
    IntroSource in;
    in.file = file;
    // The list that block lines are added to, or null when none are allowed. It points into the
    // local result, which stays in place throughout the loop.
    std::vector<Text>* block = nullptr;
    for (const Item& item : Items(file, in.lastLine)) {
        if (item.kind == Kind::Block) {
            if (!block) Fail(file, item.line, "a |text| line outside a block value");
            block->push_back(Text{Encode(item.text, file, item.line), item.line});
            continue;
        }
        block = nullptr;
        if (item.kind == Kind::PageLine) Fail(file, item.line, "page lines belong in the article files");
        const std::string& k = item.key;
        if (k == "logo-upper" || k == "logo-lower") {
            // The stored line number doubles as the mark that this half of the logo was given,
            // even if no lines follow it.
            int& at = k == "logo-upper" ? in.logoUpperLine : in.logoLowerLine;
            if (at) Fail(file, item.line, "'" + k + ":' is given twice");
            NoValue(item, file);
            at = item.line;
            block = k == "logo-upper" ? &in.logoUpper : &in.logoLower;
            continue;
        }
        if (k == "web-address") {
            SetOnce(in.webAddress, item, file);
            continue;
        }
        if (k == "short-title") {
            SetOnce(in.shortTitle, item, file);
            continue;
        }
        if (k == "credits-title") {
            SetOnce(in.creditsTitle, item, file);
            continue;
        }
        if (k == "outro-banner") {
            SetOnce(in.outroBanner, item, file);
            continue;
        }
        if (k == "prompt") {
            SetOnce(in.prompt, item, file);
            continue;
        }
        if (k == "prompt-colours") {
            SetOnce(in.promptColours, item, file);
            continue;
        }
        auto name = std::find(kCreditKeys.begin(), kCreditKeys.end(), k);
        // UnknownKey does not return, so below this line name points at a real entry.
        if (name == kCreditKeys.end()) UnknownKey(item, file);
        // The position in kCreditKeys is the position in the credits, so the file may give them in
        // any order. Reordering the keys alone would move the names to other rows.
        SetOnce(in.credits[static_cast<size_t>(name - kCreditKeys.begin())], item, file);
    }
    return in;
}

LabelsSource ReadLabels(const std::string& file)
{
    LabelsSource labels;
    labels.file = file;
    for (const Item& item : Items(file, labels.lastLine)) {
        if (item.kind != Kind::Key) Fail(file, item.line, "labels.txt holds only one-line values: key: |text|");
        // Compares the characters of the key, as one side is a std::string. As with the credits,
        // the place in the table is the place in texts; the table's length limits are not applied
        // here.
        auto label = std::find_if(kLabelKeys.begin(), kLabelKeys.end(), [&](const LabelKey& l) { return item.key == l.key; });
        if (label == kLabelKeys.end()) UnknownKey(item, file);
        SetOnce(labels.texts[static_cast<size_t>(label - kLabelKeys.begin())], item, file);
    }
    return labels;
}

// A font file: "glyph XX" lines, each followed by 16 rows of '#' and '.'.
// While a glyph still lacks rows, a line made of '#' and '.' alone is a row
// (so "#......." is not taken for a comment); elsewhere '#' starts a comment.
FontSource ReadFont(const std::string& file)
{
    // Reads the lines directly and not through Items, which would drop every row beginning with
    // '#' as a comment.
    FontSource f;
    f.file = file;
    std::vector<std::string> lines = ReadLines(file);
    f.lastLine = static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        std::string s = TrimRight(lines[i]);
        if (s.empty()) continue;
        // True while the latest glyph still lacks rows; this decides how a line of '#' and '.' is
        // understood.
        bool open = !f.glyphs.empty() && f.glyphs.back().rows.size() < 16;
        bool rowChars = s.find_first_not_of("#.") == std::string::npos;
        if (open && rowChars) {
            // Inside an unfinished glyph a line of bare '#' signs is a row as well, so one of the
            // wrong length is refused and not skipped as a comment.
            if (s.size() != 8) Fail(file, n, "a glyph row is 8 characters of '#' and '.'");
            // The leftmost character becomes the highest bit: "#......#" gives 0x80 | 0x01 = 0x81.
            uint8_t bits = 0;
            for (size_t x = 0; x < 8; ++x)
                if (s[x] == '#') bits = static_cast<uint8_t>(bits | (0x80 >> x));
            f.glyphs.back().rows.push_back(bits);
            continue;
        }
        // Must come after the row test, or rows that begin with '#' would be lost.
        if (s[0] == '#') continue;
        if (s.starts_with("glyph")) {
            if (open)
                Fail(file, n,
                     GlyphName(f.glyphs.back().code) + " has " + std::to_string(f.glyphs.back().rows.size())
                         + " rows; a glyph has 16");
            std::string w = TrimLeft(s.substr(5));
            w = TrimRight(w.substr(0, w.find('#')));
            bool hex = w.size() == 2 && std::isxdigit(static_cast<unsigned char>(w[0]))
                && std::isxdigit(static_cast<unsigned char>(w[1]));
            // Without this, "glyph41" would pass, because the text after the first five characters
            // is a valid code on its own.
            if (s.size() > 5 && s[5] != ' ' && s[5] != '\t') hex = false;
            if (!hex) Fail(file, n, "a glyph begins with 'glyph XX', XX its code in two hex digits");
            // The code is taken as written; order and repeats are not examined here.
            f.glyphs.push_back(GlyphSource{std::stoi(w, nullptr, 16), n, {}});
            continue;
        }
        // Rows of an unfinished glyph were taken above, so this one comes either before the first
        // glyph or after a complete one.
        if (rowChars)
            Fail(file, n,
                 "a row outside a glyph"
                     + std::string(f.glyphs.empty() ? ": begin with 'glyph XX'" : ": the glyph has 16 rows already"));
        Fail(file, n, "not a line of a font file: expected 'glyph XX' or a row of 8 '#' and '.'");
    }
    // The test at the next "glyph" line cannot catch the last glyph of the file, so it is made
    // once more here.
    if (!f.glyphs.empty() && f.glyphs.back().rows.size() < 16)
        Fail(file, f.lastLine,
             GlyphName(f.glyphs.back().code) + " has " + std::to_string(f.glyphs.back().rows.size()) + " rows; a glyph has 16");
    return f;
}

EditionSource ReadEdition(const fs::path& root, const std::string& code)
{
    EditionSource edition;
    edition.code = code;
    edition.articlesDir = (root / "articles").string();

    // An issue has exactly 15 articles, named by their place in the menu.
    std::error_code ec;
    // With an error code passed, a missing path gives false instead of an exception, so the fault
    // is reported as a ContentError.
    if (!fs::is_directory(edition.articlesDir, ec)) Fail(edition.articlesDir, 0, "no such folder");
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(edition.articlesDir))
        if (e.path().extension() == ".txt") names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order; sorting makes the same wrong name the one reported
    // on every system.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // The extension is known to be .txt, so six characters leave two for the number. The digit
        // tests come first and keep std::stoi from throwing; 00.txt and 16.txt are refused by the
        // range.
        bool ok = name.size() == 6 && IsDigit(name[0]) && IsDigit(name[1]) && std::stoi(name.substr(0, 2)) >= 1
            && std::stoi(name.substr(0, 2)) <= 15;
        if (!ok)
            Fail((fs::path(edition.articlesDir) / name).string(), 0,
                 "not an article file: an issue has 15 articles, 01.txt to 15.txt");
    }
    // Reads by number, not from the listing, so article k is always element k - 1 and a gap is
    // reported by name.
    for (int k = 1; k <= 15; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "%02d.txt", k);
        std::string file = (fs::path(edition.articlesDir) / name).string();
        if (!fs::exists(file, ec)) Fail(file, 0, "missing: an issue has 15 articles, 01.txt to 15.txt");
        edition.articles.push_back(ReadArticle(file));
    }
    edition.menu = ReadMenu((root / "menu.txt").string());
    edition.intro = ReadIntro((root / "intro.txt").string());
    edition.labels = ReadLabels((root / "labels.txt").string());
    return edition;
}

// A folder named by two lower-case letters is a translation.
bool IsEditionFolder(const fs::directory_entry& e)
{
    // The casts matter: std::islower is undefined for a negative char, which a byte of a non-ASCII
    // name can be. The articles and fonts folders fail on their length.
    const std::string name = e.path().filename().string();
    return e.is_directory() && name.size() == 2 && std::islower(static_cast<unsigned char>(name[0]))
        && std::islower(static_cast<unsigned char>(name[1]));
}

}   // namespace

IssueSource ReadIssue(const std::string& contentDir)
{
    IssueSource issue;
    const fs::path root(contentDir);
    // Read first because the first element of editions must be the issue's own.
    issue.editions.push_back(ReadEdition(root, kFirstEditionCode));

    std::vector<std::string> translations;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(root, ec))
        if (IsEditionFolder(e)) translations.push_back(e.path().filename().string());
    // Fixes the order of the translations, which the directory listing does not.
    std::sort(translations.begin(), translations.end());
    for (const std::string& code : translations) {
        // Refused because two editions would otherwise carry the same code.
        if (code == kFirstEditionCode)
            Fail((root / code).string(), 0,
                 std::string("the issue itself is the ") + kFirstEditionCode
                     + " edition; a translation has another language code");
        // A translation is read exactly like the issue itself, so it must have all 15 articles and
        // the three other text files; nothing is taken over from the first edition.
        issue.editions.push_back(ReadEdition(root / code, code));
    }

    // One pair of fonts serves every edition: the national letters cover all
    // the accented letters the encoding has, whatever the language.
    issue.screenFont = ReadFont((root / "fonts" / "screen.txt").string());
    issue.nationalGlyphs = ReadFont((root / "fonts" / "national.txt").string());
    return issue;
}

}   // namespace contentc
