// page_harness.h - the page screen as the reader tests expect it, and the
// live screen read back in the form of a headless snapshot.
#pragma once

#include <string>

#include "platform/bios.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "tests/menu/screen_harness.h"

namespace screens {

// Page n of `article`: borders, frame lines, heading, text runs and the
// status line, on a screen that was blank before.
inline Screen ExpectedPage(const Article& article, int n)
{
    Screen s;
    for (int row = 5; row <= 21; ++row) {
        const uint8_t grey = (row >= 8 && row <= 18) ? 0x08 : 0x07;
        s.Put(1, row, "\xB3", grey);
        s.Put(79, row, "\xB3", grey);
    }
    for (int row : {4, 22}) {
        s.Put(1, row, row == 4 ? "\xDA" : "\xC0", 0x0F);
        s.Put(2, row, Times(0xC4, 10), 0x07);
        s.Put(12, row, Times(0xC4, 57), 0x08);
        s.Put(69, row, Times(0xC4, 10), 0x07);
        s.Put(79, row, row == 4 ? "\xBF" : "\xD9", 0x0F);
    }
    const Page& page = ArticlePage(article, n);
    s.Put(page.headingColumn, 2, page.heading, 0x0F);
    for (const TextLine& line : page.lines) {
        int column = line.column;
        for (const TextRun& run : line.runs) {
            s.Put(column, line.row, run.text, run.colour);
            column += static_cast<int>(run.text.size());
        }
    }
    s.Put(1, 25, Times(' ', 79), 0x4F);
    s.Put(1, 25, " STRONA: " + std::to_string(n) + "/" + std::to_string(PageCount(article)), 0x4F);
    s.Put(article.hintColumn, 25, "D\xA3\x9C/ESCAPE/G\xA3RA", 0x4F);
    const std::string credit = "TEXT: " + std::string(article.credit);
    s.Put(80 - static_cast<int>(credit.size()), 25, credit, 0x4F);
    return s;
}

// The screen as it is now, in the fields the comparisons use.
inline Snapshot LiveScreen()
{
    Snapshot s;
    s.codes.resize(2000);
    s.attrs.resize(2000);
    for (int cell = 0; cell < 2000; ++cell) {
        const TextCell c = CellAt(cell % 80, cell / 80);
        s.codes[static_cast<size_t>(cell)] = c.character;
        s.attrs[static_cast<size_t>(cell)] = c.attribute;
    }
    s.font.resize(256 * 16);
    for (int code = 0; code < 256; ++code) {
        const uint8_t* rows = GlyphRows(static_cast<uint8_t>(code));
        for (int line = 0; line < 16; ++line) s.font[static_cast<size_t>(code * 16 + line)] = rows[line];
    }
    s.cursorStart = PeekB(kBdaSegment, kBdaCursorStart);
    s.cursorEnd = PeekB(kBdaSegment, kBdaCursorEnd);
    s.textAttr = TextAttr;
    return s;
}

// The article whose page offers the picture, 0 when none does.
inline int PictureArticle()
{
    for (int k = 1; k <= ArticleCount(); ++k) {
        const Article& a = CatalogueArticle(k);
        for (int n = 1; n <= PageCount(a); ++n) {
            if (ArticlePage(a, n).offersPicture) return k;
        }
    }
    return 0;
}

}  // namespace screens
