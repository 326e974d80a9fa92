// issue_files.cpp - issue.txt, the web pages and their stylesheet.
#include "export/issue_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/intro.h"
#include "platform/codepage.h"
#include "platform/console.h"

namespace {

std::string Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    // A text of blanks alone, or an empty one, ends here: substr with a start of npos would throw.
    if (first == std::string_view::npos) return {};
    // For "  ab " the first letter is at 2 and the last at 3, so 3 - 2 + 1 = 2 characters are
    // kept.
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
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so a two-byte letter adds 1 and the
        // width is measured in characters, not bytes.
        for (const char c : word) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
        return n;
    };
    while (!text.empty()) {
        const size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        // Two blanks in a row yield an empty word between them; skipping it makes any run of
        // blanks count as one.
        if (word.empty()) continue;
        const size_t n = characters(word);
        // The 1 is the blank before the word. At width 78 a line of 70 takes a word of 7 (70 + 1 +
        // 7 = 78), while a word of 8 starts a new line. Testing lineChars first keeps an overlong
        // word from putting out an empty line ahead of itself.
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
    // Page 0 is tested first because page - 1 would wrap around there. The pointer returned leads
    // into `article` and lasts no longer than it does.
    if (page == 0 || article.pages[page].heading == article.pages[page - 1].heading) return nullptr;
    return &article.pages[page].heading;
}

// Bytes from 80h up pass unchanged, so UTF-8 letters stay whole. The double quote is escaped but
// the apostrophe is not: text put into an attribute needs double quotes around it.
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

// The head of a page: its title and description, sized for the device's
// screen, with the stylesheet and the program's icon.
std::string HtmlStart(const IssueText& issue, const std::string& title, const std::string& description)
{
    return "<!DOCTYPE html>\n<html lang=\"" + Html(issue.lang) + "\">\n<head>\n<meta charset=\"utf-8\">\n"
        + "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" + Html(title)
        + "</title>\n<meta name=\"description\" content=\"" + Html(description) + "\">\n<link rel=\"icon\" href=\"" + kFaviconName
        + "\" type=\"image/png\">\n<link rel=\"stylesheet\" href=\"" + kStyleSheetName + "\">\n</head>\n<body>\n";
}

constexpr std::string_view kHtmlEnd = "</body>\n</html>\n";

// The page's own content, between the links around it.
constexpr std::string_view kMainStart = "<main>\n";
constexpr std::string_view kMainEnd = "</main>\n";

std::string PictureHtml(const IssueText& issue)
{
    return std::string("<p class=\"picture\"><img src=\"") + kPictureName + "\" width=\"320\" height=\"200\" alt=\""
        + Html(issue.words.picture) + "\"></p>\n";
}

// A colour as "#rrggbb" and back, each channel 0-1.
struct Colour {
    double r, g, b;
};

Colour ParsedColour(const std::string& css)
{
    const auto channel = [&](size_t at) { return std::stoi(css.substr(at, 2), nullptr, 16) / 255.0; };
    return {channel(1), channel(3), channel(5)};
}

