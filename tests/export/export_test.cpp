// vox1 --export DIR: the files it writes, compared with what the program
// shows on its screens, and what it does when DIR cannot take them.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/program.h"
#include "content/issue.h"
#include "content/picture_block.h"
#include "frontend/headless/headless.h"
#include "picture/source.h"
#include "platform/codepage.h"
#include "tests/support/golden.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out, err;
};

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh folder for one test, removed afterwards.
struct Scratch {
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "vox1-export-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(path); }
    fs::path path;
};

// Runs shell commands with their output caught beside the scratch folder.
Outcome Shell(const Scratch& scratch, const std::string& commands)
{
    const fs::path out = scratch.path.string() + ".out", err = scratch.path.string() + ".err";
    const std::string line = "{ " + commands + "; } >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int raw = std::system(line.c_str());
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
    fs::remove(out);
    fs::remove(err);
    return o;
}

// `vox1 ARGS`, after the shell commands `before`.
Outcome Vox1(const Scratch& scratch, const std::string& args, const std::string& before = "")
{
    return Shell(scratch, before + " '" VOX1_PROGRAM "' " + args);
}

const std::vector<std::string> kExportedFiles = {
    "01.html", "02.html", "03.html", "04.html", "05.html", "06.html",     "07.html",    "08.html",   "09.html",     "10.html",
    "11.html", "12.html", "13.html", "14.html", "15.html", "favicon.png", "index.html", "issue.txt", "picture.png", "style.css"};

// Every name in a folder, sorted; sub-folders with a trailing slash.
std::set<std::string> Names(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
    }
    return names;
}

std::map<std::string, std::string> Contents(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : kExportedFiles) files[name] = Slurp(dir / name);
    return files;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// UTF-8 text split into its characters.
std::vector<std::string> Characters(const std::string& text)
{
    std::vector<std::string> chars;
    for (const char c : text) {
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) chars.emplace_back();
        chars.back() += c;
    }
    return chars;
}

std::string Joined(const std::vector<std::string>& chars, size_t from, size_t to)
{
    std::string text;
    for (size_t i = from; i < to && i < chars.size(); ++i) text += chars[i];
    return text;
}

std::string RightTrimmed(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Every page in reading order: its article, its number and the headless
// screen that shows it.
struct ShownPage {
    int article, page, pages;
    Snapshot screen;
};

// The menu acts on the last of the keys waiting when it looks, so every key
// waits for a snapshot of what the one before it did; the snapshots of the
// menu are left out.
std::vector<ShownPage> ShowEveryPage()
{
    std::string script = "Enter snap";
    std::vector<bool> isPage = {false};
    std::vector<ShownPage> shown;
    for (int k = 1; k <= ArticleCount(); ++k) {
        for (int i = 1; i < k; ++i) script += " Down snap";
        isPage.insert(isPage.end(), static_cast<size_t>(k - 1), false);
        const int m = PageCount(CatalogueArticle(k));
        for (int n = 1; n <= m; ++n) {
            script += n == 1 ? " Enter snap" : " Down snap";
            isPage.push_back(true);
            shown.push_back({k, n, m, {}});
        }
        script += " Esc snap";
        isPage.push_back(false);
    }
    const std::vector<Snapshot> snaps = Snaps(RunScript(script, RunMagazine));
    size_t next = 0;
    for (size_t snap = 0; snap < snaps.size() && snap < isPage.size(); ++snap) {
        if (isPage[snap]) shown[next++].screen = snaps[snap];
    }
    EXPECT_EQ(next, shown.size());
    return shown;
}

// The text area of a screen (columns 2-78 of rows 5-21) as the export
// should give it: trailing blanks cut, from the first row with text to the
// last.
std::vector<std::string> TextArea(const Snapshot& screen)
{
    std::vector<std::string> rows;
    for (int row = 5; row <= 21; ++row) rows.push_back(RightTrimmed(Joined(Characters(screen.rows[row - 1]), 1, 78)));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    while (!rows.empty() && rows.front().empty()) rows.erase(rows.begin());
    return rows;
}

// issue.txt's pages in order: the "strona n/m" label and the lines under
// it. Page lines are empty or begin with the blank of column 2; anything
// else starts the next part.
std::vector<std::pair<std::string, std::vector<std::string>>> TextPages(const std::string& text)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> pages;
    const std::vector<std::string> lines = Lines(text);
    const std::regex label("strona [0-9]+/[0-9]+");
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!std::regex_match(lines[i], label)) continue;
        auto& page = pages.emplace_back(lines[i], std::vector<std::string>{});
        size_t j = i + 1;
        while (j < lines.size() && !lines[j].empty()) ++j;   // a heading that changed
        for (++j; j < lines.size() && (lines[j].empty() || lines[j][0] == ' '); ++j) page.second.push_back(lines[j]);
        while (!page.second.empty() && page.second.back().empty()) page.second.pop_back();
    }
    return pages;
}

