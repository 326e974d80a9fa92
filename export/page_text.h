// page_text.h - a page's words as the page screen shows them.
//
// ReadPageText draws the page with the page screen's own drawing code on the
// emulated PC and reads the cells back out of text memory, so whatever the
// export writes is what a reader sees on that page: the same tables, rows,
// columns and colour runs, drawn by the same code. The PC must be powered on
// and in text mode; it is left showing the page without its side borders.
// Drawing a page waits for nothing, so any host will do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/issue.h"
#include "content/layout.h"

struct ScreenChar {
    uint8_t code;
    uint8_t colour;   // the foreground, 0-15
};

struct PageText {
    std::string heading;   // row 2 in UTF-8, blanks cut at both ends
    // The rows of the text area from the first with text to the last; each
    // row cut after its last visible character, an empty row left empty.
    std::vector<std::vector<ScreenChar>> rows;
};

PageText ReadPageText(const Article& article, int n);

// Row `row` (1-25) of the screen as it stands, columns 1-80, cut after its
// last visible character.
std::vector<ScreenChar> ReadScreenRow(int row);

// A row in UTF-8, each code decoded as the headless dump decodes it.
std::string RowUtf8(const std::vector<ScreenChar>& row);
// The same for a text of the tables (titles, authors, summaries).
std::string TextUtf8(std::string_view bytes);

// True for the codes that show as a plain blank (00h and 20h).
bool ShowsBlank(uint8_t code);

// The text colour c (0-15) as the adapter shows it now, as "#rrggbb".
std::string ScreenColourCss(uint8_t colour);
