// page_text.cpp - reading a drawn page back out of text memory.
#include "export/page_text.h"

#include <cstdio>

#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/display.h"
#include "reader/page.h"

namespace {

using layout::kHeadingRow;
using layout::kTextAreaFirstColumn;
using layout::kTextAreaFirstRow;
using layout::kTextAreaLastColumn;
using layout::kTextAreaLastRow;

std::string Trimmed(std::string text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Columns and rows count from 1 here, from 0 in the display interface.
ScreenChar CharAt(int column, int row)
{
    const TextCell cell = CellAt(column - 1, row - 1);
    return {cell.character, static_cast<uint8_t>(cell.attribute & 0x0F)};
}

}   // namespace

bool ShowsBlank(uint8_t code) { return std::string_view(CodePageUtf8(code)) == " "; }

std::string RowUtf8(const std::vector<ScreenChar>& row)
{
    std::string text;
    for (const ScreenChar& c : row) text += CodePageUtf8(c.code);
    return text;
}

std::string TextUtf8(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) text += CodePageUtf8(static_cast<uint8_t>(c));
    return text;
}

PageText ReadPageText(const Article& article, int n)
{
    // DrawPage would begin with a mode reset, which clears all of text
    // memory and reloads the whole font; the export needs neither, nor the
    // side borders, so it blanks the screen and lets RepaintPage draw the
    // rest exactly as DrawPage does.
    SetBackground(0);
    ClearScreen();
    RepaintPage(article, n);

    PageText page;
    std::string heading;
    for (int column = 1; column <= kTextColumns; ++column) heading += static_cast<char>(CharAt(column, kHeadingRow).code);
    page.heading = Trimmed(TextUtf8(heading));

    for (int row = kTextAreaFirstRow; row <= kTextAreaLastRow; ++row) {
        std::vector<ScreenChar> chars;
        for (int column = kTextAreaFirstColumn; column <= kTextAreaLastColumn; ++column) {
            chars.push_back(CharAt(column, row));
        }
        while (!chars.empty() && ShowsBlank(chars.back().code)) chars.pop_back();
        if (chars.empty() && page.rows.empty()) continue;   // blank rows above the text
        page.rows.push_back(std::move(chars));
    }
    while (!page.rows.empty() && page.rows.back().empty()) page.rows.pop_back();
    return page;
}

std::vector<ScreenChar> ReadScreenRow(int row)
{
    std::vector<ScreenChar> chars;
    for (int column = 1; column <= kTextColumns; ++column) chars.push_back(CharAt(column, row));
    while (!chars.empty() && ShowsBlank(chars.back().code)) chars.pop_back();
    return chars;
}

std::string ScreenColourCss(uint8_t colour)
{
    const Rgb rgb = DacColour(TextColourToDac(colour));
    char css[8];
    std::snprintf(css, sizeof css, "#%02x%02x%02x", rgb.r, rgb.g, rgb.b);
    return css;
}
