// text_tests.cpp - runs every tests/**/*.test file: key scripts and what
// they must lead to, written as text. Each case is one test of its own
// (FILE.CASE); a failure names the .test file's line:
//   tests/menu/menu.test:12: expected "…", got "…"
//
// A file is a list of cases; each line is one of these (blank lines and
// lines starting with # are skipped):
//   case NAME                 a new case: one headless run of its own
//   start menu|magazine|intro what it runs: the menu and the pages (the
//                             default), the whole program, the intro alone
//   edition CODE              the edition of the issue it runs (default: the first)
//   at MS                     a snapshot at MS virtual ms; the checks below read it
//   exit                      the checks below read the record of the program's exit
//   TOKENS...                 key-script tokens, as --keys takes them
// The first check after key-script lines (or at the case's start) adds a
// "snap" to the script there, and the checks below it read that snapshot;
// after lines that end with a snap of their own, they read that one. Each
// case runs in a new empty folder of its own (the picture's copy lands there).
//   = screen NAME [except ROWS]   the screen is tests/screens/NAME.screen in every
//                             character and attribute, the rows ROWS (as 8-22,24)
//                             left out; VOX1_UPDATE_SCREENS=1 writes it instead
//   ?row N = "TEXT"           row N (from 1) in UTF-8, its trailing blanks left off
//   ?text C,R = "TEXT"        the codes from column C of row R are those of TEXT
//   ?attr C,R = 4F            a cell's attribute (hex); C1-C2,R for a run of cells
//   ?cursor = C,R             the cursor's place; ?cursor row = R its row alone
//   ?cursor shape = 20,20     the BIOS cursor shape (hex); ?cursor hidden: start bit 5
//   ?mode = 03  ?textattr = 4F  ?exit = 0  ?t = 1234.500  ?why = time
//   ?highlight = N            the menu's bar is whole on entry N, and nowhere else
//   ?menu entry = N           the menu shows entry N chosen: the bar whole on it with
//                             its title, its author and summary (white on black) on
//                             the right, every title in its row, the others bright
//   ?font national|screen|builtin+national   the character generator holds that font
//   ?dac black|default        every DAC entry black, or the text mode's defaults
//   > EVENT                   the trace (vox1 --trace) between the record before
//                             this one and this one holds EVENT, after the events
//                             matched above it; "> 13.092 dac ..." checks the time too
//   ?events WORD = N          that stretch of the trace holds N events named WORD
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/intro.h"
#include "app/program.h"
#include "content/issue.h"
#include "content/picture_block.h"
#include "platform/codepage.h"
#include "tests/support/checks.h"
#include "tests/support/golden.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

struct Check {
    int line = 0;
    std::string text;
};

// The record a group of checks reads.
struct Block {
    enum Kind { Snap, Time, Exit } kind = Snap;
    int ordinal = 0;   // Snap: the how-manieth snap of the script (from 1)
    int64_t atMs = 0;   // Time
    int line = 0;
    std::vector<Check> checks;
};

struct Case {
    std::string file;   // as failures name it
    std::string name;
    int line = 0;
    std::string start = "menu";
    std::string edition;
    std::string script;
    std::vector<int64_t> atMs;
    std::vector<Block> blocks;
    bool writesScreens = false;   // a case of the table of screens
    std::string error;   // a line the parser could not read
    int errorLine = 0;
};