// One <pre> of a web page read back: its lines, and per character the
// colour class it stands in (-1 outside any span).
struct PreBlock {
    std::vector<std::string> lines{""};
    std::vector<std::vector<int>> colours{{}};
};

std::vector<PreBlock> PreBlocks(const std::string& html, const std::string& cls = "page")
{
    std::vector<PreBlock> blocks;
    const std::string open = "<pre class=\"" + cls + "\" tabindex=\"0\">";
    for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
        at += open.size();
        const size_t end = html.find("</pre>", at);
        PreBlock& block = blocks.emplace_back();
        int colour = -1;
        const auto put = [&](const std::string& bytes) {
            block.lines.back() += bytes;
            block.colours.back().push_back(colour);
        };
        for (size_t i = at; i < end; ++i) {
            const char c = html[i];
            if (c == '<') {
                const size_t close = html.find('>', i);
                const std::string tag = html.substr(i + 1, close - i - 1);
                colour = tag.rfind("span class=\"c", 0) == 0 ? std::stoi(tag.substr(13)) : -1;
                i = close;
            } else if (c == '&') {
                const size_t semi = html.find(';', i);
                const std::string entity = html.substr(i, semi - i + 1);
                put(entity == "&amp;" ? "&" : entity == "&lt;" ? "<" : entity == "&gt;" ? ">" : entity == "&quot;" ? "\"" : "?");
                i = semi;
            } else if (c == '\n') {
                block.lines.emplace_back();
                block.colours.emplace_back();
            } else if ((static_cast<uint8_t>(c) & 0xC0) == 0x80) {
                block.lines.back() += c;
            } else {
                put(std::string(1, c));
            }
        }
        if (block.lines.back().empty()) {
            block.lines.pop_back();
            block.colours.pop_back();
        }
        at = end;
    }
    return blocks;
}

std::string HtmlEscaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : std::string(1, c);
    }
    return out;
}

std::string ArticleFile(int k) { return (k < 10 ? "0" : "") + std::to_string(k) + ".html"; }

class Export : public ::testing::Test {
protected:
    Scratch scratch;
    fs::path dir = scratch.path / "issue";

    void ExportOnce()
    {
        const Outcome o = Vox1(scratch, "--export '" + dir.string() + "'");
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, "vox1: exported 20 files into '" + dir.string() + "'\n");
        EXPECT_EQ(o.err, "");
    }
};

