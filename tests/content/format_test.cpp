// The format's reader on broken folders held in memory: each fault is told
// at the file, line and column where it is, with what to do, and every
// fault of a folder is told, not only the first.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/format/format.h"
#include "content/loaded_issue.h"

namespace {

namespace fs = std::filesystem;
using namespace issue_format;

// The fixture issue, read once from disk into memory.
MemoryFiles Fixture()
{
    // "DIR" takes the place of the real folder in messages, so the expected texts don't depend on
    // where the fixture lies.
    MemoryFiles files("DIR");
    const DiskFiles disk(FIXTURE_DIR);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(FIXTURE_DIR)) {
        // Only files are put in; folders exist here through the paths of the files under them,
        // such as en/menu.txt.
        if (!e.is_regular_file()) continue;
        const std::string path = fs::relative(e.path(), FIXTURE_DIR).string();
        files.Put(path, disk.Read(path).bytes);
    }
    return files;
}

// One fault and how its first message must read. MissingFile and FolderInAFilesPlace are picked
// out by name in the test, since their empty find would otherwise just put an empty file; renaming
// them changes what is tested.
struct BadFolder {
    const char* name;
    const char* file;   // in the folder
    std::string find, with;   // the first `find` becomes `with`; an empty find: the whole file is `with`
    const char* where;   // how the first fault begins: "DIR/articles/02.txt:15:9: "
    const char* says;   // a part of its message
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }
std::string Repeat(const std::string& s, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// A grey PNG file of width x height pixels.
std::string Png(int width, int height)
{
    png_image image{};
    // libpng's simplified interface requires the version to be set and the other fields to start
    // at zero.
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_GRAY;
    const std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 128);
    std::vector<uint8_t> out(pixels.size() + 4096);
    png_alloc_size_t size = out.size();
    // size goes in as the room in `out` and comes back as the number of bytes written, to which
    // the result is cut. The row stride of 0 means rows without gaps. A failure gives an empty
    // string.
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
}

// Columns in the messages are those of the source line, from 1: in "06 |Tekst" the T is in column
// 5, so a character put after it is in 6. In "06 |Tą{é}st" the brace is the seventh character but
// the eighth byte. A page column is counted otherwise: 77 characters from column 3 end in 79. The
// UTF-16 row passes its length, 6, because a zero byte would end the string early.
const BadFolder kBadFolders[] = {
    {"LineTooLong", "articles/02.txt", "06 |Tekst artykułu 2.", "06 |" + Repeat('x', 77),
     "DIR/articles/02.txt:15: ", "the line ends in column 79; a line ends in column 78 at the latest (1 character too long"},
    {"CodeOutsideThePageSet", "articles/02.txt", "Tekst", "T▓kst",
     "DIR/articles/02.txt:15: ", "code 178 (▓) in a page line: above 127 a page shows only the national letters and"},
    {"LetterOutsideTheCodePage", "articles/02.txt", "Tekst", "Tåkst",
     "DIR/articles/02.txt:15:6: ", "'å' (U+00E5) has no code in the magazine's encoding"},
    {"CurlyQuote", "articles/02.txt", "Tekst", "T\u201Ckst", "DIR/articles/02.txt:15:6: ", "write \" instead"},
    {"Dash", "articles/02.txt", "Tekst", "T\u2014kst", "DIR/articles/02.txt:15:6: ", "write - instead"},
    {"Tab", "articles/02.txt", "Tekst", "T\tkst", "DIR/articles/02.txt:15:6: ", "use blanks"},
    {"MissingPage", "articles/03.txt", "page:\n06", "06", "DIR/articles/03.txt:14: ", "a page line before the first 'page:'"},
    {"TooManyArticles", "articles/16.txt", "", "title: | Nadmiar|\n", "DIR/articles/16.txt: ", "not an article file"},
    {"FileOverTheCap", "articles/04.txt", "", Repeat('#', kMostFileBytes + 1), "DIR/articles/04.txt: ", "over 1 MiB"},
    // Columns count characters, not bytes: 'ą' before the marker is one.
    {"BraceWithALetterInside", "articles/02.txt", "Tekst", "Tą{é}st", "DIR/articles/02.txt:15:7: ", "'{' begins no marker"},
    {"CodeOverTheTop", "articles/02.txt", "Tekst", "Tą{#300}", "DIR/articles/02.txt:15:7: ", "{#300}: a code is 0 to 255"},
    {"InvalidUtf8", "articles/02.txt", "Tekst", "T\xE9kst", "DIR/articles/02.txt:15:6: ", "not valid UTF-8"},
    {"Utf16", "menu.txt", "", std::string("\xFF\xFEh\0e\0", 6), "DIR/menu.txt: ", "not UTF-8 (this looks like UTF-16)"},
    {"FolderInAFilesPlace", "intro.txt", "", "", "DIR/intro.txt: ", "a folder where the file should be"},
    {"MissingFile", "labels.txt", "", "", "DIR/labels.txt: ", "cannot open the file"},
    {"CreditsRowTooWide", "intro.txt", "|PASSWORD CHECKING by |", "|" + Repeat('P', 60) + "|",
     "DIR/intro.txt:", "credits row 2 is 97 characters with its names; it must fit in 80"},
    {"NoLang", "labels.txt", "lang: pl\n", "", "DIR/labels.txt:1: ", "no 'lang:' line"},
    {"WrongLang", "en/labels.txt", "page-label:", "lang: de\npage-label:", "DIR/en/labels.txt:", "a translation's folder"},
    {"NoTickerText", "menu.txt", "", "header: |    Zin testowy, numer 1     |\n",
     "DIR/menu.txt:1: ", "the menu has no ticker text; it needs 1 to 32767"},
    // 32763 more before the fixture's fifth, which is then the 32768th, on
    // line 11 + 2 x 32763.
    {"TooManyTickerTexts", "menu.txt", "ticker: 120", Repeat("ticker:\n  |x|\n", 32763) + "ticker: 120",
     "DIR/menu.txt:65537: ", "ticker text 32768 is one too many: the menu's ticker plays 1 to 32767 texts"},
    {"PngOfTheWrongSize", "picture.png", "", Png(640, 480), "DIR/picture.png: ", "it is 640x480 pixels, not 320x200"},
    {"PngThatIsNone", "picture.png", "", "GIF89a", "DIR/picture.png: ", "it is not a PNG that can be read"},
};

