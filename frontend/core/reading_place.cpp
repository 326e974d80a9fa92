// reading_place.cpp - the reader's place read off the text screen.
//
// Everything is compared in the program's own encoding: the screen's cells
// hold the same bytes the catalogue does, so a page is recognised by its
// heading, status line and text standing where the page code puts them.
#include "frontend/core/reading_place.h"

#include <charconv>

#include "content/issue.h"
#include "content/layout.h"
#include "platform/codepage.h"
#include "platform/display.h"

namespace {

// Rows from 0, as CellAt counts them.
constexpr int kHeadingRow = layout::kHeadingRow - 1;
constexpr int kStatusRow = layout::kStatusRow - 1;

// The string is kTextColumns bytes long with one byte per cell, so an index into it is a screen
// column. The searches below depend on that.
std::string RowBytes(int row)
{
    std::string bytes(kTextColumns, ' ');
    for (int column = 0; column < kTextColumns; ++column) {
        bytes[static_cast<size_t>(column)] = static_cast<char>(CellAt(column, row).character);
    }
    return bytes;
}

// Strips spaces only, and gives an empty view for blank text. The result points into the caller's
// bytes, so they must outlive it. For "  ab " the first kept index is 2 and the last is 3, giving
// 3 - 2 + 1 = 2 bytes.
std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Whether the screen shows `text` from (column, row), both counted from 1.
bool ShowsAt(const std::vector<std::string>& rows, int column, int row, std::string_view text)
{
    // Checked before the subtractions below, where a 0 would wrap to a huge unsigned index.
    if (row < 1 || row > kTextRows || column < 1) return false;
    const std::string& line = rows[static_cast<size_t>(row - 1)];
    const auto from = static_cast<size_t>(column - 1);
    // The length test comes first: text that would run past the right edge is a plain mismatch,
    // and substr never gets a start beyond the row's end, for which it would throw.
    return from + text.size() <= line.size() && std::string_view(line).substr(from, text.size()) == text;
}

// Box lines, blocks and shapes say nothing aloud.
bool Unspoken(char32_t c) { return c == 0 || (c >= 0x2500 && c <= 0x25FF); }

// The program's bytes as UTF-8 with the unspoken characters and every run
// of blanks made one blank, trimmed.
std::string Spoken(std::string_view bytes)
{
    std::string words;
    bool blank = true;
    for (const char b : bytes) {
        // A plain char may be signed, so bytes from 80h up would index the table negatively
        // without this cast.
        const auto code = static_cast<uint8_t>(b);
        const char32_t c = kCodePage[code];
        if (Unspoken(c) || c == ' ' || c == 0x00A0) {
            blank = true;
            continue;
        }
        // The blank is written only when another word follows, so neither leading nor trailing
        // blanks reach the result: a box line, "ab", three blanks, "c" and a blank give "ab c".
        if (blank && !words.empty()) words += ' ';
        blank = false;
        words += CodePageUtf8(code);
    }
    return words;
}

std::string PagePromptBytes() { return std::string(Trimmed(CurrentEdition().prompt)); }

// Takes n and m from the status line, then looks for the first catalogue article with m pages
// whose page n stands on the screen. Any mismatch gives the default place, whose kind is Other.
ReadingPlace PageShown(const std::vector<std::string>& rows)
{
    // The edition's label and "n/m" open every page's status line.
    std::string_view status = rows[kStatusRow];
    const std::string_view kLead = CurrentEdition().pageLabel;
    if (status.substr(0, kLead.size()) != kLead) return {};
    status.remove_prefix(kLead.size());
    int n = 0, m = 0;
    auto [slash, error] = std::from_chars(status.data(), status.data() + status.size(), n);
    // The end is tested before the slash is dereferenced, since the digits may run to the end of
    // the view.
    if (error != std::errc{} || slash == status.data() + status.size() || *slash != '/') return {};
    const char* end = status.data() + status.size();
    auto [after, error2] = std::from_chars(slash + 1, end, m);
    // For "3/7" this leaves n = 3 and m = 7; "0/7" and "8/7" are turned down. Whatever follows m's
    // digits is left for the credit check below.
    if (error2 != std::errc{} || n < 1 || n > m) return {};
    (void)after;
    for (int k = 1; k <= ArticleCount(); ++k) {
        const Article& article = CatalogueArticle(k);
        // Equal page counts also make n a valid page of this article, because n is already known
        // to be within 1 to m.
        if (PageCount(article) != m) continue;
        const Page& page = ArticlePage(article, n);
        if (!ShowsAt(rows, page.headingColumn, kHeadingRow + 1, page.heading)) continue;
        bool all = true;
        for (const TextLine& line : page.lines) {
            std::string text;
            // A line may be split into several runs, so they are joined before being compared as
            // one text.
            for (const TextRun& run : line.runs) text += run.text;
            all = all && ShowsAt(rows, line.column, line.row, text);
        }
        // Trailing blanks are trimmed first because the row is padded to full width, and the
        // credit has to be the last thing on it.
        if (all && Trimmed(rows[kStatusRow]).ends_with(article.credit)) return {ReadingPlace::Page, k, n, m};
    }
    return {};
}

// The credits' first row: the stars and the edition's title of the credits.
bool CreditsShown(const std::vector<std::string>& rows)
{
    return ShowsAt(rows, 1, 1, std::string(layout::kCreditsMark) + std::string(CurrentEdition().creditsTitle));
}

ReadingPlace MenuShown(const std::vector<std::string>& rows)
{
    if (rows[kHeadingRow].find(Trimmed(CurrentEdition().menuHeaderText)) == std::string::npos) return {};
    // The highlighted entry is the one written on a coloured background.
    for (int k = 1; k <= ArticleCount(); ++k) {
        const std::string_view title = Trimmed(CatalogueArticle(k).title);
        for (int row = 0; row < kTextRows; ++row) {
            // The title may stand anywhere in the row; the index found is also the column whose
            // attribute is read below.
            const size_t at = rows[static_cast<size_t>(row)].find(title);
            if (at == std::string::npos) continue;
            // Only the cell under the title's first letter is tested. A title found on a plain
            // background does not end the search, which goes on to later rows and entries.
            if ((CellAt(static_cast<int>(at), row).attribute & layout::kBackgroundBits) != 0)
                return {ReadingPlace::Menu, k, 0, 0};
        }
    }
    // The header is there but no entry is highlighted: still the menu, with article 0, which
    // ReaderText answers with the header alone.
    return {ReadingPlace::Menu, 0, 0, 0};
}

}   // namespace

