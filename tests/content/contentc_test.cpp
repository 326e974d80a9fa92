// The content compiler on a copy of the fixture issue with one fault put in:
// it must stop with exit code 1 and one line "file:line: reason" that names
// the faulty file, the faulty line and what is wrong, and write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Copies the whole stream buffer, so zero bytes and invalid UTF-8 come back unchanged. A path that
// can't be opened gives an empty string, just like an empty file.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void WriteAll(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// What one run left behind: status is the exit code, or -1 when the command did not end by a
// normal exit.
struct Result {
    int status;
    std::string stderrText;
};

Result Contentc(const fs::path& dir, const fs::path& output)
{
    fs::path err = dir.parent_path() / "stderr.txt";
    // CONTENTC_PATH must be a string literal, since it is joined to its neighbours at compile
    // time. The single quotes keep a path with blanks in one argument.
    std::string cmd = "'" CONTENTC_PATH "' '" + dir.string() + "' '" + output.string() + "' 2>'" + err.string() + "'";
    int raw = std::system(cmd.c_str());
    // system() returns a wait status, not an exit code, so it has to be unpacked. If a signal
    // kills the compiler, the result is -1 or, when the shell reports it, 128 plus the signal's
    // number; neither can pass for the expected 1.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(err)};
}

// A fresh copy of the fixture issue for one test.
fs::path CopyFixture(const std::string& name)
{
    fs::path root = fs::path(testing::TempDir()) / ("contentc_" + name);
    // Leftovers of an earlier run must go first: an old tables.cpp would fail the check that a
    // faulty issue writes nothing.
    fs::remove_all(root);
    // fs::copy creates the target folder but not its parents, so root has to exist. The issue sits
    // one level below it, which leaves room for stderr.txt and tables.cpp beside it.
    fs::create_directories(root);
    fs::copy(FIXTURE_DIR, root / "issue", fs::copy_options::recursive);
    return root / "issue";
}

// Replace swaps the first occurrence of a text, Append adds at the end and creates the file if
// there is none, and Remove deletes the file.
enum class Edit { Replace, Append, Remove };

// A single edit to the fixture and the message it must cause. The name also becomes the name of
// the test and of its temporary folder, so it has to be unique and made of letters, digits and
// underscores.
struct Fault {
    const char* name;
    const char* file;   // relative to the issue folder
    Edit edit;
    std::string find;   // Replace: the first occurrence of this
    std::string with;   // Replace, Append: the new text
    int line;   // where the message must point; -1: the line of the edit, 0: no line
    const char* reason;   // a part of the message
    const char* named = nullptr;   // the file or folder the message names, if not `file`
};

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// n ticker texts of one character each.
std::string Tickers(int n)
{
    std::string out;
    // Each text takes two lines, so the k-th begins 2 x (k - 1) lines after the first. The fixed
    // line number in the row for ticker text 32768 rests on that.
    for (int i = 0; i < n; ++i) out += "ticker:\n  |x|\n";
    return out;
}