std::string ColourCss(const Colour& c)
{
    const auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char css[8];
    std::snprintf(css, sizeof css, "#%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b));
    return css;
}

// The relative luminance of an sRGB colour and the contrast of two, as the
// web's accessibility guidelines measure them (1:1 to 21:1).
double Luminance(const Colour& c)
{
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double Contrast(const Colour& a, const Colour& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The same hue and saturation at lightness `l` (0-1).
Colour WithLightness(const Colour& c, double l)
{
    const double high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
    const double chroma = high - low, lightness = (high + low) / 2;
    const double saturation = chroma == 0 ? 0 : chroma / (1 - std::abs(2 * lightness - 1));
    double hue = 0;   // in sixths of the circle
    if (chroma > 0) {
        hue = high == c.r ? std::fmod((c.g - c.b) / chroma + 6, 6)
            : high == c.g ? (c.b - c.r) / chroma + 2
                          : (c.r - c.g) / chroma + 4;
    }
    const double newChroma = (1 - std::abs(2 * l - 1)) * saturation;
    const double x = newChroma * (1 - std::abs(std::fmod(hue, 2) - 1)), m = l - newChroma / 2;
    const int sextant = static_cast<int>(hue) % 6;
    const double rgb[6][3]
        = {{newChroma, x, 0}, {x, newChroma, 0}, {0, newChroma, x}, {0, x, newChroma}, {x, 0, newChroma}, {newChroma, 0, x}};
    return {rgb[sextant][0] + m, rgb[sextant][1] + m, rgb[sextant][2] + m};
}

// Body text reads where it stands out from its background at 4.5:1 or
// more. A text colour of the screen's that does is kept as it is; a darker
// one (the VGA's red, magenta, blues and dark grey on black) becomes the
// least lightened shade of its own hue that does, so the page keeps the screen's
// colours and every word can be read.
std::string ReadableOn(const std::string& text, const std::string& background)
{
    constexpr double kLeast = 4.5;
    const Colour colour = ParsedColour(text), behind = ParsedColour(background);
    if (Contrast(colour, behind) >= kLeast) return text;
    const double lightness = (std::max({colour.r, colour.g, colour.b}) + std::min({colour.r, colour.g, colour.b})) / 2;
    for (int step = 1; step <= 1000; ++step) {
        const std::string lighter = ColourCss(WithLightness(colour, lightness + (1 - lightness) * step / 1000));
        if (Contrast(ParsedColour(lighter), behind) >= kLeast) return lighter;
    }
    return "#ffffff";
}

// One row of a page: runs of one colour in spans; blanks go with the run
// they follow, so a row has as few spans as its colours allow.
std::string RowHtml(const std::vector<ScreenChar>& row)
{
    std::string out;
    // No span is open yet; -1 can't equal a colour, so the first visible character opens one.
    int open = -1;
    for (const ScreenChar& c : row) {
        // A blank's foreground can't be seen, so it never starts a span. A red A, a grey blank and
        // a red B make one span; blanks at the start of the row stand before any span.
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

// The links to the menu and the neighbouring articles, named for where
// they stand: above the article or below it.
std::string Nav(const IssueText& issue, int k, const std::string& name)
{
    std::string out
        = "<nav aria-label=\"" + Html(name) + "\"><a href=\"" + kIndexName + "\">" + Html(issue.words.contents) + "</a>";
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
                   TextUtf8(edition.exportTextFile), TextUtf8(edition.exportNavTop),   TextUtf8(edition.exportNavBottom)};
    // The picture said in words where the issue describes it, else named.
    if (!edition.pictureDescription.empty()) issue.words.picture = TextUtf8(edition.pictureDescription);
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

std::string Favicon()
{
    static constexpr unsigned char kFavicon[] = {
#include "favicon.png.inc"
    };
    return {reinterpret_cast<const char*>(kFavicon), sizeof kFavicon};
}

std::string ArticleFileName(int k)
{
    std::string name = std::to_string(k) + ".html";
    // The leading zero keeps the files in article order when sorted by name, up to 99.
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
    std::string description = issue.title + ": ";
    for (size_t k = 0; k < issue.articles.size(); ++k) description += (k > 0 ? ", " : "") + issue.articles[k].title;
    std::string out = HtmlStart(issue, issue.name + " — " + issue.header, description) + std::string(kMainStart) + "<h1>"
        + Html(issue.header) + "</h1>\n";
    out += "<pre class=\"credits\" tabindex=\"0\">";
    for (const auto& row : issue.credits) out += RowHtml(row) + "\n";
    out += "</pre>\n<ol class=\"menu\">\n";
    for (size_t k = 0; k < issue.articles.size(); ++k) {
        const ArticleText& article = issue.articles[k];
        out += "<li><a href=\"" + ArticleFileName(static_cast<int>(k + 1)) + "\">" + Html(article.title)
            + "</a> <span class=\"author\">" + Html(article.author) + "</span>\n<p>" + Html(article.summary) + "</p></li>\n";
    }
    out += "</ol>\n<p class=\"ticker\">" + Html(issue.ticker) + "</p>\n" + PictureHtml(issue) + "<p class=\"banner\">"
        + Html(issue.banner) + "</p>\n";
    return out + std::string(kMainEnd) + std::string(kHtmlEnd);
}

std::string ArticleHtml(const IssueText& issue, int k)
{
    const ArticleText& article = issue.articles[static_cast<size_t>(k - 1)];
    const Article& source = CatalogueArticle(k);
    const std::string label = ArticleLabel(k, article);
    const std::string description = article.summary.empty() ? issue.title + ": " + label : article.summary;
    std::string out = HtmlStart(issue, issue.name + " — " + label, description) + Nav(issue, k, issue.words.navTop)
        + std::string(kMainStart) + "<h1>" + Html(label) + "</h1>\n<p class=\"author\">" + Html(issue.words.author) + ": "
        + Html(article.author) + "</p>\n<p class=\"summary\">" + Html(article.summary) + "</p>\n";
    if (!article.pages.empty()) out += "<h2>" + Html(article.pages[0].heading) + "</h2>\n";
    for (size_t n = 0; n < article.pages.size(); ++n) {
        out += "<h3>" + PageLabel(issue, static_cast<int>(n + 1), static_cast<int>(article.pages.size())) + "</h3>\n";
        if (const std::string* heading = NewHeading(article, n)) out += "<h2>" + Html(*heading) + "</h2>\n";
        // Wider than a phone's screen, a page scrolls sideways; the
        // keyboard can reach it to scroll it.
        out += "<pre class=\"page\" tabindex=\"0\">";
        for (const auto& row : article.pages[n].rows) out += RowHtml(row) + "\n";
        out += "</pre>\n";
        if (ArticlePage(source, static_cast<int>(n + 1)).offersPicture) out += PictureHtml(issue);
    }
    return out + std::string(kMainEnd) + Nav(issue, k, issue.words.navBottom) + std::string(kHtmlEnd);
}

std::string StyleSheet(const IssueText& issue)
{
    // The screen's colours for text on its black, each at a contrast that
    // reads (ReadableOn); borders keep the screen's own.
    std::array<std::string, 16> c;
    for (size_t i = 0; i < c.size(); ++i) c[i] = ReadableOn(issue.colours[i], issue.colours[0]);
    c[0] = issue.colours[0];
    const std::string border = issue.colours[8];
    std::string out = "/* The look of the text screen: light grey on black, monospace, the 16 text colours\n"
                      "   (those darker than reads on black a lighter shade of their hue). */\n"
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
          "pre { line-height: 1; overflow-x: auto; }\n"
          "pre.page { background: "
        + c[0] + "; border: 1px solid " + border
        + "; padding: 1ch; }\n"
          ".ticker { color: "
        + c[14]
        + "; }\n"
          ".banner { color: "
        + c[7]
        + "; margin-top: 2em; }\n"
          "/* 320x200 filled a 4:3 monitor: its pixels stood taller than wide. The picture is laid\n"
          "   out at its own 16:10 and stretched, its pixels sharp, to fill a 4:3 box. */\n"
          ".picture { width: 640px; max-width: 100%; aspect-ratio: 4 / 3; }\n"
          ".picture img { display: block; width: 100%; height: auto; transform: scaleY(1.2); transform-origin: top; "
          "image-rendering: pixelated; }\n";
    for (size_t i = 0; i < c.size(); ++i) out += ".c" + std::to_string(i) + " { color: " + c[i] + "; }\n";
    return out;
}
