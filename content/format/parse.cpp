// parse.cpp - reading an issue's folder: the line syntax of the source
// files, UTF-8, the {..} markers and the translation of every character into
// the magazine's single-byte encoding. Shapes (lengths, rows, counts) are
// left to check.cpp; this pass only refuses what cannot be read at all, one
// fault a line, and goes on with the next line and the next file.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "base/shown.h"
#include "base/utf8.h"
#include "content/format/format.h"

namespace issue_format {
namespace {

[[noreturn]] void Fail(const std::string& file, int line, const std::string& message, int column = 0)
{
    throw ContentError(file, line, message, column);
}

// Runs one item of the reading; a fault in it is noted and the reading goes on.
template <class F> bool Collect(Problems& problems, F&& item)
{
    // Whatever the item changed before it threw stays changed, so the order of steps inside the
    // lambdas below matters. An exception other than ContentError passes straight through and ends
    // the reading.
    try {
        item();
        return true;
    } catch (const ContentError& e) {
        problems.push_back({e.file, e.line, e.column, e.what()});
        return false;
    }
}

// Whether bytes look like UTF-16: a byte-order mark, or a zero byte in
// every other place of the first characters.
bool LooksLikeUtf16(std::string_view data)
{
    if (data.starts_with("\xFF\xFE") || data.starts_with("\xFE\xFF")) return true;
    // The first 64 bytes are enough to judge by, so a big file is not scanned whole.
    const size_t n = std::min<size_t>(data.size(), 64);
    size_t zeros = 0;
    for (size_t i = 0; i < n; ++i) zeros += data[i] == '\0';
    // A third of zeros is enough, since letters outside Latin have no zero byte in UTF-16. "AB" is
    // 4 bytes with 2 zeros, and 6 >= 4 holds; a full 64 bytes need 22 zeros. Under 4 bytes the
    // count proves nothing, so there a byte-order mark alone decides.
    return n >= 4 && zeros * 3 >= n;
}

// The file's lines, or the one reason it cannot be read (a fault of the
// whole file, so nothing of it is read).
std::vector<std::string> ReadLines(const IssueFiles& files, const std::string& path, const char* missing = nullptr)
{
    // Faults name the path as Shown gives it, while reading uses the path itself. Fail leaves the
    // function by exception, so the caller has to run this inside Collect.
    const std::string shown = files.Shown(path);
    FileRead read = files.Read(path);
    switch (read.kind) {
    case FileRead::Ok: break;
    case FileRead::Missing: Fail(shown, 0, missing ? missing : "cannot open the file: there is none; the issue needs it");
    case FileRead::Folder: Fail(shown, 0, "a folder where the file should be: make it a text file");
    case FileRead::TooBig:
        Fail(shown, 0, "over " + std::to_string(kMostFileBytes / (1024 * 1024)) + " MiB: a source file is at most that");
    case FileRead::Unreadable: Fail(shown, 0, "cannot be read: " + read.why);
    }
    std::string& data = read.bytes;
    // Tested before any line is split; otherwise a UTF-16 file would bring a fault for nearly
    // every line instead of one that tells the cure.
    if (LooksLikeUtf16(data)) Fail(shown, 0, "not UTF-8 (this looks like UTF-16): save it as UTF-8");
    if (data.starts_with("\xEF\xBB\xBF")) data.erase(0, 3);   // a BOM some editors write

    // Split at each line end, as getline does (no stream: the browser
    // edition carries this reader, and a stream brings the locales along).
    std::vector<std::string> lines;
    for (size_t at = 0; at < data.size();) {
        // With no line end left, find gives npos, the largest size_t, so min picks the end of the
        // data.
        const size_t end = std::min(data.find('\n', at), data.size());
        std::string line = data.substr(at, end - at);
        // Takes off the one '\r' of a Windows line end. A '\r' elsewhere stays in the line, and
        // Encode refuses it as a control character if it is inside a text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // Steps over the line end. "a\nb" and "a\nb\n" both give two lines, as the loop stops once
        // at reaches the size; an empty file gives none.
        at = end + 1;
    }
    return lines;
}

// The result points into the caller's characters, so it must not outlive them; TrimRight is the
// form that returns a copy.
std::string_view TrimmedRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string TrimRight(const std::string& s) { return std::string(TrimmedRight(s)); }

std::string TrimLeft(const std::string& s)
{
    // A string of blanks alone gives npos, which substr would answer with an exception, hence the
    // test below.
    size_t i = s.find_first_not_of(" \t");
    return i == std::string::npos ? std::string() : s.substr(i);
}

// Fails at the first byte of s that is not UTF-8, counting columns in
// characters from firstColumn.
void CheckUtf8(std::string_view s, const std::string& file, int line, int firstColumn)
{
    // Moves by one for each character, not each byte, so the number matches what an editor shows
    // even behind accented letters.
    int column = firstColumn;
    for (size_t i = 0; i < s.size(); ++column) {
        // ASCII needs no decoding, so the decoder is called just for bytes of 0x80 and up.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Step step = DecodeUtf8Step(s.substr(i));
        if (step.kind != Utf8Step::Char) Fail(file, line, "the line is not valid UTF-8: save the file as UTF-8", column);
        i += step.length;
    }
}

std::string Hex(char32_t cp)
{
    // Room enough for any value: "U+", at most 8 hex digits and the closing zero make 11 bytes.
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

std::string GlyphName(int code)
{
    // "glyph ", at most 8 hex digits and the closing zero make 15 bytes, so 16 hold any int.
    char buf[16];
    std::snprintf(buf, sizeof buf, "glyph %02X", static_cast<unsigned>(code));
    return buf;
}

// The plain characters to write for the typographic ones an editor puts in.
const char* PlainFor(char32_t cp)
{
    // The answer is put straight after the word "write" in Encode's message, which is why a blank
    // is given in words. A null pointer makes Encode use its general message instead.
    switch (cp) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2032: return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033: return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212: return "-";
    case 0x2026: return "...";
    case 0x00A0:
    case 0x2002:
    case 0x2003:
    case 0x2009:
    case 0x202F: return "a blank";
    default: return nullptr;
    }
}

// The console acts on these instead of drawing a glyph, so no text holds them.
void CheckShowable(int code, const std::string& file, int line, int column)
{
    // Codes reach this test through put in Encode, whether they come from a {#N} marker or from a
    // character's translation, so neither way can bring one of the four in.
    const char* what = code == 7 ? "bell"
        : code == 8              ? "backspace"
        : code == 10             ? "line feed"
        : code == 13             ? "carriage return"
                                 : nullptr;
    if (what)
        Fail(file, line,
             "code " + std::to_string(code) + " (" + what + ") in a text: the console does not show codes 7, 8, 10 and 13",
             column);
}

// Translates one text of a source line. With runs given, {N} starts a new
// colour run; otherwise it is an error.
// firstColumn is where the text starts on its source line.
std::string Encode(const std::string& utf8, const std::string& file, int line, int firstColumn, std::vector<Run>* runs = nullptr)
{
    const std::string_view s(utf8);
    // The whole text is checked before anything is translated, so the decoding further down can
    // take step.c and step.length as they come.
    CheckUtf8(s, file, line, firstColumn);
    std::string bytes;
    // The result cannot outgrow the source: a character gives one byte, "{{" gives one for two,
    // and {#219} one for six.
    bytes.reserve(s.size());
    // Text before the first marker has colour 15. If a marker opens the text, this run is still
    // empty and is dropped again.
    if (runs) runs->push_back(Run{15, {}});
    int column = firstColumn;   // of the character at i
    // Adds a code to the plain bytes and to the current run alike, so the two stay in step. It
    // reads column by reference for its message, so column must be moved on after the call, not
    // before.
    auto put = [&](int code) {
        CheckShowable(code, file, line, column);
        bytes += static_cast<char>(code);
        if (runs) runs->back().bytes += static_cast<char>(code);
    };
    for (size_t i = 0; i < s.size();) {
        const unsigned char first = static_cast<unsigned char>(s[i]);
        // These codes are the same in the encoding and cannot be among the four that CheckShowable
        // refuses, so put is skipped. A lone '}' passes here as an ordinary character.
        if (first >= 0x20 && first < 0x7F && first != '{') {   // most of any text
            bytes += static_cast<char>(first);
            if (runs) runs->back().bytes += static_cast<char>(first);
            ++i;
            ++column;
            continue;
        }
        if (first == '{') {
            // Must be tested before the marker is parsed, as a second '{' would otherwise count as
            // a bad number.
            if (i + 1 < s.size() && s[i + 1] == '{') {
                put('{');
                i += 2;
                column += 2;
                continue;
            }
            // A marker is ASCII: any other byte inside makes it no number.
            size_t close = i + 1;
            while (close < s.size() && s[close] != '}' && close - i <= 5) ++close;
            // The search for '}' stops at most 6 bytes on, so a stray '{' does not swallow the
            // rest of the line. The longest good marker, {#255}, has its '}' at i + 5.
            const std::string_view inside = s.substr(i + 1, std::min(close, s.size()) - i - 1);
            const bool raw = !inside.empty() && inside[0] == '#';
            const std::string digits(raw ? inside.substr(1) : inside);
            // At most three digits keep stoi from overflowing: 999 is the largest value to get
            // through, and the range tests below refuse what is too big. "{}" and "{#}" fail for
            // want of digits.
            const bool number = close < s.size() && s[close] == '}' && !digits.empty() && digits.size() <= 3
                && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!number) Fail(file, line, "'{' begins no marker: write {N} for colour N, {#N} for code N, {{ for '{'", column);
            const int n = std::stoi(digits);
            if (raw) {
                if (n > 255) Fail(file, line, "{#" + digits + "}: a code is 0 to 255", column);
                // The code goes in as it stands, without translation, but put still refuses 7, 8,
                // 10 and 13.
                put(n);
            } else {
                // A null runs means the text has no colours of its own, as with titles, summaries,
                // tickers and labels.
                if (!runs) Fail(file, line, "colour marker {" + digits + "} outside a page line", column);
                if (n > 15) Fail(file, line, "colour {" + digits + "}: colours are 0 to 15", column);
                // A run that got no bytes is replaced, not kept: "{4}{7}abc" ends as one run of
                // colour 7. So no empty run is left between others.
                if (runs->back().bytes.empty()) runs->pop_back();
                runs->push_back(Run{static_cast<uint8_t>(n), {}});
            }
            // A good marker is pure ASCII, so its bytes count as columns: for {7} close is i + 2,
            // and column moves on by 3.
            column += static_cast<int>(close - i + 1);
            i = close + 1;
            continue;
        }
        const Utf8Step step = DecodeUtf8Step(s.substr(i));
        const char32_t cp = step.c;
        // Has to come before the general test for control characters, which would catch the tab
        // too and suggest a {#N} marker instead of blanks.
        if (cp == '\t') Fail(file, line, "control character U+0009 (a tab): texts are laid out in columns; use blanks", column);
        if (cp < 0x20 || cp == 0x7F)
            Fail(file, line, "control character " + Hex(cp) + " in a text; write {#N} for the glyph of code N", column);
        // An empty result means the encoding has no byte for this character. Both branches below
        // then throw, so *b is read further down just when it is set.
        const std::optional<uint8_t> b = ByteForCodePoint(cp);
        if (!b) {
            const std::string spelt(s.substr(i, step.length));
            if (PlainFor(cp))
                Fail(file, line,
                     "'" + spelt + "' (" + Hex(cp) + ") has no code in the magazine's encoding; write " + PlainFor(cp)
                         + " instead",
                     column);
            Fail(file, line,
                 "'" + spelt + "' (" + Hex(cp)
                     + ") has no code in the magazine's encoding (code page 437 with the 18 Polish letters); leave it out "
                       "or write a letter of that set",
                 column);
        }
        put(*b);
        i += step.length;
        ++column;
    }
    // A marker at the very end leaves an empty run behind. An empty text, or one of markers alone,
    // thus gives no runs at all.
    if (runs && !runs->empty() && runs->back().bytes.empty()) runs->pop_back();
    return bytes;
}

// ---- The line syntax shared by articles, menu and intro ------------------------

enum class Kind { Key, Block, PageLine };

// One source line after splitting. The kind tells which fields count; the others keep their
// defaults. Line numbers start at 1, and texts are still UTF-8 with their markers in place, since
// encoding is left to the file readers.
struct Item {
    Kind kind;
    int line;
    std::string key;   // Key: the name before the colon
    std::string rest;   // Key: what follows the colon, leading blanks dropped
    std::string text;   // Block, PageLine: the raw UTF-8 text
    // Set for page lines alone; column 3 holds when the line has no '@'.
    int row = 0, column = 3;
    // Counted from 1. What stands before the text is ASCII in all three forms, so a byte offset
    // serves as a column in characters.
    int textColumn = 1;   // where text (Block, PageLine) or rest (Key) starts on the line
};

// Digits and capitals are no key characters, so a line that begins with a digit can be taken for a
// page line without doubt.
bool IsKeyChar(char c) { return (c >= 'a' && c <= 'z') || c == '-'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits a file into its items, dropping empty lines and comments. A line
// that fits no form is noted and left out.
std::vector<Item> Items(const std::vector<std::string>& lines, const std::string& file, Problems& problems)
{
    std::vector<Item> items;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const std::string& raw = lines[i];
        // A comment line has its '#' in the very first place. Behind blanks it is tried as a key
        // below and refused.
        if (raw.empty() || raw[0] == '#') continue;
        std::string s = TrimLeft(raw);
        if (s.empty()) continue;
        // The blanks taken off in front are added again to the columns below, so faults point into
        // the line as it was written.
        const int lead = static_cast<int>(raw.size() - s.size());
        // A fault costs this one line: nothing is pushed for it, and the loop goes on with the
        // next.
        Collect(problems, [&] {
            if (s[0] == '|') {
                // The last bar closes the text, so "|a|b|" holds "a|b". For the same reason a
                // comment behind the closing bar must not contain a bar.
                size_t last = s.rfind('|');
                if (last == 0) Fail(file, n, "a block line needs its closing '|'");
                std::string after = TrimLeft(s.substr(last + 1));
                if (!after.empty() && after[0] != '#') Fail(file, n, "text after the closing '|'");
                // "||" has its last bar at 1 and gives an empty text. Blanks between the bars are
                // kept.
                Item item{Kind::Block, n, {}, {}, s.substr(1, last - 1)};
                // In "  |abc|" lead is 2 and the 'a' stands in column 4.
                item.textColumn = lead + 2;
                items.push_back(item);
                return;
            }
            if (IsDigit(s[0])) {
                size_t p = 0;
                while (p < s.size() && IsDigit(s[p])) ++p;
                // One digit is accepted as well as two. The limit also keeps the number small
                // enough for stoi.
                if (p > 2) Fail(file, n, "a page line begins with a row number of two digits");
                Item item{Kind::PageLine, n, {}, {}, {}};
                item.row = std::stoi(s.substr(0, p));
                if (p < s.size() && s[p] == '@') {
                    // The ++p steps over the '@', so q marks the first digit of the column; in
                    // "07@12 |text" that is the '1'.
                    size_t q = ++p;
                    while (p < s.size() && IsDigit(s[p])) ++p;
                    if (p == q || p - q > 2) Fail(file, n, "'@' must be followed by a column number");
                    item.column = std::stoi(s.substr(q, p - q));
                }
                while (p < s.size() && s[p] == ' ') ++p;
                if (p >= s.size() || s[p] != '|') Fail(file, n, "a page line is RR |text or RR@C |text");
                // A page line has no closing bar, so a later '|' or '#' belongs to the text.
                // Trailing blanks are dropped; one that matters has to be written as {#32}.
                item.text = TrimRight(s.substr(p + 1));
                // p is the place of the bar, counted from 0. In "05 |Hi" it is 3, and the 'H'
                // stands in column 5.
                item.textColumn = lead + static_cast<int>(p) + 2;
                items.push_back(item);
                return;
            }
            size_t p = 0;
            while (p < s.size() && IsKeyChar(s[p])) ++p;
            // The colon must follow the key directly; "title :" is refused.
            if (p == 0 || p >= s.size() || s[p] != ':')
                Fail(file, n, "not a line of the format: expected 'key: ...', '|text|' or a page line");
            const std::string after = s.substr(p + 1);
            Item item{Kind::Key, n, s.substr(0, p), TrimLeft(after), {}};
            // The difference of the two sizes is the number of blanks dropped after the colon. For
            // "title: |X|" it is 5 + 1 + 1, and one more because columns count from 1: the bar is
            // in column 8.
            item.textColumn = lead + static_cast<int>(p + 1 + after.size() - item.rest.size()) + 1;
            items.push_back(item);
        });
    }
    return items;
}

// The |text| of a one-line value.
std::string TextValue(const Item& item, const std::string& file)
{
    const std::string& r = item.rest;
    // The same rule as for block lines: the last bar closes, so the text may hold bars. With a
    // lone bar last is 0, which the test below refuses.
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
    std::string w = WordValue(item);
    // Digits alone are let through, so there is no sign, and four of them at most, so stoi gets
    // 9999 at the highest and cannot throw.
    if (w.empty() || w.size() > 4 || !std::all_of(w.begin(), w.end(), IsDigit))
        Fail(file, item.line, "'" + item.key + ":' wants a number");
    return std::stoi(w);
}

void NoValue(const Item& item, const std::string& file)
{
    if (!WordValue(item).empty())
        Fail(file, item.line, "'" + item.key + ":' takes no value on its line; its lines follow as |text|");
}

Text EncodeText(const Item& item, const std::string& file)
{
    // textColumn points at the opening bar of the value, hence the 1 added to reach the text.
    return Text{Encode(TextValue(item, file), file, item.line, item.textColumn + 1), item.line};
}

void SetOnce(std::optional<Text>& field, const Item& item, const std::string& file)
{
    // The field is filled when the text has been encoded without a fault. If the first line was
    // bad, a second one with the same key is therefore taken and not called a repeat.
    if (field) Fail(file, item.line, "'" + item.key + ":' is given twice");
    field = EncodeText(item, file);
}

[[noreturn]] void UnknownKey(const Item& item, const std::string& file)
{
    // Callers use their search result right after this without another test, which is sound
    // because it does not return.
    Fail(file, item.line, "unknown key '" + item.key + ":'");
}

// ---- The three kinds of text file -------------------------------------------------

ArticleSource ReadArticle(const IssueFiles& files, const std::string& path, Problems& problems)
{
    const std::string file = files.Shown(path);
    // A file that cannot be read throws out of here before anything is filled in; the Collect in
    // ReadEdition notes it.
    const std::vector<std::string> lines
        = ReadLines(files, path, "missing: an issue has 1 to 15 articles, numbered from 01.txt without a gap");
    // Taken before Items runs, so that faults of the line syntax count against clean as well as
    // those found in the loop below.
    const size_t before = problems.size();
    ArticleSource a;
    a.file = file;
    a.lastLine = static_cast<int>(lines.size());
    bool inSummary = false;
    bool seen[2] = {false, false};   // hint-column, heading-column
    // Items goes through the whole file first, so the syntax faults of a file are listed ahead of
    // the faults in its values.
    for (const Item& item : Items(lines, file, problems)) {
        Collect(problems, [&] {
            if (item.kind == Kind::Block) {
                if (!inSummary) Fail(file, item.line, "a |text| line outside a block value");
                a.summary.push_back(Text{Encode(item.text, file, item.line, item.textColumn), item.line});
                return;
            }
            // Any key or page line ends the summary, even one that is refused further down. Empty
            // lines and comments do not, as Items has already dropped them.
            inSummary = false;
            if (item.kind == Kind::PageLine) {
                if (a.pages.empty()) Fail(file, item.line, "a page line before the first 'page:'");
                std::vector<Run> runs;
                // The returned bytes are not needed, as the runs hold the same text by colour. If
                // this throws, the line is not added to the page.
                Encode(item.text, file, item.line, item.textColumn, &runs);
                a.pages.back().lines.push_back(Line{item.row, item.column, std::move(runs), item.line});
                return;
            }
            const std::string& k = item.key;
            if (k == "page") {
                // Comes before the push, so a 'page:' with a value opens no page.
                NoValue(item, file);
                a.pages.push_back(PageSource{item.line, false, 0, {}});
                return;
            }
            if (k == "picture") {
                if (a.pages.empty()) Fail(file, item.line, "'picture:' belongs to a page: put it after 'page:'");
                PageSource& page = a.pages.back();
                // pictureLine doubles as the mark that the key was given; 0 means not yet, as
                // lines count from 1.
                if (page.pictureLine) Fail(file, item.line, "'picture:' is given twice");
                std::string w = WordValue(item);
                if (w != "yes" && w != "no") Fail(file, item.line, "'picture:' is yes or no");
                page.offersPicture = w == "yes";
                page.pictureLine = item.line;
                return;
            }
            // Once a page is open the head of the article is closed. An unknown key is not caught
            // here and gets its own message at the end of the chain.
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
                // Marked before the number is read, so a second line is a repeat even if the first
                // had a bad value; SetOnce treats texts the other way.
                seen[hint ? 0 : 1] = true;
                (hint ? a.hintColumn : a.headingColumn) = NumberValue(item, file);
                (hint ? a.hintColumnLine : a.headingColumnLine) = item.line;
            } else if (k == "summary") {
                if (a.summaryLine) Fail(file, item.line, "'summary:' is given twice");
                a.summaryLine = item.line;
                // Set before NoValue can throw. After "summary: x" the |text| lines below are
                // still taken as the summary and do not bring a fault each.
                inSummary = true;
                NoValue(item, file);
            } else {
                UnknownKey(item, file);
            }
        });
    }
    a.clean = problems.size() == before;
    return a;
}