TEST_F(Export, EveryPageIsTheTextAndColoursOfItsScreen)
{
    ExportOnce();
    const std::string text = Slurp(dir / "issue.txt");
    // UTF-8 lines and nothing else: no control byte but the line feed.
    for (const char c : text) ASSERT_TRUE(static_cast<uint8_t>(c) >= 0x20 || c == '\n') << int(c);
    EXPECT_EQ(text.find("\x7F"), std::string::npos);
    EXPECT_EQ(std::regex_search(text, std::regex("\xC2[\x80-\x9F]")), false);
    EXPECT_EQ(text.back(), '\n');

    const std::vector<ShownPage> shown = ShowEveryPage();
    const auto textPages = TextPages(text);
    ASSERT_EQ(textPages.size(), shown.size());
    ASSERT_EQ(shown.size(), 41u);
    std::map<int, std::vector<PreBlock>> htmlPages;
    for (size_t i = 0; i < shown.size(); ++i) {
        const ShownPage& page = shown[i];
        SCOPED_TRACE("article " + std::to_string(page.article) + " page " + std::to_string(page.page));
        const std::vector<std::string> expected = TextArea(page.screen);
        EXPECT_EQ(textPages[i].first, "strona " + std::to_string(page.page) + "/" + std::to_string(page.pages));
        EXPECT_EQ(textPages[i].second, expected);

        // The screen's heading heads the article in issue.txt and in its web page.
        const std::string heading = RightTrimmed(Joined(Characters(page.screen.rows[1]), 2, 80));
        const std::string trimmedHeading = heading.substr(heading.find_first_not_of(' '));
        EXPECT_NE(text.find("\n" + trimmedHeading + "\n"), std::string::npos);
        const std::string html = Slurp(dir / ArticleFile(page.article));
        EXPECT_NE(html.find(">" + HtmlEscaped(trimmedHeading) + "<"), std::string::npos);

        if (!htmlPages.count(page.article)) htmlPages[page.article] = PreBlocks(html);
        const std::vector<PreBlock>& blocks = htmlPages[page.article];
        ASSERT_EQ(blocks.size(), static_cast<size_t>(page.pages));
        const PreBlock& block = blocks[static_cast<size_t>(page.page - 1)];
        EXPECT_EQ(block.lines, expected);
        // Every character that shows stands in the class of its cell's colour.
        int firstRow = 5;
        while (firstRow <= 21 && RightTrimmed(Joined(Characters(page.screen.rows[firstRow - 1]), 1, 78)).empty()) ++firstRow;
        for (size_t line = 0; line < block.lines.size(); ++line) {
            const std::vector<std::string> chars = Characters(block.lines[line]);
            for (size_t c = 0; c < chars.size(); ++c) {
                if (chars[c] == " ") continue;
                const int column = static_cast<int>(c) + 2, row = firstRow + static_cast<int>(line);
                EXPECT_EQ(block.colours[line][c], page.screen.Attr(column, row) & 0x0F) << "column " << column << " row " << row;
            }
        }
    }
}

// What the intro, the menu's ticker and the outro show is in the export
// too, in the order the program shows it: the credits (text and colours as
// their screen has them) before the articles, then the ticker's message,
// the banner last.
TEST_F(Export, CreditsTickerAndBannerAreWhereTheProgramShowsThem)
{
    ExportOnce();
    Snapshot credits, outro;
    std::string error;
    ASSERT_TRUE(ReadScreen("intro-credits", credits, error)) << error;
    ASSERT_TRUE(ReadScreen("outro", outro, error)) << error;
    std::vector<std::string> creditRows;
    for (int row = 1; row <= 25 && !RightTrimmed(credits.rows[row - 1]).empty(); ++row)
        creditRows.push_back(RightTrimmed(credits.rows[row - 1]));
    ASSERT_EQ(creditRows.size(), 5u);
    const std::string banner = RightTrimmed(outro.rows[0]);
    std::string ticker;
    for (const TickerText& t : Editions()[0].menuTickerTexts)
        for (const char c : t.text.substr(0, t.shownLength)) ticker += CodePageUtf8(static_cast<uint8_t>(c));
    ticker = RightTrimmed(ticker);

    const std::string text = Slurp(dir / "issue.txt");
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "VOX #1 '96 — wydanie tekstowe");
    EXPECT_EQ(lines[2], "VOX #1 - spis treści zina");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 9), creditRows);
    EXPECT_EQ(lines.back(), banner);
    // The ticker's message whole, wrapped at blanks, before the first article.
    const size_t firstArticle = text.find("\n1. ");
    const size_t tickerAt = text.find("\n\n", text.find(creditRows.back())) + 2;
    std::string wrapped = text.substr(tickerAt, text.find("\n\n", tickerAt) - tickerAt);
    for (const std::string& line : Lines(wrapped)) EXPECT_LE(Characters(line).size(), 78u) << line;
    std::replace(wrapped.begin(), wrapped.end(), '\n', ' ');
    EXPECT_EQ(wrapped, ticker);
    EXPECT_LT(tickerAt, firstArticle);

    const std::string index = Slurp(dir / "index.html");
    const std::vector<PreBlock> shown = PreBlocks(index, "credits");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].lines, creditRows);
    for (size_t line = 0; line < creditRows.size(); ++line) {
        const std::vector<std::string> chars = Characters(creditRows[line]);
        for (size_t c = 0; c < chars.size(); ++c) {
            if (chars[c] == " ") continue;
            const int column = static_cast<int>(c) + 1, row = static_cast<int>(line) + 1;
            EXPECT_EQ(shown[0].colours[line][c], credits.Attr(column, row) & 0x0F) << column << "," << row;
        }
    }
    const size_t menuEnd = index.find("</ol>"), tickerHtml = index.find(">" + HtmlEscaped(ticker) + "<");
    const size_t picture = index.find("<img"), bannerHtml = index.find(">" + HtmlEscaped(banner) + "<");
    EXPECT_LT(index.find("<pre class=\"credits\" tabindex=\"0\">"), index.find("<ol"));
    EXPECT_LT(menuEnd, tickerHtml);
    EXPECT_NE(tickerHtml, std::string::npos);
    EXPECT_LT(tickerHtml, picture);
    EXPECT_LT(picture, bannerHtml);
    EXPECT_NE(bannerHtml, std::string::npos);
}