std::string Trim(const std::string& s)
{
    const size_t from = s.find_first_not_of(" \t\r");
    if (from == std::string::npos) return {};
    return s.substr(from, s.find_last_not_of(" \t\r") - from + 1);
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

Case NewCase(const std::string& file, const std::string& name, int line)
{
    Case c;
    c.file = file;
    c.name = name;
    c.line = line;
    return c;
}

std::vector<Case> ParseFile(const fs::path& path, const std::string& shown)
{
    std::vector<Case> cases;
    std::ifstream in(path);
    std::string raw;
    int number = 0;
    bool keysSinceBlock = false;
    bool endsWithSnap = false;
    int snaps = 0;
    const auto fail = [&](const std::string& why) {
        if (cases.empty()) cases.push_back(NewCase(shown, "file", number));
        if (cases.back().error.empty()) {
            cases.back().error = why;
            cases.back().errorLine = number;
        }
    };
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        if (StartsWith(line, "case ")) {
            cases.push_back(NewCase(shown, Trim(line.substr(5)), number));
            keysSinceBlock = false;
            snaps = 0;
            continue;
        }
        if (cases.empty()) {
            fail("a line before the first case");
            continue;
        }
        Case& c = cases.back();
        if (StartsWith(line, "start ")) {
            c.start = Trim(line.substr(6));
            if (c.start != "menu" && c.start != "magazine" && c.start != "intro") fail("no such start: " + c.start);
        } else if (StartsWith(line, "edition ")) {
            c.edition = Trim(line.substr(8));
        } else if (StartsWith(line, "at ")) {
            Block b;
            b.kind = Block::Time;
            b.line = number;
            try {
                b.atMs = std::stoll(line.substr(3));
            } catch (...) {
                fail("not a time in ms: " + line);
            }
            c.atMs.push_back(b.atMs);
            c.blocks.push_back(b);
            keysSinceBlock = false;
        } else if (line == "exit") {
            c.blocks.push_back({Block::Exit, 0, 0, number, {}});
            keysSinceBlock = false;
        } else if (line[0] == '=' || line[0] == '?' || line[0] == '>') {
            if (keysSinceBlock && endsWithSnap) {
                c.blocks.push_back({Block::Snap, snaps, 0, number, {}});
            } else if (c.blocks.empty() || keysSinceBlock) {
                c.script += " snap";
                c.blocks.push_back({Block::Snap, ++snaps, 0, number, {}});
            }
            keysSinceBlock = false;
            c.blocks.back().checks.push_back({number, line});
        } else {
            std::istringstream tokens(line);
            for (std::string token; tokens >> token;) {
                snaps += token == "snap";
                endsWithSnap = token == "snap";
            }
            c.script += " " + line;
            keysSinceBlock = true;
        }
    }
    return cases;
}

void IntroOnly()
{
    ConsoleStart();
    RunIntro();
}

// A quoted value: the text between the first and the last double quote.
bool Quoted(const std::string& s, std::string& value)
{
    const size_t open = s.find('"'), close = s.rfind('"');
    if (open == std::string::npos || close <= open) return false;
    value = s.substr(open + 1, close - open - 1);
    return true;
}

// What follows " = ", or "" when there is none.
std::string Value(const std::string& s)
{
    const size_t eq = s.find(" = ");
    return eq == std::string::npos ? std::string() : Trim(s.substr(eq + 3));
}

std::string Hex2(int v)
{
    char out[8];
    std::snprintf(out, sizeof out, "%02X", v & 0xFF);
    return out;
}

// The codes of the screen's characters in `text`; false where one is none
// of them. A blank is 20h.
bool CodesOf(const std::string& text, std::vector<uint8_t>& codes)
{
    static const std::map<std::string, uint8_t> byText = [] {
        std::map<std::string, uint8_t> m;
        for (int code = 255; code >= 0; --code) m.emplace(CodePageUtf8(static_cast<uint8_t>(code)), static_cast<uint8_t>(code));
        return m;
    }();
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
        const auto found = byText.find(text.substr(i, length));
        if (found == byText.end()) return false;
        codes.push_back(found->second);
        i += length;
    }
    return true;
}

// Characters [column, column + count) of a UTF-8 row, by characters.
std::string Characters(const std::string& row, int column, size_t count)
{
    size_t at = 0;
    for (int skipped = 1; skipped < column && at < row.size(); ++skipped) {
        do ++at;
        while (at < row.size() && (static_cast<unsigned char>(row[at]) & 0xC0) == 0x80);
    }
    size_t end = at;
    for (size_t taken = 0; taken < count && end < row.size(); ++taken) {
        do ++end;
        while (end < row.size() && (static_cast<unsigned char>(row[end]) & 0xC0) == 0x80);
    }
    std::string out = row.substr(at, end - at);
    return out;
}