MenuSource ReadMenu(const IssueFiles& files, const std::string& path, Problems& problems)
{
    const std::string file = files.Shown(path);
    const std::vector<std::string> lines = ReadLines(files, path);
    const size_t before = problems.size();
    MenuSource m;
    m.file = file;
    m.lastLine = static_cast<int>(lines.size());
    bool inTicker = false;
    for (const Item& item : Items(lines, file, problems)) {
        Collect(problems, [&] {
            if (item.kind == Kind::Block) {
                if (!inTicker) Fail(file, item.line, "a |text| line outside a block value");
                // The lines of a ticker are joined with nothing between them, so a blank wanted at
                // a joint must stand inside the bars. back() is there because inTicker is set just
                // after a push.
                m.tickers.back().text.bytes += Encode(item.text, file, item.line, item.textColumn);
                return;
            }
            inTicker = false;
            if (item.kind == Kind::PageLine) Fail(file, item.line, "page lines belong in the article files");
            if (item.key == "header") {
                SetOnce(m.header, item, file);
            } else if (item.key == "ticker") {
                // Left out, the ticker shows the whole text.
                m.tickers.push_back(TickerSource{Text{{}, item.line}, 0});
                inTicker = true;
                // Noted before NumberValue may throw, so a bad number is not replaced by the
                // text's length at the end.
                m.tickers.back().shownGiven = !WordValue(item).empty();
                if (m.tickers.back().shownGiven) m.tickers.back().shown = NumberValue(item, file);
            } else {
                UnknownKey(item, file);
            }
        });
    }
    // Has to wait until the loop is over, as the text grows line by line. With one byte a
    // character, the size is the number of characters.
    for (TickerSource& t : m.tickers)
        if (!t.shownGiven) t.shown = static_cast<int>(t.text.bytes.size());
    m.clean = problems.size() == before;
    return m;
}