// issue.txt is text to the tools that sniff a file's content, in both
// editions: not taken for some binary format by its first bytes.
TEST_F(Export, TheTextEditionIsTextToFile)
{
    for (const char* option : {"", "--lang en"}) {
        SCOPED_TRACE(option);
        const Outcome o = Vox1(scratch, "--export '" + dir.string() + "' " + option);
        ASSERT_EQ(o.status, 0) << o.err;
        const std::string path = "'" + (dir / "issue.txt").string() + "'";
        const Outcome kind = Shell(scratch, "file -b " + path);
        EXPECT_EQ(kind.status, 0) << kind.err;
        EXPECT_NE(kind.out.find("UTF-8 text"), std::string::npos) << kind.out;
        const Outcome mime = Shell(scratch, "file -b --mime " + path);
        EXPECT_EQ(mime.out, "text/plain; charset=utf-8\n") << mime.err;
    }
}

// Each page's title names the magazine and the article; the picture keeps
// the 4:3 of the monitor it was drawn for with its pixels sharp (laid out
// at its own 16:10, 320x200, and stretched by 1.2 into a 4:3 box), and the
// lines of <pre> leave no gaps between rows of box characters.
TEST_F(Export, TitlesAndTheLookOfPictureAndBoxes)
{
    ExportOnce();
    for (int k = 1; k <= ArticleCount(); ++k) {
        std::string title;
        for (const char c : CatalogueArticle(k).title) title += CodePageUtf8(static_cast<uint8_t>(c));
        title = title.substr(title.find_first_not_of(' '));
        const std::string html = Slurp(dir / ArticleFile(k));
        EXPECT_NE(html.find("<title>VOX #1 — " + std::to_string(k) + ". " + HtmlEscaped(RightTrimmed(title)) + "</title>"),
                  std::string::npos)
            << k;
    }
    EXPECT_NE(Slurp(dir / "13.html").find("<title>VOX #1 — 13. Obrazek numeru"), std::string::npos);

    const std::string css = Slurp(dir / "style.css");
    const auto rule = [&](const std::string& selector) {
        const size_t at = css.find("\n" + selector + " {");
        return at == std::string::npos ? std::string() : css.substr(at, css.find('}', at) - at);
    };
    const std::string box = rule(".picture"), img = rule(".picture img");
    EXPECT_NE(box.find("aspect-ratio: 4 / 3;"), std::string::npos) << box;
    EXPECT_NE(img.find("image-rendering: pixelated;"), std::string::npos) << img;
    EXPECT_NE(img.find("height: auto;"), std::string::npos) << img;
    EXPECT_NE(img.find(" width: 100%;"), std::string::npos) << img;
    EXPECT_NE(img.find("transform: scaleY(1.2);"), std::string::npos) << img;   // 16:10 to 4:3
    EXPECT_NE(img.find("transform-origin: top;"), std::string::npos) << img;
    EXPECT_EQ(css.find("aspect-ratio"), css.rfind("aspect-ratio")) << "one aspect ratio, the box's";
    // Every picture stands in such a box, at its own size.
    for (const std::string name : {"index.html", "13.html"}) {
        const std::string html = Slurp(dir / name);
        EXPECT_NE(html.find("<p class=\"picture\"><img src=\"picture.png\" width=\"320\" height=\"200\" alt=\""),
                  std::string::npos)
            << name;
        EXPECT_EQ(html.find("<img"), html.rfind("<img")) << name;
        // Said in words for those who cannot see it, not only named.
        EXPECT_NE(html.find("height=\"200\" alt=\"Chromowane litery VOX 1"), std::string::npos) << name;
    }
    EXPECT_NE(rule("pre").find("line-height: 1;"), std::string::npos) << css;
    EXPECT_NE(rule("pre").find("overflow-x: auto;"), std::string::npos) << css;
    EXPECT_EQ(css.find("line-height"), css.rfind("line-height")) << "one line height, the one of <pre>";
}

