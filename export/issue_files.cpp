// issue_files.cpp - issue.txt, the web pages and their stylesheet.
#include "export/issue_files.h"

#include <string_view>

#include "app/intro.h"
#include "platform/codepage.h"
#include "platform/console.h"

namespace {

std::string Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// UTF-8 text broken at blanks into lines of at most `width` characters (a
// longer word stands alone), each ended by a line feed.
std::string Wrapped(std::string_view text, size_t width)
{
    std::string out, line;
    size_t lineChars = 0;
    const auto characters = [](std::string_view word) {
        size_t n = 0;
        for (const char c : word) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
        return n;
    };
    while (!text.empty()) {
        const size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        if (word.empty()) continue;
        const size_t n = characters(word);
        if (lineChars > 0 && lineChars + 1 + n > width) {
            out += line + "\n";
            line.clear();
            lineChars = 0;
        }
        if (lineChars > 0) {
            line += ' ';
            ++lineChars;
        }
        line += word;
        lineChars += n;
    }
    if (lineChars > 0) out += line + "\n";
    return out;
}

std::string PageLabel(const IssueText& issue, int n, int m)
{
    return issue.words.page + " " + std::to_string(n) + "/" + std::to_string(m);
}

std::string ArticleLabel(int k, const ArticleText& article) { return std::to_string(k) + ". " + article.title; }

// The heading a page shows when it differs from the page before it; the
// first page's heading belongs to the article.
const std::string* NewHeading(const ArticleText& article, size_t page)
{
    if (page == 0 || article.pages[page].heading == article.pages[page - 1].heading) return nullptr;
    return &article.pages[page].heading;
}

void AppendHtml(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

std::string Html(std::string_view text)
{
    std::string out;
    AppendHtml(out, text);
    return out;
}

std::string HtmlStart(const IssueText& issue, const std::string& title)
{
    return "<!DOCTYPE html>\n<html lang=\"" + Html(issue.lang) + "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + Html(title)
        + "</title>\n<link rel=\"stylesheet\" href=\"" + kStyleSheetName + "\">\n</head>\n<body>\n";
}

constexpr std::string_view kHtmlEnd = "</body>\n</html>\n";

std::string PictureHtml(const IssueText& issue)
{
    return std::string("<p><img src=\"") + kPictureName + "\" width=\"320\" height=\"200\" alt=\"" + Html(issue.words.picture)
        + "\"></p>\n";
}

// One row of a page: runs of one colour in spans; blanks go with the run
// they follow, so a row has as few spans as its colours allow.
std::string RowHtml(const std::vector<ScreenChar>& row)
{
    std::string out;
    int open = -1;
    for (const ScreenChar& c : row) {
        if (!ShowsBlank(c.code) && c.colour != open) {
            if (open >= 0) out += "</span>";
            open = c.colour;
            out += "<span class=\"c";
            out += std::to_string(open);
            out += "\">";
        }
        AppendHtml(out, CodePageUtf8(c.code));
    }
    if (open >= 0) out += "</span>";
    return out;
}

std::string Nav(const IssueText& issue, int k)
{
    std::string out = std::string("<nav><a href=\"") + kIndexName + "\">" + Html(issue.words.contents) + "</a>";
    if (k > 1) out += " | <a href=\"" + ArticleFileName(k - 1) + "\" rel=\"prev\">" + Html(issue.words.previous) + "</a>";
    if (k < static_cast<int>(issue.articles.size())) {
        out += " | <a href=\"" + ArticleFileName(k + 1) + "\" rel=\"next\">" + Html(issue.words.next) + "</a>";
    }
    return out + "</nav>\n";
}

}   // namespace

IssueText ReadIssue()
{
    IssueText issue;
    const Edition& edition = CurrentEdition();
    issue.lang = edition.code;
    issue.header = Trimmed(TextUtf8(edition.menuHeaderText));
    issue.words = {TextUtf8(edition.exportContents), TextUtf8(edition.exportPrevious), TextUtf8(edition.exportNext),
                   TextUtf8(edition.exportAuthor),   TextUtf8(edition.exportPage),     TextUtf8(edition.exportPicture),
                   TextUtf8(edition.exportTextFile)};
    issue.title = Trimmed(TextUtf8(edition.shortTitle));
    const size_t year = issue.title.rfind(" '");
    issue.name = issue.title.substr(0, year);
    std::string ticker;
    for (const TickerText& text : edition.menuTickerTexts) ticker += text.text.substr(0, text.shownLength);
    issue.ticker = Trimmed(TextUtf8(ticker));
    issue.banner = Trimmed(TextUtf8(edition.outroBanner));

    // The credits as the intro writes them, drawn by its own code.
    SetBackground(0);
    ClearScreen();
    ShowCredits();
    for (int row = 1; row <= 25; ++row) {
        std::vector<ScreenChar> chars = ReadScreenRow(row);
        if (chars.empty()) break;
        issue.credits.push_back(std::move(chars));
    }

    for (int k = 1; k <= ArticleCount(); ++k) {
        const Article& article = CatalogueArticle(k);
        ArticleText text;
        text.title = Trimmed(TextUtf8(article.title));
        text.author = Trimmed(TextUtf8(article.author));
        for (const std::string_view line : article.summary) {
            const std::string words = Trimmed(TextUtf8(line));
            if (words.empty()) continue;
            if (!text.summary.empty()) text.summary += ' ';
            text.summary += words;
        }
        for (int n = 1; n <= PageCount(article); ++n) text.pages.push_back(ReadPageText(article, n));
        issue.articles.push_back(std::move(text));
    }
    for (uint8_t c = 0; c < 16; ++c) issue.colours[c] = ScreenColourCss(c);
    return issue;
}

std::string ArticleFileName(int k)
{
    std::string name = std::to_string(k) + ".html";
    if (k < 10) name.insert(name.begin(), '0');
    return name;
}

std::string IssueTextFile(const IssueText& issue)
{
    // A blank line first: a file that begins with "VOX " is a voxel model to
    // libmagic, and so to file(1), file managers and mail clients.
    std::string out = "\n" + issue.title + " — " + issue.words.textFile + "\n" + issue.header + "\n\n";
    for (const auto& row : issue.credits) out += RowUtf8(row) + "\n";
    out += "\n";
    out += Wrapped(issue.ticker, 78);
    for (size_t k = 0; k < issue.articles.size(); ++k) {
        const ArticleText& article = issue.articles[k];
        out += "\n\n";
        out += ArticleLabel(static_cast<int>(k + 1), article) + "\n" + issue.words.author + ": " + article.author + "\n";
        if (!article.summary.empty()) out += article.summary + "\n";
        if (!article.pages.empty()) out += article.pages[0].heading + "\n";
        for (size_t n = 0; n < article.pages.size(); ++n) {
            out += '\n';
            out += PageLabel(issue, static_cast<int>(n + 1), static_cast<int>(article.pages.size())) + "\n";
            if (const std::string* heading = NewHeading(article, n)) out += *heading + "\n";
            out += "\n";
            for (const auto& row : article.pages[n].rows) out += RowUtf8(row) + "\n";
        }
    }
    return out + "\n\n" + issue.banner + "\n";
}

std::string IndexHtml(const IssueText& issue)
{
    std::string out = HtmlStart(issue, issue.name + " — " + issue.header) + "<h1>" + Html(issue.header) + "</h1>\n";
    out += "<pre class=\"credits\">";
    for (const auto& row : issue.credits) out += RowHtml(row) + "\n";
    out += "</pre>\n<ol class=\"menu\">\n";
    for (size_t k = 0; k < issue.articles.size(); ++k) {
        const ArticleText& article = issue.articles[k];
        out += "<li><a href=\"" + ArticleFileName(static_cast<int>(k + 1)) + "\">" + Html(article.title)
            + "</a> <span class=\"author\">" + Html(article.author) + "</span>\n<p>" + Html(article.summary) + "</p></li>\n";
    }
    out += "</ol>\n<p class=\"ticker\">" + Html(issue.ticker) + "</p>\n" + PictureHtml(issue) + "<p class=\"banner\">"
        + Html(issue.banner) + "</p>\n";
    return out + std::string(kHtmlEnd);
}

std::string ArticleHtml(const IssueText& issue, int k)
{
    const ArticleText& article = issue.articles[static_cast<size_t>(k - 1)];
    const Article& source = CatalogueArticle(k);
    const std::string label = ArticleLabel(k, article);
    std::string out = HtmlStart(issue, issue.name + " — " + label) + Nav(issue, k) + "<h1>" + Html(label)
        + "</h1>\n<p class=\"author\">" + Html(issue.words.author) + ": " + Html(article.author) + "</p>\n<p class=\"summary\">"
        + Html(article.summary) + "</p>\n";
    if (!article.pages.empty()) out += "<h2>" + Html(article.pages[0].heading) + "</h2>\n";
    for (size_t n = 0; n < article.pages.size(); ++n) {
        out += "<h3>" + PageLabel(issue, static_cast<int>(n + 1), static_cast<int>(article.pages.size())) + "</h3>\n";
        if (const std::string* heading = NewHeading(article, n)) out += "<h2>" + Html(*heading) + "</h2>\n";
        out += "<pre class=\"page\">";
        for (const auto& row : article.pages[n].rows) out += RowHtml(row) + "\n";
        out += "</pre>\n";
        if (ArticlePage(source, static_cast<int>(n + 1)).offersPicture) out += PictureHtml(issue);
    }
    return out + Nav(issue, k) + std::string(kHtmlEnd);
}

std::string StyleSheet(const IssueText& issue)
{
    const auto& c = issue.colours;
    std::string out = "/* The look of the text screen: light grey on black, monospace, the 16 text colours. */\n"
                      "body { background: "
        + c[0] + "; color: " + c[7]
        + "; font-family: monospace; max-width: 80ch; margin: 1em auto; padding: 0 1ch; }\n"
          "h1, h2, h3 { font-size: 1em; color: "
        + c[15]
        + "; }\n"
          "h3 { color: "
        + c[7]
        + "; font-weight: normal; }\n"
          "a { color: "
        + c[11]
        + "; }\n"
          "a:visited { color: "
        + c[3]
        + "; }\n"
          ".author { color: "
        + c[14]
        + "; }\n"
          "ol.menu p, .summary { margin: 0 0 1em; }\n"
          "pre { line-height: 1; }\n"
          "pre.page { background: "
        + c[0] + "; border: 1px solid " + c[8]
        + "; padding: 1ch; overflow-x: auto; }\n"
          ".ticker { color: "
        + c[14]
        + "; }\n"
          ".banner { color: "
        + c[7]
        + "; margin-top: 2em; }\n"
          "/* 320x200 filled a 4:3 monitor: its pixels stood taller than wide. */\n"
          "img { image-rendering: pixelated; width: 640px; max-width: 100%; height: auto; aspect-ratio: 4 / 3; }\n";
    for (size_t i = 0; i < c.size(); ++i) out += ".c" + std::to_string(i) + " { color: " + c[i] + "; }\n";
    return out;
}