IntroSource ReadIntro(const IssueFiles& files, const std::string& path, Problems& problems)
{
    const std::string file = files.Shown(path);
    const std::vector<std::string> lines = ReadLines(files, path);
    const size_t before = problems.size();
    IntroSource in;
    in.file = file;
    in.lastLine = static_cast<int>(lines.size());
    // The logo part that |text| lines go to, or null outside one. It points at a member of in, so
    // in must stay where it is while the loop runs.
    std::vector<Text>* block = nullptr;
    for (const Item& item : Items(lines, file, problems)) {
        Collect(problems, [&] {
            if (item.kind == Kind::Block) {
                if (!block) Fail(file, item.line, "a |text| line outside a block value");
                block->push_back(Text{Encode(item.text, file, item.line, item.textColumn), item.line});
                return;
            }
            block = nullptr;
            if (item.kind == Kind::PageLine) Fail(file, item.line, "page lines belong in the article files");
            const std::string& k = item.key;
            if (k == "logo-upper" || k == "logo-lower") {
                int& at = k == "logo-upper" ? in.logoUpperLine : in.logoLowerLine;
                if (at) Fail(file, item.line, "'" + k + ":' is given twice");
                // The line and the block are set before NoValue can throw, so the rows under a
                // faulty key line still find their place.
                at = item.line;
                block = k == "logo-upper" ? &in.logoUpper : &in.logoLower;
                NoValue(item, file);
                return;
            }
            if (k == "web-address") {
                SetOnce(in.webAddress, item, file);
                return;
            }
            if (k == "short-title") {
                SetOnce(in.shortTitle, item, file);
                return;
            }
            if (k == "credits-title") {
                SetOnce(in.creditsTitle, item, file);
                return;
            }
            if (k == "outro-banner") {
                SetOnce(in.outroBanner, item, file);
                return;
            }
            if (k == "prompt") {
                SetOnce(in.prompt, item, file);
                return;
            }
            if (k == "prompt-colours") {
                SetOnce(in.promptColours, item, file);
                return;
            }
            if (auto label = std::find(kCreditLabelKeys.begin(), kCreditLabelKeys.end(), k); label != kCreditLabelKeys.end()) {
                // The place of the key in kCreditLabelKeys is the index into creditLabels, so the
                // two must keep the same order. The same holds for kCreditKeys and credits below.
                SetOnce(in.creditLabels[static_cast<size_t>(label - kCreditLabelKeys.begin())], item, file);
                return;
            }
            auto name = std::find(kCreditKeys.begin(), kCreditKeys.end(), k);
            if (name == kCreditKeys.end()) UnknownKey(item, file);
            SetOnce(in.credits[static_cast<size_t>(name - kCreditKeys.begin())], item, file);
        });
    }
    in.clean = problems.size() == before;
    return in;
}