ReadingPlace ReadPlace()
{
    // Decided before any cell is read, as the tests below compare text cells only.
    if (ShowsGraphics()) return {ReadingPlace::Picture, CurrentEdition().pictureArticle, 0, 0};
    std::vector<std::string> rows;
    rows.reserve(kTextRows);
    for (int row = 0; row < kTextRows; ++row) rows.push_back(RowBytes(row));
    // The first match wins, in the order page, menu, credits, prompt; kind Other means a test did
    // not match.
    if (const ReadingPlace page = PageShown(rows); page.kind != ReadingPlace::Other) return page;
    if (const ReadingPlace menu = MenuShown(rows); menu.kind != ReadingPlace::Other) return menu;
    if (CreditsShown(rows)) return {ReadingPlace::Credits, 0, 0, 0};
    const std::string prompt = PagePromptBytes();
    for (const std::string& row : rows) {
        if (row.find(prompt) != std::string::npos) return {ReadingPlace::Prompt, 0, 0, 0};
    }
    return {};
}

std::string PlaceFragment(const ReadingPlace& place)
{
    if (place.kind != ReadingPlace::Page) return {};
    return std::to_string(place.article) + "/" + std::to_string(place.page);
}

std::optional<PageAddress> ParsePageFragment(std::string_view fragment)
{
    const auto number = [](std::string_view digits) -> std::optional<int> {
        // Two digits at most keep the value within 99, so it cannot overflow. Refusing a leading 0
        // turns down "0" as well as "05", leaving one spelling for each number.
        if (digits.empty() || digits.size() > 2 || digits[0] == '0') return std::nullopt;
        int value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const size_t slash = fragment.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto k = number(fragment.substr(0, slash));
    // A second slash stays in this part and is refused, so "3/2/1" names no page.
    const auto n = number(fragment.substr(slash + 1));
    // The article is checked before the next line looks it up in the catalogue.
    if (!k || !n || *k > ArticleCount()) return std::nullopt;
    if (*n > PageCount(CatalogueArticle(*k))) return std::nullopt;
    return PageAddress{*k, *n};
}

// Both numbers must be at least 1, as ParsePageFragment ensures, or the repeat counts would wrap.
// Article 3, page 2 gives Enter, Down, Down, Enter, Down.
std::vector<KeyCode> KeysToPage(PageAddress address)
{
    const KeyCode enter = *PcKeyFor(PcKey::Enter);
    const KeyCode down = *PcKeyFor(PcKey::Down);
    std::vector<KeyCode> keys{enter};
    keys.insert(keys.end(), static_cast<size_t>(address.article - 1), down);
    keys.push_back(enter);
    keys.insert(keys.end(), static_cast<size_t>(address.page - 1), down);
    return keys;
}

std::string ArticleTitle(int k) { return Spoken(CatalogueArticle(k).title); }

namespace {

// "n of m" in the edition's words.
std::string OutOf(int n, int m) { return std::to_string(n) + std::string(CurrentEdition().pageCountOf) + std::to_string(m); }

std::string Capitalised(std::string words)
{
    // Only a to z change; the bytes of a multi-byte UTF-8 letter lie outside that range and stay
    // whole.
    if (!words.empty() && words[0] >= 'a' && words[0] <= 'z') words[0] = static_cast<char>(words[0] - 'a' + 'A');
    return words;
}

}   // namespace

// Prompt, picture, menu and page texts come from the edition and catalogue, while the credits and
// any other screen are read from the cells, so `place` should describe the screen now showing.
std::string ReaderText(const ReadingPlace& place)
{
    const Edition& edition = CurrentEdition();
    switch (place.kind) {
    case ReadingPlace::Prompt: return Spoken(PagePromptBytes());
    case ReadingPlace::Picture: {
        std::string text = Capitalised(Spoken(edition.exportPicture)) + ".";
        if (!edition.pictureDescription.empty()) text += " " + Spoken(edition.pictureDescription);
        return text;
    }
    case ReadingPlace::Credits: {
        // Their rows only, without the stars that open each: the intro's
        // letters lie fallen in the rows below.
        std::string text;
        // The mark is cut off while the row is still one byte per cell, before Spoken changes
        // lengths. A row without words still adds its newline here.
        for (int row = 0; row < layout::kCreditsRows; ++row)
            text += Spoken(RowBytes(row).substr(layout::kCreditsMark.size())) + '\n';
        return text;
    }
    case ReadingPlace::Menu: {
        std::string text = Spoken(edition.menuHeaderText) + ".";
        if (place.article == 0) return text;
        const Article& article = CatalogueArticle(place.article);
        std::string summary;
        // The blank keeps the last word of one line apart from the first of the next; Spoken drops
        // the one left at the end.
        for (const std::string_view line : article.summary) summary += std::string(line) + ' ';
        // (The space on its own: " " + ... makes GCC 12 at -O3 warn of a copy
        // onto itself that cannot happen.)
        text += ' ';
        text += OutOf(place.article, ArticleCount()) + ": " + Spoken(article.title) + ". "
            + Capitalised(Spoken(edition.exportAuthor)) + ": " + Spoken(article.author) + ". " + Spoken(summary);
        return text;
    }
    case ReadingPlace::Page: {
        const Article& article = CatalogueArticle(place.article);
        const Page& page = ArticlePage(article, place.page);
        std::string text = Spoken(page.heading);
        for (const TextLine& line : page.lines) {
            std::string bytes;
            for (const TextRun& run : line.runs) bytes += run.text;
            const std::string words = Spoken(bytes);
            // The newline goes between texts only, so a page whose heading has no spoken words
            // does not open with an empty line.
            if (!words.empty()) text += (text.empty() ? "" : "\n") + words;
        }
        return text + "\n" + Spoken(edition.exportPage) + " " + OutOf(place.page, place.pages);
    }
    case ReadingPlace::Other: break;
    }
    std::string text;
    // Rows holding nothing but blanks, box lines or blocks are left out entirely.
    for (int row = 0; row < kTextRows; ++row) {
        const std::string words = Spoken(RowBytes(row));
        if (!words.empty()) text += words + '\n';
    }
    return text;
}