// GoogleTest finds this function by its name and parameter and prints the row's name instead of
// the bytes of the struct.
void PrintTo(const BadFolder& f, std::ostream* os) { *os << f.name; }

class BadFolders : public testing::TestWithParam<BadFolder> { };

TEST_P(BadFolders, NameTheFileAndLineAndSayWhatToDo)
{
    const BadFolder& f = GetParam();
    MemoryFiles files = Fixture();
    const std::string name = f.name;
    if (name == "MissingFile" || name == "FolderInAFilesPlace") {
        // Built anew by copying all files but one. A file put below intro.txt/ then turns that
        // path into a folder.
        MemoryFiles without("DIR");
        for (const auto& [path, bytes] : files.All())
            if (path != f.file) without.Put(path, bytes);
        if (name == "FolderInAFilesPlace") without.Put(std::string(f.file) + "/notes.txt", "");
        files = without;
    } else if (f.find.empty()) {
        // Replaces the whole file or adds a new one, as for articles/16.txt.
        files.Put(f.file, f.with);
    } else {
        std::string text = files.All().at(f.file);
        const size_t at = text.find(f.find);
        ASSERT_NE(at, std::string::npos) << f.find;
        text.replace(at, f.find.size(), f.with);
        files.Put(f.file, text);
    }
    Problems problems;
    // The whole of a folder's check: its texts and its picture.
    EXPECT_FALSE(UseIssueFrom(files, problems));
    // An ASSERT, because front() and back() below need at least one problem.
    ASSERT_FALSE(problems.empty());
    const std::string first = ProblemLine(problems.front());
    EXPECT_EQ(first.rfind(f.where, 0), 0u) << first;
    EXPECT_NE(first.find(f.says), std::string::npos) << first;
    // One edit must give one problem: nothing that merely follows from the fault may be told as
    // well. If there are more, the last is printed.
    EXPECT_EQ(problems.size(), 1u) << ProblemLine(problems.back());
}

INSTANTIATE_TEST_SUITE_P(Table, BadFolders, testing::ValuesIn(kBadFolders),
                         [](const testing::TestParamInfo<BadFolder>& param) { return std::string(param.param.name); });

TEST(Format, TellsEveryFaultOfTheFolder)
{
    MemoryFiles files = Fixture();
    std::string menu = files.All().at("menu.txt");
    // The 13 characters are replaced by 12, which makes the header 28 long instead of 29.
    menu.replace(menu.find("numer 1     |"), 13, "numer 1    |");
    files.Put("menu.txt", menu);
    std::string article = files.All().at("articles/05.txt");
    article.replace(article.find("Tekst"), 5, "T\tkst");
    files.Put("articles/05.txt", article);
    // This file has a title of one character and nothing else, so it may bring more than one
    // problem; hence at least 3 are expected, not exactly 3.
    files.Put("en/articles/07.txt", "title: |x|\n");
    Problems problems;
    LoadIssue(files, problems);
    ASSERT_GE(problems.size(), 3u);
    // Joined into one text, so the checks don't depend on the order in which the problems were
    // found.
    std::string all;
    for (const Problem& p : problems) all += ProblemLine(p) + "\n";
    EXPECT_NE(all.find("DIR/articles/05.txt:"), std::string::npos) << all;
    EXPECT_NE(all.find("DIR/menu.txt:"), std::string::npos) << all;
    EXPECT_NE(all.find("DIR/en/articles/07.txt:1: the title is 1 character"), std::string::npos) << all;
}

TEST(Format, ATickerWithoutACountShowsItAll)
{
    MemoryFiles files = Fixture();
    std::string menu = files.All().at("menu.txt");
    const size_t at = menu.find("ticker: 254");
    ASSERT_NE(at, std::string::npos);
    // Removes the number and keeps the key: "ticker: 254" is 11 characters long.
    menu.replace(at, 11, "ticker:");
    files.Put("menu.txt", menu);
    Problems problems;
    const IssueSource issue = LoadIssue(files, problems);
    ASSERT_TRUE(problems.empty()) << ProblemLine(problems.front());
    const TickerSource& second = issue.editions.front().menu.tickers[1];
    // shown counts bytes of the encoded text, one for each character, not bytes of the UTF-8 file.
    EXPECT_EQ(second.shown, static_cast<int>(second.text.bytes.size()));
}

}   // namespace