// An sRGB colour "#rrggbb" with the web's contrast measure and its hue.
struct Rgb8 {
    double r, g, b;   // 0-1
};

Rgb8 ParseCss(const std::string& css)
{
    const auto c = [&](size_t at) { return std::stoi(css.substr(at, 2), nullptr, 16) / 255.0; };
    return {c(1), c(3), c(5)};
}

double ContrastOf(const Rgb8& a, const Rgb8& b)
{
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const auto luminance = [&](const Rgb8& c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double HueDegrees(const Rgb8& c)
{
    return std::fmod(std::atan2(std::sqrt(3.0) * (c.g - c.b), 2 * c.r - c.g - c.b) * 180 / M_PI + 360, 360);
}

// The VGA's 16 text colours as the BIOS sets them up.
const char* const kVgaColours[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
                                     "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// What the web's validators and audits ask of every page: a viewport for
// phones, a description, the favicon (the program's 32-pixel icon, as the
// icon generator draws it for the desktop), the page's content in <main>,
// each <nav> named and no two alike. The text colours are the screen's
// where they read at 4.5:1 on the black, else a lighter shade of the same
// hue that does, and no lighter than needed.
TEST_F(Export, PagesAreWhatTheWebExpects)
{
    ExportOnce();
    for (const std::string& name : kExportedFiles) {
        if (!name.ends_with(".html")) continue;
        SCOPED_TRACE(name);
        const std::string html = Slurp(dir / name);
        const size_t headEnd = html.find("</head>");
        ASSERT_NE(headEnd, std::string::npos);
        const std::string head = html.substr(0, headEnd);
        EXPECT_NE(head.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), std::string::npos);
        std::smatch description;
        ASSERT_TRUE(std::regex_search(head, description, std::regex("<meta name=\"description\" content=\"([^\"]{20,})\">")));
        EXPECT_NE(head.find("<link rel=\"icon\" href=\"favicon.png\" type=\"image/png\">"), std::string::npos);
        const size_t main = html.find("<main>"), mainEnd = html.find("</main>");
        ASSERT_NE(main, std::string::npos);
        EXPECT_EQ(html.find("<main>", main + 1), std::string::npos);
        EXPECT_LT(main, html.find("<h1>"));
        EXPECT_LT(html.rfind("</pre>") == std::string::npos ? html.rfind("</p>") : html.rfind("</pre>"), mainEnd);
        std::set<std::string> labels;
        int navs = 0;
        for (size_t at = html.find("<nav"); at != std::string::npos; at = html.find("<nav", at + 1)) {
            ++navs;
            std::smatch label;
            const std::string tag = html.substr(at, html.find('>', at) - at + 1);
            ASSERT_TRUE(std::regex_match(tag, label, std::regex("<nav aria-label=\"([^\"]+)\">"))) << tag;
            labels.insert(label[1]);
            EXPECT_TRUE(at < main || at > mainEnd) << "a <nav> inside <main>";
        }
        EXPECT_EQ(navs, name == "index.html" ? 0 : 2);
        EXPECT_EQ(labels.size(), static_cast<size_t>(navs));
        // A <pre> wider than a phone scrolls sideways, and the keyboard
        // reaches it to scroll it.
        const std::regex pre("<pre[^>]*>");
        int pres = 0;
        for (std::sregex_iterator it(html.begin(), html.end(), pre), end; it != end; ++it, ++pres)
            EXPECT_NE(it->str().find(" tabindex=\"0\""), std::string::npos) << it->str();
        EXPECT_GE(pres, 1);
    }
    // An article's summary is its description.
    std::string summary;
    for (const std::string_view line : CatalogueArticle(2).summary) {
        std::string words;
        for (const char c : line) words += CodePageUtf8(static_cast<uint8_t>(c));
        words = RightTrimmed(words);
        if (words.find_first_not_of(' ') == std::string::npos) continue;
        summary += (summary.empty() ? "" : " ") + words.substr(words.find_first_not_of(' '));
    }
    EXPECT_NE(Slurp(dir / "02.html").find("<meta name=\"description\" content=\"" + HtmlEscaped(summary) + "\">"),
              std::string::npos)
        << summary;

    EXPECT_EQ(Slurp(dir / "favicon.png"), Slurp(VOX1_ICON_32)) << "not the program's 32-pixel icon";

    const std::string css = Slurp(dir / "style.css");
    const std::regex colourRule("\n([^{}\n]+) \\{[^}]*[^-]color: (#[0-9a-f]{6});");
    std::smatch body;
    ASSERT_TRUE(std::regex_search(css, body, std::regex("\nbody \\{ background: (#[0-9a-f]{6}); color: (#[0-9a-f]{6});")));
    const Rgb8 background = ParseCss(body[1]);
    EXPECT_EQ(body[1], kVgaColours[0]);
    int rules = 0;
    for (std::sregex_iterator it(css.begin(), css.end(), colourRule), end; it != end; ++it) {
        const std::string selector = (*it)[1], colour = (*it)[2];
        SCOPED_TRACE(selector + " " + colour);
        ++rules;
        if (selector == ".c0") {
            EXPECT_EQ(colour, kVgaColours[0]);   // black on black, as the screen hides it
            continue;
        }
        EXPECT_GE(ContrastOf(ParseCss(colour), background), 4.5);
    }
    EXPECT_GE(rules, 16 + 6);
    for (int i = 1; i < 16; ++i) {
        SCOPED_TRACE(i);
        std::smatch shown;
        ASSERT_TRUE(std::regex_search(css, shown, std::regex("\n\\.c" + std::to_string(i) + " \\{ color: (#[0-9a-f]{6}); \\}")));
        const Rgb8 vga = ParseCss(kVgaColours[i]), text = ParseCss(shown[1]);
        if (ContrastOf(vga, background) >= 4.5) {
            EXPECT_EQ(shown[1], kVgaColours[i]);
            continue;
        }
        // Lighter, of the same hue (greys stay grey), and just readable: a
        // step of 1/255 darker in every channel would not be.
        EXPECT_GT(text.r + text.g + text.b, vga.r + vga.g + vga.b);
        const bool grey = vga.r == vga.g && vga.g == vga.b;
        if (grey) {
            EXPECT_TRUE(text.r == text.g && text.g == text.b);
        } else {
            EXPECT_NEAR(HueDegrees(text), HueDegrees(vga), 1.0);
        }
        const Rgb8 darker{std::max(0.0, text.r - 2 / 255.0), std::max(0.0, text.g - 2 / 255.0),
                          std::max(0.0, text.b - 2 / 255.0)};
        EXPECT_LT(ContrastOf(darker, background), 4.5);
    }
}

// A PNG file as it is stored: no conversion of colours or bit depths.
struct StoredPng {
    uint32_t width = 0, height = 0;
    int colourType = -1, bitDepth = 0;
    std::vector<png_color> palette;
    std::vector<std::vector<uint8_t>> rows;
};

StoredPng ReadStoredPng(const fs::path& path)
{
    StoredPng image;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        image.width = png_get_image_width(png, info);
        image.height = png_get_image_height(png, info);
        image.colourType = png_get_color_type(png, info);
        image.bitDepth = png_get_bit_depth(png, info);
        png_colorp palette = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &palette, &entries) != 0) image.palette.assign(palette, palette + entries);
        png_bytepp rows = png_get_rows(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        for (uint32_t y = 0; y < image.height; ++y) image.rows.emplace_back(rows[y], rows[y] + rowBytes);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return image;
}

// The PNG's palette is the BMP's colour table at its full 8 bits, and its
// pixels are what the picture viewer shows, top row first.
TEST_F(Export, PictureIsTheIssuesPicturePixelForPixel)
{
    ExportOnce();
    const StoredPng png = ReadStoredPng(dir / "picture.png");
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 200u);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bitDepth, 8);
    ASSERT_EQ(png.palette.size(), 256u);
    ASSERT_EQ(png.rows.size(), 200u);

    const std::string program = Slurp(VOX1_PROGRAM);
    const std::string bmp = program.substr(program.size() - kPictureBlockBytes);
    for (size_t i = 0; i < 256; ++i) {
        const size_t at = kPictureHeaderBytes + 4 * i;
        EXPECT_EQ(png.palette[i].red, static_cast<uint8_t>(bmp[at + 2])) << i;
        EXPECT_EQ(png.palette[i].green, static_cast<uint8_t>(bmp[at + 1])) << i;
        EXPECT_EQ(png.palette[i].blue, static_cast<uint8_t>(bmp[at])) << i;
    }

    // The picture page, then w: the viewer waits with the picture on screen.
    OverridePictureSource(VOX1_PROGRAM);
    const std::vector<Snapshot> snaps
        = Snaps(RunScript("Enter snap " + Repeat("Down snap", PictureArticle() - 1) + "Enter snap w snap", RunMagazine));
    OverridePictureSource("");
    ASSERT_FALSE(snaps.empty());
    const Snapshot& viewer = snaps.back();
    ASSERT_EQ(viewer.pixels.size(), 64'000u);
    int differing = 0;
    for (size_t y = 0; y < 200; ++y) {
        for (size_t x = 0; x < 320; ++x) differing += png.rows[y][x] != viewer.pixels[y * 320 + x];
    }
    EXPECT_EQ(differing, 0);
}