const Fault kFaults[] = {
    // Articles: lengths of the menu's texts.
    {"SummaryLineOf17", "articles/01.txt", Edit::Replace, "|Pierwszy numer    |", "|Pierwszy numer   |", -1,
     "summary line 1 is 17 characters; it must be 18"},
    {"SummaryOfSixLines", "articles/01.txt", Edit::Replace, "  |Miłej lektury!    |\n", "", 8, "the summary has 6 lines"},
    {"SummaryOfEightLines", "articles/02.txt", Edit::Replace, "|                  |\n\npage:",
     "|                  |\n  |                  |\n\npage:", 13, "the summary has more than 7 lines"},
    {"TitleWithoutLeadingBlank", "articles/01.txt", Edit::Replace, "| Od redakcji|", "|Od redakcji|", -1,
     "the title must begin with a blank"},
    {"TitleOf55", "articles/03.txt", Edit::Replace, "| Kodowanie w asmie|", "| " + Repeat('x', 54) + "|", -1,
     "the title is 55 characters; it must be 8 to 54"},
    {"AuthorOf8", "articles/02.txt", Edit::Replace, "|  Nowak  |", "|  Nowak |", -1,
     "the author is 8 characters; it must be 9 to 10"},
    {"CreditOf7", "articles/02.txt", Edit::Replace, "credit: |Nowak|", "credit: |Nowakow|", -1,
     "the credit is 7 characters; it must be 3 to 6"},
    // Page lines.
    {"LinePastColumn78", "articles/02.txt", Edit::Replace, "06 |Tekst artykułu 2.", "06 |" + Repeat('x', 77), -1,
     "the line ends in column 79; a line ends in column 78 at the latest"},
    {"LinePastColumn78FromColumn10", "articles/02.txt", Edit::Replace, "06 |", "06@10 |" + Repeat('x', 53), -1,
     "ends in column 79"},
    {"TwoLinesOnOneRow", "articles/01.txt", Edit::Replace, "06@4 |", "05@4 |", -1,
     "two lines on row 5 (the other is on line 18)"},
    {"RowsNotRising", "articles/01.txt", Edit::Replace, "07@6 |", "10@6 |", 21, "row 9 after row 10"},
    {"RowAboveTheFrame", "articles/02.txt", Edit::Replace, "06 |", "04 |", -1, "row 4: page text stands on rows 5 to 21"},
    {"RowBelowTheFrame", "articles/02.txt", Edit::Replace, "06 |", "22 |", -1, "row 22"},
    {"ColumnOnTheBorder", "articles/02.txt", Edit::Replace, "06 |", "06@2 |", -1, "column 2"},
    {"EmptyLine", "articles/02.txt", Edit::Replace, "06 |Tekst artykułu 2.", "06 |    ", -1,
     "the line is empty; leave blank rows out"},
    {"PageLineBeforeFirstPage", "articles/02.txt", Edit::Replace, "page:\n", "", -1, "a page line before the first 'page:'"},
    {"TenPages", "articles/02.txt", Edit::Append, "", "page:\npage:\npage:\npage:\npage:\npage:\npage:\npage:\npage:\n", 24,
     "a tenth page"},
    {"NoPage", "articles/02.txt", Edit::Replace, "page:\n06 |Tekst artykułu 2.\n", "", 13, "the article has no 'page:'"},
    // The encoding.
    {"CharacterWithoutCode", "articles/02.txt", Edit::Replace, "Tekst", "Tekst å", -1,
     "'å' (U+00E5) has no code in the magazine's encoding"},
    {"EmojiInTitle", "articles/02.txt", Edit::Replace, "| Nowości|", "| Nowości \xF0\x9F\x98\x80|", -1, "(U+1F600) has no code"},
    {"Code7", "articles/02.txt", Edit::Replace, "Tekst", "{#7}Tekst", -1, "code 7 (bell) in a text"},
    {"Code8", "articles/02.txt", Edit::Replace, "Tekst", "{#8}Tekst", -1, "code 8 (backspace)"},
    {"Code10", "menu.txt", Edit::Replace, "Tekst 120", "Tekst{#10}20", -1, "code 10 (line feed)"},
    {"Code13", "articles/03.txt", Edit::Replace, "|Artykuł numer 3.  |", "|Artykuł numer 3.{#13} |", -1,
     "code 13 (carriage return)"},
    {"BellAsItsGlyph", "articles/02.txt", Edit::Replace, "Tekst", "•Tekst", -1, "code 7 (bell)"},
    {"CodeOver255", "articles/02.txt", Edit::Replace, "Tekst", "{#256}Tekst", -1, "a code is 0 to 255"},
    {"ShadeInAPageLine", "articles/02.txt", Edit::Replace, "Tekst", "█▓Tekst", -1,
     "code 178 (▓) in a page line: above 127 a page shows only the national letters and │┤┐└├─┘┌█⌐"},
    {"MiddleDotInAHeading", "articles/02.txt", Edit::Replace, "|Artykuł 2|", "|Artykuł{#250}2|", -1,
     "code 250 (·) in the heading"},
    {"TabInText", "articles/02.txt", Edit::Replace, "Tekst", "\tTekst", -1, "control character U+0009"},
    {"NotUtf8", "articles/02.txt", Edit::Replace, "Tekst", "T\xE9kst", -1, "not valid UTF-8"},
    {"ColourOver15", "articles/01.txt", Edit::Replace, "{11}", "{16}", -1, "colours are 0 to 15"},
    {"ColourInATitle", "articles/02.txt", Edit::Replace, "| Nowości|", "| {9}Nowości|", -1,
     "colour marker {9} outside a page line"},
    {"BraceStartsNoMarker", "articles/02.txt", Edit::Replace, "Tekst", "{Tekst", -1, "'{' begins no marker"},
    // The status line and the heading.
    {"HintOverTheCredit", "articles/01.txt", Edit::Replace, "hint-column: 33", "hint-column: 55", -1,
     "the key hint would run to column 69; it must end before the credit label in column 69"},
    {"HintOverThePageNumber", "articles/01.txt", Edit::Replace, "hint-column: 33", "hint-column: 12", -1, "fills columns 1-12"},
    {"HeadingColumn4", "articles/01.txt", Edit::Replace, "heading-column: 3", "heading-column: 4", -1,
     "heading-column is 3 or 5"},
    {"HeadingPastColumn78", "articles/02.txt", Edit::Replace, "|Artykuł 2|", "|" + Repeat('x', 75) + "|", -1,
     "the heading ends in column 79"},
    // Syntax.
    {"UnknownKey", "articles/02.txt", Edit::Replace, "credit:", "colour: 4\ncredit:", -1, "unknown key 'colour:'"},
    {"MalformedLine", "articles/02.txt", Edit::Replace, "title: |", "title |", -1, "not a line of the format"},
    {"KeyTwice", "intro.txt", Edit::Append, "", "outro-banner: |Zin testowy, numer 1, rok 1996.|\n", -1,
     "'outro-banner:' is given twice"},
    {"MissingClosingBar", "articles/02.txt", Edit::Replace, "| Nowości|", "| Nowości", -1, "between bars"},
    {"TextAfterTheBar", "articles/02.txt", Edit::Replace, "| Nowości|", "| Nowości| x", -1, "text after the closing '|'"},
    {"HeaderKeyAfterAPage", "articles/02.txt", Edit::Append, "", "heading: |x|\n", -1,
     "'heading:' belongs before the first 'page:'"},
    // The picture page.
    {"SecondPicturePage", "articles/14.txt", Edit::Append, "", "picture: yes\n", -1, "a second page with 'picture: yes'"},
    // No picture page is allowed; the English edition's then stands alone.
    {"NoPicturePage", "articles/13.txt", Edit::Replace, "picture: yes", "picture: no", 15,
     "the picture is on page 1 of article 13; in the pl edition it is on no page", "en/articles/13.txt"},
    // The article files.
    {"MissingArticle", "articles/07.txt", Edit::Remove, "", "", 0, "missing: an issue has 1 to 15 articles"},
    {"SixteenthArticle", "articles/16.txt", Edit::Append, "", "title: | Nadmiar|\n", 0, "not an article file"},
    // The menu.
    {"HeaderOf28", "menu.txt", Edit::Replace, "numer 1     |", "numer 1    |", -1, "the header is 28 characters; it must be 29"},
    {"HeaderWithoutFourBlanks", "menu.txt", Edit::Replace, "|    Zin", "|   xZin", -1, "begin with four blanks"},
    {"TickerShowsMoreThanItHas", "menu.txt", Edit::Replace, "ticker: 120", "ticker: 121", -1,
     "ticker text 5 shows 121 of 120 characters"},
    {"TickerOver255", "menu.txt", Edit::Replace, "Tekst 254. ", "Tekst 254. --", 5, "ticker text 2 is 256 characters"},
    // The fixture's menu has 12 lines and five texts: the 32768th text is
    // the 32763rd appended, on line 13 + 2 x 32762.
    {"TickerTextsBeyondTheMost", "menu.txt", Edit::Append, "", Tickers(32763), 65537, "ticker text 32768 is one too many"},
    // The intro.
    {"LogoLineOf69", "intro.txt", Edit::Replace, "|           █▄▀", "|          █▄▀", -1,
     "logo-upper line 1 is 69 characters; it must be 70"},
    {"LowerLogoOfFiveLines", "intro.txt", Edit::Replace,
     "  |" + std::string("▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀") + "|\nweb", "web", 6,
     "logo-lower has 5 lines; it must have 6"},
    {"CreditsTitleWithoutBy", "intro.txt", Edit::Replace, "wersja1 by |", "wersja1 xy |", -1, "end in \" by \""},
    {"CreditNameOf4", "intro.txt", Edit::Replace, "credit-fade-by: |XYZ|", "credit-fade-by: |XYZW|", -1,
     "credit-fade-by is 4 characters; it must be 3"},
    {"MissingOutroBanner", "intro.txt", Edit::Replace, "outro-banner:", "# outro-banner:", 1, "no 'outro-banner:' line"},
    // The intro's prompt and the program's words around the texts.
    {"PromptOf19", "intro.txt", Edit::Replace, "|Podaj Hasło do zina:|", "|Podaj Hasło do zin:|", -1,
     "the prompt is 19 characters; it must be 20"},
    {"PromptWithoutColon", "intro.txt", Edit::Replace, "|Podaj Hasło do zina:|", "|Podaj Hasło do zina.|", -1, "end in a colon"},
    {"PromptColourUnderABlank", "intro.txt", Edit::Replace, "|FFFFF 44444 77 77777|", "|FFFFF444444 77 77777|", -1,
     "prompt-colours column 6"},
    {"PromptWithoutColour", "intro.txt", Edit::Replace, "|FFFFF 44444 77 77777|", "|FFFFF 44 44 77 77777|", -1,
     "prompt-colours column 9"},
    {"SavedMessageOf32", "labels.txt", Edit::Replace, "| Plik zapisany", "|Plik zapisany", -1,
     "saved is 32 characters; it must be 33"},
    {"KeyHintOf16", "labels.txt", Edit::Replace, "|DÓŁ/ESCAPE/GÓRA|", "|DÓŁ/ESCAPE/GÓRA!|", -1,
     "key-hint is 16 characters; it must be 1 to 15"},
    {"MissingLabel", "labels.txt", Edit::Replace, "export-next:", "# export-next:", 1, "no 'export-next:' line"},
    {"UnknownLabel", "labels.txt", Edit::Append, "", "export-title: |x|\n", -1, "unknown key 'export-title:'"},
    {"PictureDescriptionOf256", "labels.txt", Edit::Append, "", "picture-description: |" + Repeat('x', 256) + "|\n", -1,
     "picture-description is 256 characters; it must be 1 to 255"},
    {"EmptyPictureDescription", "labels.txt", Edit::Append, "", "picture-description: ||\n", -1,
     "picture-description is 0 characters; it must be 1 to 255"},
    // The English edition: the same rules, its own files named.
    {"EnglishTitleWithoutBlank", "en/articles/01.txt", Edit::Replace, "| Od redakcji|", "|Od redakcji|", -1,
     "the title must begin with a blank"},
    {"EnglishTickerOver255", "en/menu.txt", Edit::Replace, "Tekst 254. ", "Tekst 254. --", 5, "ticker text 2 is 256 characters"},
    {"EnglishMissingArticle", "en/articles/07.txt", Edit::Remove, "", "", 0, "missing: an issue has 1 to 15 articles"},
    {"EnglishPromptOf21", "en/intro.txt", Edit::Replace, "|Enter zine password:|", "|Enter zine password::|", -1,
     "the prompt is 21 characters"},
    {"EnglishSavedMessageOf34", "en/labels.txt", Edit::Replace, "\"TD.BMP\"|", "\"TD.BMP\" |", -1,
     "saved is 34 characters; it must be 33"},
    {"EnglishPictureOnAnotherPage", "en/articles/13.txt", Edit::Replace, "picture: yes", "picture: no", 0,
     "no page has 'picture: yes'", "en/articles"},
    {"EnglishSecondPicturePage", "en/articles/14.txt", Edit::Append, "", "picture: yes\n", -1,
     "a second page with 'picture: yes'"},
    {"EnglishPictureOnPage2", "en/articles/13.txt", Edit::Replace, "page:\npicture: yes", "page:\npage:\npicture: yes", 16,
     "the picture is on page 2 of article 13; in the pl edition it is on page 1 of article 13"},
    {"EnglishMissingFile", "en/labels.txt", Edit::Remove, "", "", 0, "cannot open the file"},
    // The fonts.
    {"GlyphRowOf7", "fonts/screen.txt", Edit::Replace, "glyph 41\n#.......", "glyph 41\n#......", 1108,
     "a glyph row is 8 characters"},
    {"GlyphOf15Rows", "fonts/screen.txt", Edit::Replace, "#.#.#.#.\n", "", 1123, "glyph 41 has 15 rows"},
    {"GlyphOutOfOrder", "fonts/screen.txt", Edit::Replace, "glyph 42", "glyph 43", -1, "glyph 43 where glyph 42 comes next"},
    {"GlyphFFNotBlank", "fonts/screen.txt", Edit::Replace, "glyph FF\n........", "glyph FF\n...#....", 4337,
     "glyph FF of the screen font must be blank"},
    {"NationalOutOfOrder", "fonts/national.txt", Edit::Replace, "glyph 86", "glyph 8D", -1, "glyph 8D where glyph 86 comes next"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class BrokenIssue : public testing::TestWithParam<Fault> { };

TEST_P(BrokenIssue, StopsAtTheFileAndLineWithTheReason)
{
    const Fault& f = GetParam();
    fs::path issue = CopyFixture(f.name);
    fs::path file = issue / f.file;
    int line = f.line;
    if (f.edit == Edit::Remove) {
        // No text is left to count lines in, so the rows that remove a file give their line as 0
        // and expect no line number.
        fs::remove(file);
    } else {
        // Append may name a file the fixture lacks, as the row for articles/16.txt does; it then
        // starts from empty text and WriteAll creates the file.
        std::string text = fs::exists(file) ? ReadAll(file) : std::string();
        size_t at = text.size();
        if (f.edit == Edit::Replace) {
            at = text.find(f.find);
            // Stops the case when the fixture does not hold the text; without it, replace() would
            // throw at npos instead of saying which text was not found.
            ASSERT_NE(at, std::string::npos) << "the fixture has no '" << f.find << "' in " << f.file;
            text.replace(at, f.find.size(), f.with);
        } else {
            text += f.with;
        }
        if (line < 0) line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
        WriteAll(file, text);
    }

    // Lies in the root that CopyFixture has just emptied, so the file can exist afterwards only if
    // this run wrote it.
    fs::path output = issue.parent_path() / "tables.cpp";
    Result run = Contentc(issue, output);
    // Some faults are told at another place than the edit: taking the Polish picture page away is
    // reported in en/articles/13.txt, whose picture then has no counterpart.
    std::string named = (issue / (f.named ? f.named : f.file)).string();
    std::string where = line > 0 ? named + ":" + std::to_string(line) + ": " : named + ": ";

    // A fault within a line also names its column: "file:line:column: ".
    if (line > 0 && run.stderrText.rfind(where, 0) != 0) {
        // where ends in a blank, so where.size() - 1 is the length of "path:15:" and the index at
        // which a column would start. In "path:15:9: " the scan stops just behind the 9.
        const size_t digits = run.stderrText.find_first_not_of("0123456789", where.size() - 1);
        // A column is accepted only if path and line match, at least one digit follows and ": "
        // comes after it. Then where grows to "path:15:9: "; otherwise it stays as it was and the
        // prefix check below fails.
        if (run.stderrText.rfind(named + ":" + std::to_string(line) + ":", 0) == 0 && digits > where.size() - 1
            && run.stderrText.compare(digits, 2, ": ") == 0)
            where = run.stderrText.substr(0, digits + 2);
    }

    EXPECT_EQ(run.status, 1);
    // rfind with position 0 can match only at the very start, so this is a prefix test that
    // doesn't search the rest.
    EXPECT_EQ(run.stderrText.rfind(where, 0), 0u) << run.stderrText << "expected it to begin with " << where;
    EXPECT_NE(run.stderrText.find(f.reason), std::string::npos) << run.stderrText;
    // One line end means one message: the fault must not set off further messages, and the message
    // must end its line.
    EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
    EXPECT_FALSE(fs::exists(output));
}

// Turns each row into a test of its own, named after the row, so a single fault can be run by
// filter.
INSTANTIATE_TEST_SUITE_P(Faults, BrokenIssue, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& param) { return std::string(param.param.name); });

// The limits themselves are allowed: a 76-character line from column 3, the
// longest heading from column 3, code 9 at the start of a line, every code
// above 127 a page may show, a ticker of
// 255, a title of 54, an author of 10, column 78 for a one-character line,
// and a description of the picture of 255.
TEST(Contentc, AcceptsTheLimitsAndWritesTheTables)
{
    fs::path issue = CopyFixture("limits");
    // Each call reads the file again and writes it back, so several edits to one file add up.
    // ASSERT_NE leaves only the lambda, which therefore must return nothing; the test is marked as
    // failed but goes on.
    auto edit = [&](const char* file, const std::string& find, const std::string& with) {
        std::string text = ReadAll(issue / file);
        size_t at = text.find(find);
        ASSERT_NE(at, std::string::npos) << find;
        text.replace(at, find.size(), with);
        WriteAll(issue / file, text);
    };
    // Here the whole text of the line is replaced, so the 76 x's stand alone and end in column 3 +
    // 76 - 1 = 78. The added rows go on rising from 7 to 9, as rows on a page must.
    edit("articles/02.txt", "06 |Tekst artykułu 2.",
         "06 |" + Repeat('x', 76) + "\n07 |{#9}x\n08@78 |x\n09 |ĄąćĆĘęŁłńŃóÓŚśŻżŹź│┤┐└├─┘┌█⌐");
    edit("articles/01.txt", "|Słowo wstępne - zażółć gęślą jaźń|", "|" + Repeat('h', 76) + "|");
    edit("articles/03.txt", "| Kodowanie w asmie|", "| " + Repeat('t', 53) + "|");
    edit("articles/04.txt", "|  Nowak  |", "| Nowakowa |");
    edit("articles/04.txt", "credit: |Nowak|", "credit: |Nowaka|");
    // The text has to grow along with the count: 254 + 1 = 255 characters. Raising only the count
    // would be refused, as 121 of 120 is in the table above.
    edit("menu.txt", "Tekst 254. ", "Tekst 254. -");
    edit("menu.txt", "ticker: 254", "ticker: 255");
    // 13 is the lowest column left for the hint, since columns 1-12 are taken; the table's row
    // with 12 is refused for that.
    edit("articles/05.txt", "credit: |Nowak|", "hint-column: 13\ncredit: |Nowak|");
    edit("labels.txt", "export-nav-bottom:", "picture-description: |" + Repeat('d', 255) + "|\nexport-nav-bottom:");

    fs::path output = issue.parent_path() / "tables.cpp";
    Result run = Contentc(issue, output);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.stderrText, "");
    EXPECT_NE(ReadAll(output).find("ScreenFont"), std::string::npos);
}

// Exit code 2 stands for a wrong call, 1 for an issue that can't be compiled.
TEST(Contentc, BadArgumentsGiveUsage)
{
    int raw = std::system("'" CONTENTC_PATH "' 2>/dev/null");
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    fs::path root = fs::path(testing::TempDir()) / "contentc_nothing";
    // Contentc() puts stderr.txt in the parent of the folder it is given, so root must exist even
    // though no-such-issue must not.
    fs::create_directories(root);
    Result run = Contentc(root / "no-such-issue", root / "tables.cpp");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.stderrText.find("no such folder"), std::string::npos) << run.stderrText;
}

}   // namespace