size_t CharacterCount(const std::string& text)
{
    size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Rows as "8-22,24" or "8-22 24".
std::set<int> RowList(const std::string& list)
{
    std::set<int> rows;
    std::string spaced = list;
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::istringstream in(spaced);
    for (std::string item; in >> item;) {
        const size_t dash = item.find('-');
        const int from = std::stoi(item.substr(0, dash));
        const int to = dash == std::string::npos ? from : std::stoi(item.substr(dash + 1));
        for (int r = from; r <= to; ++r) rows.insert(r);
    }
    return rows;
}

// "C,R" or "C1-C2,R".
bool Place(const std::string& s, int& column, int& lastColumn, int& row)
{
    const size_t comma = s.find(',');
    if (comma == std::string::npos) return false;
    const std::string columns = s.substr(0, comma);
    const size_t dash = columns.find('-');
    column = std::stoi(columns.substr(0, dash));
    lastColumn = dash == std::string::npos ? column : std::stoi(columns.substr(dash + 1));
    row = std::stoi(s.substr(comma + 1));
    return column >= 1 && lastColumn <= 80 && column <= lastColumn && row >= 1 && row <= 25;
}

// The event of a trace line, its time taken off.
std::string EventOf(const std::string& line)
{
    const size_t space = line.find(' ');
    return space == std::string::npos ? line : line.substr(space + 1);
}

// What differs first from the menu with entry `entry` chosen, or "".
std::string MenuDifference(const Snapshot& s, int entry)
{
    if (HighlightedEntry(s) != entry) return "the bar on entry " + std::to_string(HighlightedEntry(s));
    const auto differs
        = [&](int column, int row, std::string_view text) { return s.Text(column, row, static_cast<int>(text.size())) != text; };
    std::string bar(CatalogueArticle(entry).title);
    bar.resize(55, ' ');
    if (differs(3, 7 + entry, bar)) return "the bar's text " + s.Text(3, 7 + entry, 55);
    const Article& article = CatalogueArticle(entry);
    if (differs(66, 8, article.author)) return "the author " + s.Text(66, 8, static_cast<int>(article.author.size()));
    for (int i = 0; i < 7; ++i) {
        if (differs(62, 10 + i, article.summary[static_cast<size_t>(i)])) {
            return "summary row " + std::to_string(i + 1) + " " + s.Text(62, 10 + i, 18);
        }
        for (int column = 62; column < 80; ++column) {
            if (s.Attr(column, 10 + i) != 0x07) return "attribute " + Hex2(s.Attr(column, 10 + i)) + " in the summary";
        }
    }
    for (int k = 1; k <= ArticleCount(); ++k) {
        if (differs(3, 7 + k, CatalogueArticle(k).title)) return "the title of entry " + std::to_string(k);
        if (k != entry && s.Attr(3, 7 + k) != 0x0F)
            return "attribute " + Hex2(s.Attr(3, 7 + k)) + " on entry " + std::to_string(k);
    }
    return {};
}

class CaseRun {
public:
    explicit CaseRun(const Case& c) : case_(c) { }

    void Run()
    {
        if (!case_.error.empty()) return Fail(case_.errorLine, "a line the runner reads", case_.error);
        const std::string before(CurrentEdition().code);
        if (!case_.edition.empty() && !ChooseEdition(case_.edition)) return Fail(case_.line, "an edition", case_.edition);
        HeadlessOptions options;
        options.script = case_.script;
        options.snapAtMs = case_.atMs;
        options.keepTrace = true;
        const ProgramFn program = case_.start == "magazine" ? RunMagazine : case_.start == "intro" ? IntroOnly : MenuAndPages;
        result_ = RunHeadless(options, program);
        ChooseEdition(before);
        if (!result_.error.empty()) return Fail(case_.line, "a run", result_.error);
        SplitTrace();
        std::vector<int64_t> sortedAt = case_.atMs;
        std::sort(sortedAt.begin(), sortedAt.end());
        for (const Block& block : case_.blocks) {
            const int index = RecordOf(block, sortedAt);
            if (index < 0) continue;
            for (const Check& check : block.checks) RunCheck(check, static_cast<size_t>(index));
            matchedUpTo_.clear();
        }
    }

private:
    void Fail(int line, const std::string& expected, const std::string& got)
    {
        ADD_FAILURE_AT(case_.file.c_str(), line) << case_.file << ":" << line << ": expected " << expected << ", got " << got;
    }

    // The index in the records of the one a block reads, or -1 (failed).
    int RecordOf(const Block& block, const std::vector<int64_t>& sortedAt)
    {
        int snaps = 0, times = 0;
        const int timeOrdinal = static_cast<int>(std::find(sortedAt.begin(), sortedAt.end(), block.atMs) - sortedAt.begin()) + 1;
        for (size_t i = 0; i < result_.records.size(); ++i) {
            const Snapshot& s = result_.records[i];
            if (block.kind == Block::Snap && s.why == "snap" && ++snaps == block.ordinal) return static_cast<int>(i);
            if (block.kind == Block::Time && s.why == "time" && ++times == timeOrdinal) return static_cast<int>(i);
            if (block.kind == Block::Exit && s.why == "exit") return static_cast<int>(i);
        }
        const char* what = block.kind == Block::Snap ? "a snapshot here"
            : block.kind == Block::Time              ? "a snapshot at this time"
                                                     : "the program's exit";
        Fail(block.line, what, "a run that ended (\"" + result_.records.back().why + "\") before it");
        return -1;
    }

    // The trace's stretch of each record: the lines after the marker of the
    // record before it, up to its own.
    void SplitTrace()
    {
        segments_.assign(1, {});
        for (const std::string& line : result_.trace) {
            if (StartsWith(EventOf(line), "record ")) {
                segments_.emplace_back();
            } else {
                segments_.back().push_back(line);
            }
        }
    }

    void RunCheck(const Check& check, size_t index)
    {
        const Snapshot& s = result_.records[index];
        const std::string& text = check.text;
        const std::string value = Value(text);
        const auto expect = [&](const std::string& expected, const std::string& got) {
            if (expected != got) Fail(check.line, "\"" + expected + "\"", "\"" + got + "\"");
        };
        const auto textScreen = [&]() {
            if (s.codes.size() == 2000) return true;
            Fail(check.line, "a text screen", "mode " + Hex2(s.mode));
            return false;
        };
        try {
            if (StartsWith(text, "= screen ")) {
                std::string name = Trim(text.substr(9));
                std::set<int> except;
                if (const size_t at = name.find(" except "); at != std::string::npos) {
                    except = RowList(name.substr(at + 8));
                    name = Trim(name.substr(0, at));
                }
                if (UpdatingScreens() && except.empty() && case_.writesScreens) {
                    std::string error;
                    if (!WriteScreen(name, s, error)) Fail(check.line, "the screen written", error);
                    return;
                }
                const std::string difference = ScreenDifference(name, s, [&](int row) { return except.count(row) == 0; });
                if (!difference.empty()) Fail(check.line, "the screen " + name, difference);
            } else if (StartsWith(text, "?row ")) {
                std::string wanted;
                if (!Quoted(text, wanted)) return Fail(check.line, "?row N = \"TEXT\"", text);
                if (!textScreen()) return;
                const int row = std::stoi(text.substr(5));
                if (row < 1 || row > 25) return Fail(check.line, "a row 1-25", text);
                std::string shown = s.rows[static_cast<size_t>(row - 1)];
                shown.erase(shown.find_last_not_of(' ') + 1);
                expect(wanted, shown);
            } else if (StartsWith(text, "?text ")) {
                std::string wanted;
                int column = 0, last = 0, row = 0;
                if (!Quoted(text, wanted) || !Place(text.substr(6), column, last, row)) {
                    return Fail(check.line, "?text C,R = \"TEXT\"", text);
                }
                if (!textScreen()) return;
                // The codes themselves, so a blank is 20h and not the 00h that shows as one.
                std::vector<uint8_t> codes;
                if (!CodesOf(wanted, codes) || column + static_cast<int>(codes.size()) - 1 > 80) {
                    return Fail(check.line, "the screen's characters within the row", text);
                }
                const std::string shown = Characters(s.rows[static_cast<size_t>(row - 1)], column, CharacterCount(wanted));
                for (size_t i = 0; i < codes.size(); ++i) {
                    if (s.Code(column + static_cast<int>(i), row) != codes[i]) {
                        return Fail(check.line, "\"" + wanted + "\"",
                                    "\"" + shown + "\" (code " + Hex2(s.Code(column + static_cast<int>(i), row)) + " at column "
                                        + std::to_string(column + static_cast<int>(i)) + ")");
                    }
                }
            } else if (StartsWith(text, "?attr ")) {
                int column = 0, last = 0, row = 0;
                if (!Place(text.substr(6, text.find(" = ") - 6), column, last, row))
                    return Fail(check.line, "?attr C,R = HH", text);
                if (!textScreen()) return;
                for (int c = column; c <= last; ++c) {
                    const std::string got = Hex2(s.Attr(c, row));
                    if (got != value) {
                        return Fail(check.line, value + " at " + std::to_string(c) + "," + std::to_string(row), got);
                    }
                }
            } else if (text == "?cursor hidden") {
                if ((s.cursorStart & 0x20) == 0) Fail(check.line, "a hidden cursor", "start line " + Hex2(s.cursorStart));
            } else if (StartsWith(text, "?cursor shape ")) {
                expect(value, Hex2(s.cursorStart) + "," + Hex2(s.cursorEnd));
            } else if (StartsWith(text, "?cursor row ")) {
                expect(value, std::to_string(s.cursorRow));
            } else if (StartsWith(text, "?cursor ")) {
                expect(value, std::to_string(s.cursorColumn) + "," + std::to_string(s.cursorRow));
            } else if (StartsWith(text, "?mode ")) {
                expect(value, Hex2(s.mode));
            } else if (StartsWith(text, "?textattr ")) {
                expect(value, Hex2(s.textAttr));
            } else if (StartsWith(text, "?exit ")) {
                expect(value, s.why == "exit" ? std::to_string(s.exitCode) : "no exit (" + s.why + ")");
            } else if (StartsWith(text, "?why ")) {
                expect(value, s.why);
            } else if (StartsWith(text, "?t ")) {
                char time[32];
                std::snprintf(time, sizeof time, "%.3f", static_cast<double>(s.tNs) / 1e6);
                expect(value, time);
            } else if (StartsWith(text, "?menu entry ")) {
                if (!textScreen()) return;
                const std::string difference = MenuDifference(s, std::stoi(value));
                if (!difference.empty()) Fail(check.line, "the menu with entry " + value + " chosen", difference);
            } else if (StartsWith(text, "?highlight ")) {
                expect(value, std::to_string(HighlightedEntry(s)));
            } else if (text == "?font national") {
                if (!NationalLettersLoaded(s)) Fail(check.line, "the national letters loaded", "other glyphs");
            } else if (text == "?font screen") {
                if (!FontIsScreenFont(s)) Fail(check.line, "the screen font", "another font");
            } else if (text == "?font builtin+national") {
                if (!FontIsBuiltinWithNationalLetters(s))
                    Fail(check.line, "the built-in font and the national letters", "another font");
            } else if (text == "?dac black") {
                if (!std::all_of(s.dac.begin(), s.dac.end(), [](uint8_t v) { return v == 0; })) {
                    Fail(check.line, "a black DAC", "colours");
                }
            } else if (text == "?dac default") {
                if (s.dac != DefaultDac()) Fail(check.line, "the text mode's DAC", "another DAC");
            } else if (StartsWith(text, "> ")) {
                MatchEvent(check, index);
            } else if (StartsWith(text, "?events ")) {
                const std::string word = Trim(text.substr(8, text.find(" = ") - 8));
                int count = 0;
                for (const std::string& line : Segment(index)) {
                    const std::string event = EventOf(line);
                    count += event == word || StartsWith(event, word + " ");
                }
                expect(value, std::to_string(count));
            } else {
                Fail(check.line, "a check the runner knows", text);
            }
        } catch (const std::exception&) {
            Fail(check.line, "a check the runner can read", text);
        }
    }

    const std::vector<std::string>& Segment(size_t index)
    {
        static const std::vector<std::string> none;
        return index < segments_.size() ? segments_[index] : none;
    }

    void MatchEvent(const Check& check, size_t index)
    {
        const std::string wanted = Trim(check.text.substr(2));
        const bool timed = !wanted.empty() && wanted[0] >= '0' && wanted[0] <= '9';
        const std::vector<std::string>& lines = Segment(index);
        size_t& from = matchedUpTo_[index];
        for (size_t i = from; i < lines.size(); ++i) {
            if ((timed ? lines[i] : EventOf(lines[i])) == wanted) {
                from = i + 1;
                return;
            }
        }
        std::string got = "none";
        if (from < lines.size()) got = "\"" + lines[from] + "\" and " + std::to_string(lines.size() - from - 1) + " more";
        Fail(check.line, "the event \"" + wanted + "\"", from == 0 ? got : got + " after the last match");
    }

    const Case& case_;
    HeadlessResult result_;
    std::vector<std::vector<std::string>> segments_;
    std::map<size_t, size_t> matchedUpTo_;
};

class TextCase : public testing::Test {
public:
    explicit TextCase(Case c) : case_(std::move(c)) { }
    void TestBody() override
    {
        // A folder of the case's own as the current one, removed after it.
        std::string name = (fs::temp_directory_path() / "vox1-text-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        const fs::path before = fs::current_path();
        fs::current_path(name);
        CaseRun(case_).Run();
        fs::current_path(before);
        fs::remove_all(name);
    }

private:
    Case case_;
};

std::vector<fs::path> TestFiles()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(VOX1_TESTS_DIR)) {
        if (entry.is_regular_file() && entry.path().extension() == ".test") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string TestName(const std::string& text)
{
    std::string out;
    for (const char c : text) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

// The table of the expected screens: the one file whose whole-screen
// checks write them anew with VOX1_UPDATE_SCREENS=1.
const fs::path kScreensTable = fs::path(VOX1_TESTS_DIR) / "screens" / "screens.test";

// Every whole-screen check of the table.
std::vector<std::string> NamedScreens()
{
    std::vector<std::string> names;
    for (const fs::path& file : {kScreensTable}) {
        for (const Case& c : ParseFile(file, file.string())) {
            for (const Block& b : c.blocks) {
                for (const Check& check : b.checks) {
                    if (!StartsWith(check.text, "= screen ")) continue;
                    std::string name = Trim(check.text.substr(9));
                    if (const size_t at = name.find(" except "); at != std::string::npos) continue;
                    names.push_back(name);
                }
            }
        }
    }
    return names;
}

// Each file of tests/screens is the whole screen of one check of the table,
// and the folder holds no file it does not name (a page the issue no longer has, say);
// with VOX1_UPDATE_SCREENS=1 such files are removed.
TEST(TextTests, EveryScreenFileBelongsToOneCheck)
{
    std::set<std::string> named;
    for (const std::string& name : NamedScreens()) EXPECT_TRUE(named.insert(name).second) << name << " twice";
    for (const std::string& file : ScreenFiles()) {
        if (named.count(file)) continue;
        if (UpdatingScreens()) {
            RemoveScreenFile(file);
        } else {
            ADD_FAILURE() << file << ".screen is named by no \"= screen\" check";
        }
    }
}

// Every page of every edition has its screen in the table, so a page added to
// the issue fails here until a case shows it.
TEST(TextTests, EveryPageOfEveryEditionHasItsScreen)
{
    const std::vector<std::string> list = NamedScreens();
    const std::set<std::string> named(list.begin(), list.end());
    for (const Edition& edition : Editions()) {
        ASSERT_TRUE(ChooseEdition(edition.code));
        const std::string folder = &edition == &Editions().front() ? "" : std::string(edition.code) + "/";
        for (const char* screen : {"intro-logo", "intro-prompt", "intro-credits", "menu", "outro"}) {
            EXPECT_TRUE(named.count(folder + screen)) << folder << screen;
        }
        for (int k = 1; k <= ArticleCount(); ++k) {
            for (int n = 1; n <= PageCount(CatalogueArticle(k)); ++n) {
                EXPECT_TRUE(named.count(folder + PageScreen(k, n))) << folder << PageScreen(k, n);
            }
        }
    }
    ChooseEdition(Editions().front().code);
}

}   // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The picture comes from the vox1 program the build appended it to.
    OverridePictureSource(VOX1_PROGRAM);
    for (const fs::path& file : TestFiles()) {
        const std::string shown = fs::relative(file, fs::path(VOX1_TESTS_DIR).parent_path()).string();
        const std::string suite = TestName(fs::relative(file, VOX1_TESTS_DIR).replace_extension().string());
        for (Case c : ParseFile(file, shown)) {
            c.writesScreens = file == kScreensTable;
            testing::RegisterTest(suite.c_str(), TestName(c.name).c_str(), nullptr, nullptr, shown.c_str(), c.line,
                                  [c]() -> testing::Test* { return new TextCase(c); });
        }
    }
    return RUN_ALL_TESTS();
}