// Every page is clean HTML for tidy, and every link and picture in the site
// names a file the export wrote.
TEST_F(Export, SiteIsCleanHtmlWithWorkingLinks)
{
    ExportOnce();
    const std::regex reference("(?:href|src)=\"([^\"]*)\"");
    std::set<std::string> linked;
    for (const std::string& name : kExportedFiles) {
        if (!name.ends_with(".html")) continue;
        SCOPED_TRACE(name);
        const Outcome tidy = Shell(scratch, "tidy -e -q '" + (dir / name).string() + "'");
        EXPECT_EQ(tidy.status, 0) << tidy.out << tidy.err;
        EXPECT_EQ(tidy.out + tidy.err, "");
        const std::string html = Slurp(dir / name);
        for (std::sregex_iterator it(html.begin(), html.end(), reference), end; it != end; ++it) {
            const std::string target = (*it)[1];
            EXPECT_TRUE(fs::is_regular_file(dir / target)) << target;
            linked.insert(target);
        }
    }
    // The index reaches every article, and the articles the stylesheet and the picture.
    for (const std::string& name : kExportedFiles) {
        if (name != "issue.txt") {
            EXPECT_TRUE(linked.count(name)) << name;
        }
    }
    const std::string second = Slurp(dir / "02.html");
    EXPECT_NE(second.find("href=\"01.html\""), std::string::npos);
    EXPECT_NE(second.find("href=\"03.html\""), std::string::npos);
    EXPECT_NE(second.find("href=\"index.html\""), std::string::npos);
}