LabelsSource ReadLabels(const IssueFiles& files, const std::string& path, Problems& problems)
{
    const std::string file = files.Shown(path);
    const std::vector<std::string> lines = ReadLines(files, path);
    const size_t before = problems.size();
    LabelsSource labels;
    labels.file = file;
    labels.lastLine = static_cast<int>(lines.size());
    for (const Item& item : Items(lines, file, problems)) {
        Collect(problems, [&] {
            // Block and page lines are refused as a whole here, so this reader needs no state from
            // one line to the next.
            if (item.kind != Kind::Key) Fail(file, item.line, "labels.txt holds only one-line values: key: |text|");
            if (item.key == "lang") {
                if (labels.langLine) Fail(file, item.line, "'lang:' is given twice");
                const std::string code = WordValue(item);
                if (!IsLanguageCode(code))
                    Fail(file, item.line, "'lang:' is a language code of two small letters, such as pl or en");
                labels.lang = code;
                // Set after the code has passed, so a second 'lang:' is called a repeat just when
                // the first was good.
                labels.langLine = item.line;
                return;
            }
            auto label = std::find_if(kLabelKeys.begin(), kLabelKeys.end(), [&](const LabelKey& l) { return item.key == l.key; });
            if (label == kLabelKeys.end()) UnknownKey(item, file);
            // The index in kLabelKeys is also the index in texts; reordering one without the other
            // would put texts under the wrong label.
            SetOnce(labels.texts[static_cast<size_t>(label - kLabelKeys.begin())], item, file);
        });
    }
    labels.clean = problems.size() == before;
    return labels;
}

// A font file: "glyph XX" lines, each followed by 16 rows of '#' and '.'.
// While a glyph still lacks rows, a line made of '#' and '.' alone is a row
// (so "#......." is not taken for a comment); elsewhere '#' starts a comment.
FontSource ReadFont(const IssueFiles& files, const std::string& path)
{
    // Works without Items and without a list of problems: the first fault throws and ends the
    // file, since rows after a broken one could not be assigned with certainty.
    FontSource f;
    f.file = files.Shown(path);
    const std::string& file = f.file;
    std::vector<std::string> lines = ReadLines(files, path);
    f.lastLine = static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        // A view into lines[i], so lines must stay unchanged during the loop.
        const std::string_view s = TrimmedRight(lines[i]);   // 17 lines a glyph: no copies
        if (s.empty()) continue;
        // Open means the last glyph still lacks rows, and it decides how a line of '#' and '.' is
        // read.
        bool open = !f.glyphs.empty() && f.glyphs.back().rows.size() < 16;
        bool rowChars = s.find_first_not_of("#.") == std::string::npos;
        // This test must stay ahead of the comment test below. Other text behind a '#' makes a
        // line a comment even between two rows.
        if (open && rowChars) {
            if (s.size() != 8) Fail(file, n, "a glyph row is 8 characters of '#' and '.'");
            uint8_t bits = 0;
            // The leftmost character is the highest bit: "##....#." sets 0x80, 0x40 and 0x02,
            // which gives 0xC2.
            for (size_t x = 0; x < 8; ++x)
                if (s[x] == '#') bits = static_cast<uint8_t>(bits | (0x80 >> x));
            f.glyphs.back().rows.push_back(bits);
            continue;
        }
        if (s[0] == '#') continue;
        if (s.starts_with("glyph")) {
            if (open)
                Fail(file, n,
                     GlyphName(f.glyphs.back().code) + " has " + std::to_string(f.glyphs.back().rows.size())
                         + " rows; a glyph has 16");
            std::string w = TrimLeft(std::string(s.substr(5)));
            // Cuts off a comment first, then the blanks before it: "glyph 9C # note" leaves "9C".
            w = TrimRight(w.substr(0, w.find('#')));
            bool hex = w.size() == 2 && std::isxdigit(static_cast<unsigned char>(w[0]))
                && std::isxdigit(static_cast<unsigned char>(w[1]));
            // Without this "glyph41" would pass, as the code is cut out right after the word.
            if (s.size() > 5 && s[5] != ' ' && s[5] != '\t') hex = false;
            if (!hex) Fail(file, n, "a glyph begins with 'glyph XX', XX its code in two hex digits");
            // Two hex digits are certain here, so stoi cannot fail and the code is 0 to 255.
            // Glyphs keep the order of the file, and a repeated code is not looked for here.
            f.glyphs.push_back(GlyphSource{std::stoi(w, nullptr, 16), n, {}});
            f.glyphs.back().rows.reserve(16);
            continue;
        }
        // Such a line begins with '.' at this point, since one with '#' in front was skipped as a
        // comment.
        if (rowChars)
            Fail(file, n,
                 "a row outside a glyph"
                     + std::string(f.glyphs.empty() ? ": begin with 'glyph XX'" : ": the glyph has 16 rows already"));
        Fail(file, n, "not a line of a font file: expected 'glyph XX' or a row of 8 '#' and '.'");
    }
    // The last glyph has no 'glyph' line after it to find it short, so it is tested here. A file
    // without glyphs passes and gives an empty list.
    if (!f.glyphs.empty() && f.glyphs.back().rows.size() < 16)
        Fail(file, f.lastLine,
             GlyphName(f.glyphs.back().code) + " has " + std::to_string(f.glyphs.back().rows.size()) + " rows; a glyph has 16");
    return f;
}