// A second export replaces the export's own files and nothing else; the
// folder and its parents are made when missing.
TEST_F(Export, ReexportReplacesOnlyItsOwnFiles)
{
    dir = scratch.path / "new" / "deeper" / "issue";
    ExportOnce();
    const auto first = Contents(dir);
    std::ofstream(dir / "notes.txt") << "mine\n";
    fs::create_directory(dir / "old");
    std::ofstream(dir / "old" / "issue.txt") << "an older issue\n";
    std::ofstream(dir / "issue.txt") << "edited by hand\n";
    fs::remove(dir / "03.html");

    ExportOnce();
    EXPECT_EQ(Contents(dir), first);
    EXPECT_EQ(Slurp(dir / "notes.txt"), "mine\n");
    EXPECT_EQ(Slurp(dir / "old" / "issue.txt"), "an older issue\n");
    std::set<std::string> expected(kExportedFiles.begin(), kExportedFiles.end());
    expected.insert({"notes.txt", "old/"});
    EXPECT_EQ(Names(dir), expected);
}

struct FaultCase {
    const char* what;
    const char* target;   // under the scratch folder unless absolute
    const char* reason;   // the system's words in the message, where they are certain
    const char* before;   // shell commands before vox1 runs
};

// Each fault: exit 74, one line on standard error naming the path and the
// reason, nothing on standard output, and the folder as it was: no
// temporary file, an earlier export whole, a file in the folder's place kept.
TEST_F(Export, FaultsLeaveEverythingAsItWas)
{
    const FaultCase cases[] = {
        {"a file where the folder should be", "issue/issue.txt", "Not a directory", ""},
        {"a folder that cannot be made under a file", "issue/issue.txt/deeper", "Not a directory", ""},
        {"a folder no file can be made in, even by root", "/proc", "", ""},
        {"a disk that fills up half way", "issue", "File too large", "trap '' XFSZ; ulimit -f 16;"},
    };
    ExportOnce();
    const auto earlier = Contents(dir);
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = c.target[0] == '/' ? c.target : (scratch.path / c.target).string();
        const Outcome o = Vox1(scratch, "--export '" + target + "'", c.before);
        EXPECT_EQ(o.status, 74);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_NE(o.err.find("'" + target), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(std::string("': ") + c.reason), std::string::npos) << o.err;
        EXPECT_EQ(Contents(dir), earlier);
        EXPECT_EQ(Names(dir), std::set<std::string>(kExportedFiles.begin(), kExportedFiles.end()));
    }
    EXPECT_FALSE(fs::exists("/proc/issue.txt"));
}

// --check says in one line whether the picture at the end of the executable
// is the one the build appended, header and body; the export refuses a
// damaged one the same way. The magazine itself checks only the header, so
// a damaged body is still shown by w.
TEST_F(Export, CheckAndExportRefuseADamagedPicture)
{
    struct Case {
        const char* what;
        std::string damage;   // shell commands on the copy "v"
        int status;
        const char* says;
    };
    const std::string end = "$(( $(stat -c%s v) - ";
    const Case cases[] = {
        {"the picture as built", "true", 0, "vox1: ok: the picture at the end of "},
        {"a changed pixel", "printf Z | dd of=v bs=1 conv=notrunc status=none seek=" + end + "20000 ))", 66,
         " holds a damaged picture: its 65078 bytes give CRC-32 "},
        {"a changed header", "printf XM | dd of=v bs=1 conv=notrunc status=none seek=" + end + "65078 ))", 66,
         " holds no intact picture at its end: the last 65078 bytes do not begin with"},
        {"no seal before it", "tail -c 65078 v > p && head -c -65086 v > w && cat p >> w && mv w v && chmod +x v", 66,
         " carries no checksum of its picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string copy = "cd '" + scratch.path.string() + "' && cp '" VOX1_PROGRAM "' v && chmod +x v && " + c.damage;
        const Outcome check = Shell(scratch, copy + " && ./v --check");
        EXPECT_EQ(check.status, c.status);
        const std::string& line = c.status == 0 ? check.out : check.err;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_EQ((c.status == 0 ? check.err : check.out), "");
        if (c.status == 0) continue;
        const Outcome exported = Shell(scratch, "cd '" + scratch.path.string() + "' && ./v --export issue");
        EXPECT_EQ(exported.status, 66);
        EXPECT_NE(exported.err.find(c.says), std::string::npos) << exported.err;
        EXPECT_FALSE(fs::exists(dir));
    }
    // The damaged body: w shows it, as the program always did, until the script ends.
    const Outcome shown
        = Shell(scratch,
                "cd '" + scratch.path.string() + "' && cp '" VOX1_PROGRAM "' v && "
                    + "printf Z | dd of=v bs=1 conv=notrunc status=none seek=" + end + "20000 )) && "
                    + "./v --headless --keys 'Enter " + Repeat("Down wait:200", PictureArticle() - 1) + "Enter w snap'");
    EXPECT_EQ(shown.status, 124) << shown.err;
    EXPECT_EQ(Shell(scratch, "'" VOX1_PROGRAM "' --check --export x").status, 2);
}

// --export runs nothing else: beside an option that runs the program it is
// a usage error, and nothing is written.
TEST_F(Export, WithAnOptionThatRunsTheProgramIsAUsageError)
{
    for (const char* other : {"--headless --keys Esc", "--window", "--terminal", "--fullscreen", "--aspect-43"}) {
        SCOPED_TRACE(other);
        const Outcome o = Vox1(scratch, "--export '" + dir.string() + "' " + other);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find("--export"), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(dir));
    }
}

}   // namespace