// An empty folder gives the bare name, so the issue's own edition gets paths without a leading
// slash.
std::string Joined(const std::string& folder, const std::string& name) { return folder.empty() ? name : folder + "/" + name; }

std::string ArticleName(int k)
{
    // Pads to two digits: 7 gives "07.txt" and 12 gives "12.txt".
    const std::string number = std::to_string(k);
    return (number.size() < 2 ? "0" + number : number) + ".txt";
}

// The edition in `folder` ("" for the issue's own, "en" for a translation).
EditionSource ReadEdition(const IssueFiles& files, const std::string& folder, Problems& problems)
{
    EditionSource edition;
    edition.code = folder;
    const std::string articles = Joined(folder, "articles");
    edition.articlesDir = files.Shown(articles);

    // The articles are named by their place in the menu.
    const std::optional<std::vector<IssueFiles::Entry>> names = files.List(articles);
    if (!names) {
        // List does not tell why it gave nothing, so Read is asked whether the name is missing or
        // is something other than a folder. The other files of the edition are still read.
        problems.push_back({edition.articlesDir, 0, 0,
                            files.Read(articles).kind == FileRead::Missing
                                ? "no such folder"
                                : "not a folder: the articles are files in a folder articles/"});
    } else {
        // 01.txt up to the last one there, without a gap, 15 at most.
        int last = 0;
        for (const IssueFiles::Entry& e : *names) {
            const std::string& name = e.name;
            // Files with another ending may lie in the folder and are passed over without a fault.
            if (!name.ends_with(".txt")) continue;
            // The order counts: length and digits are tested before stoi, which throws on a name
            // like "ab.txt", and Collect is not there to catch it.
            const bool ok = name.size() == 6 && IsDigit(name[0]) && IsDigit(name[1]) && std::stoi(name.substr(0, 2)) >= 1
                && std::stoi(name.substr(0, 2)) <= layout::kMenuEntries;
            if (!ok)
                problems.push_back({files.Shown(Joined(articles, name)), 0, 0,
                                    "not an article file: an issue has 1 to 15 articles, 01.txt to 15.txt"});
            else
                last = std::max(last, std::stoi(name.substr(0, 2)));
        }
        if (last == 0)
            problems.push_back({edition.articlesDir, 0, 0, "no article: an issue has 1 to 15 articles, 01.txt to 15.txt"});
        // Goes by number, not by the names found. With 01.txt and 03.txt present, 02.txt is tried
        // too, and its failed read reports the gap.
        for (int k = 1; k <= last; ++k) {
            const std::string path = Joined(articles, ArticleName(k));
            ArticleSource article;
            article.file = files.Shown(path);
            // Collect has to stand on the left: it replaces article, and the new article's clean
            // is read after that. If the read throws, article keeps the file name set above and
            // becomes not clean.
            article.clean = Collect(problems, [&] { article = ReadArticle(files, path, problems); }) && article.clean;
            // Added even when the read failed, so article k stays at index k - 1.
            edition.articles.push_back(std::move(article));
        }
    }
    edition.menu.file = files.Shown(Joined(folder, "menu.txt"));
    // Same pattern as for the articles: the name is set beforehand for the case that the read
    // throws, and clean is read after the new value is in.
    edition.menu.clean
        = Collect(problems, [&] { edition.menu = ReadMenu(files, Joined(folder, "menu.txt"), problems); }) && edition.menu.clean;
    edition.intro.file = files.Shown(Joined(folder, "intro.txt"));
    edition.intro.clean = Collect(problems, [&] { edition.intro = ReadIntro(files, Joined(folder, "intro.txt"), problems); })
        && edition.intro.clean;
    edition.labels.file = files.Shown(Joined(folder, "labels.txt"));
    edition.labels.clean = Collect(problems, [&] { edition.labels = ReadLabels(files, Joined(folder, "labels.txt"), problems); })
        && edition.labels.clean;

    // The issue's own edition says its language; a translation's folder
    // name is its code, and a "lang:" there must agree.
    const LabelsSource& labels = edition.labels;
    if (folder.empty()) {
        edition.code = labels.lang;
        // Asked just when the file had no fault, so a missing labels.txt or a bad 'lang:' line is
        // not reported a second time.
        if (labels.clean && labels.lang.empty())
            problems.push_back({labels.file, 1, 0, "no 'lang:' line: write the edition's language code, such as lang: pl"});
    } else if (!labels.lang.empty() && labels.lang != folder) {
        problems.push_back({labels.file, labels.langLine, 0,
                            "'lang: " + labels.lang + "' in the folder " + folder
                                + "/: a translation's folder is named by its "
                                  "language; rename the folder or change the line"});
    }
    edition.langLine = labels.langLine;
    return edition;
}

}   // namespace

// Judges the form alone, not whether such a language exists: "zz" passes.
bool IsLanguageCode(const std::string& name)
{
    return name.size() == 2 && std::islower(static_cast<unsigned char>(name[0])) != 0
        && std::islower(static_cast<unsigned char>(name[1])) != 0 && name[0] <= 'z' && name[1] <= 'z';
}

IssueSource ReadIssue(const IssueFiles& files, Problems& problems)
{
    IssueSource issue;
    const std::optional<std::vector<IssueFiles::Entry>> top = files.List("");
    if (!top) {
        const FileRead read = files.Read("");
        problems.push_back(
            {files.Shown(""), 0, 0, read.kind == FileRead::Missing ? "no such folder" : "not a folder: give the issue's folder"});
        // The issue goes back without any edition, so a caller must look at the problems or the
        // list before it takes the first one.
        return issue;
    }
    // The issue's own edition must be read first: it stays at the front of the list, and its code
    // is compared with the translations below.
    issue.editions.push_back(ReadEdition(files, "", problems));

    // A folder named by two small letters is a translation.
    std::vector<std::string> translations;
    for (const IssueFiles::Entry& e : *top)
        if (e.folder && IsLanguageCode(e.name)) translations.push_back(e.name);
    // Sorted, so the order of editions and of their problems does not depend on how the folder was
    // listed.
    std::sort(translations.begin(), translations.end());
    for (const std::string& code : translations) {
        // If the issue's own language is unknown its code is empty, which equals no folder name,
        // and the translations are read as usual.
        if (code == issue.editions.front().code) {
            problems.push_back({files.Shown(code), 0, 0,
                                "the issue itself is the " + code + " edition; a translation has another language code"});
            continue;
        }
        issue.editions.push_back(ReadEdition(files, code, problems));
    }

    // One pair of fonts serves every edition: the national letters cover all
    // the accented letters the encoding has, whatever the language. Without
    // a fonts/ folder the program's own stand.
    const FileRead fonts = files.Read("fonts");
    // Anything but Missing counts as present, so a fonts entry that is not a proper folder leads
    // to faults in the two reads below and is not passed over.
    issue.hasFonts = fonts.kind != FileRead::Missing;
    if (issue.hasFonts) {
        issue.screenFont.file = files.Shown("fonts/screen.txt");
        // clean is assigned after the lambda has replaced the whole font, so Collect's answer is
        // what stays. Each font has its own Collect, and a fault in one does not keep the other
        // from being read.
        issue.screenFont.clean = Collect(problems, [&] { issue.screenFont = ReadFont(files, "fonts/screen.txt"); });
        issue.nationalGlyphs.file = files.Shown("fonts/national.txt");
        issue.nationalGlyphs.clean = Collect(problems, [&] { issue.nationalGlyphs = ReadFont(files, "fonts/national.txt"); });
    }
    return issue;
}

}   // namespace issue_format
