// menu.cpp - the table of contents: an entry an article (up to 15), the highlight bar, the
// author cell and the summary box, and the key loop with the ticker.
#include "menu/menu.h"

#include <string>
#include <string_view>

#include "content/issue.h"
#include "content/layout.h"
#include "effects/font.h"
#include "effects/textfx.h"
#include "effects/video_mode.h"
#include "menu/ticker.h"
#include "platform/codepage.h"
#include "platform/console.h"

namespace {

using namespace layout;

// The highlighted entry, 1-15.
int selected = 1;

void SetAttribute(uint8_t attribute)
{
    SetBackground(static_cast<uint8_t>(attribute >> 4));
    SetForeground(static_cast<uint8_t>(attribute & 0x0F));
}

void PutRun(uint8_t character, size_t count) { PutText(std::string(count, static_cast<char>(character))); }

// One horizontal frame line: corner, `inner` lines, corner.
void FrameLine(int column, int row, uint8_t left, size_t inner, uint8_t right)
{
    MoveCursor(column, row);
    PutChar(left);
    PutRun(kBoxHorizontal, inner);
    PutChar(right);
}

void PutAt(int column, int row, uint8_t character)
{
    MoveCursor(column, row);
    PutChar(character);
}

// Entry k's previous and next neighbours; the last entry and 1 are next to
// each other. An issue has up to 15 articles, one entry each.
int Previous(int k) { return k == 1 ? ArticleCount() : k - 1; }
int Next(int k) { return k == ArticleCount() ? 1 : k + 1; }

// A title as the bar and its neighbours show it: filled out with blanks to
// the bar's width.
std::string BarText(int k)
{
    std::string text(CatalogueArticle(k).title);
    text.resize(static_cast<size_t>(kBarWidth), ' ');
    return text;
}

void DrawHeader()
{
    SetAttribute(0x02);
    FrameLine(22, 1, kBoxTopLeft, 35, kBoxTopRight);
    MoveCursor(22, 2);
    PutChar(kBoxVertical);
    PutRun(' ', 35);
    PutChar(kBoxVertical);
    FrameLine(22, 3, kBoxBottomLeft, 35, kBoxBottomRight);

    SetAttribute(0x0A);
    MoveCursor(24, 2);
    PutText(CurrentEdition().menuHeaderText);
}

void DrawMainFrame()
{
    SetAttribute(0x09);
    FrameLine(1, 7, kBoxTopLeft, 57, kBoxTopRight);
    for (int row = 8; row <= 22; ++row) {
        PutAt(1, row, kBoxVertical);
        PutAt(59, row, kBoxVertical);
    }
    FrameLine(1, 23, kBoxBottomLeft, 57, kBoxBottomRight);
}

void DrawRightBox()
{
    SetAttribute(0x04);
    FrameLine(61, 7, kBoxTopLeft, 18, kBoxTopRight);
    MoveCursor(61, 8);
    PutChar(kBoxVertical);
    PutText(" by ");
    FrameLine(61, 9, kBoxVertical, 18, kBoxVertical);
    for (int row = 10; row <= 16; ++row) PutAt(61, row, kBoxVertical);
    for (int row = 8; row <= 16; ++row) PutAt(80, row, kBoxVertical);
    FrameLine(61, 17, kBoxBottomLeft, 18, kBoxBottomRight);
}

void DrawWelcomeLine()
{
    SetAttribute(0x0F);
    MoveCursor(47, 24);
    PutText(CurrentEdition().menuWelcomeLine);
}

// Every title in white, its own characters only: over a bar they leave the
// bar's colour standing beyond the title's end until the neighbour repaint.
void DrawEntryLines()
{
    SetAttribute(0x0F);
    for (int k = 1; k <= ArticleCount(); ++k) {
        MoveCursor(kEntryColumn, EntryRow(k));
        PutText(CatalogueArticle(k).title);
    }
}

// The author cell is not blanked first: a shorter name leaves the end of a
// longer one standing.
void DrawAuthorAndSummary(int k)
{
    const Article& article = CatalogueArticle(k);
    SetAttribute(0x60);
    MoveCursor(kAuthorColumn, kAuthorRow);
    PutText(article.author);

    SetAttribute(0x08);
    for (int i = 0; i < kSummaryLines; ++i) {
        MoveCursor(kSummaryColumn, kSummaryRow + i);
        PutRun(' ', static_cast<size_t>(kSummaryWidth));
    }
    SetAttribute(0x07);
    for (int i = 0; i < kSummaryLines; ++i) {
        MoveCursor(kSummaryColumn, kSummaryRow + i);
        PutText(article.summary[static_cast<size_t>(i)]);
    }
}

void DrawBar(int k)
{
    SetAttribute(layout::kBarAttribute);
    MoveCursor(kEntryColumn, EntryRow(k));
    PutText(BarText(k));
}

// Drawing brought back the adapter's built-in font and its cursor.
void FinishDraw()
{
    LoadNationalGlyphs();
    HideCursor();
}

// Waits for keys, running the ticker while none is there, and gives the
// last code read: keys pressed during one ticker step count only as the
// last of them.
uint8_t ReadCommand()
{
    while (!KeyWaiting()) MenuTickerStep();
    uint8_t command = GetKey();
    while (KeyWaiting()) command = GetKey();
    return command;
}

}   // namespace

int ShowMenu()
{
    ResetVideoMode();
    selected = 1;
    SetBackground(0);
    DrawHeader();
    DrawMainFrame();
    DrawRightBox();
    DrawWelcomeLine();
    DrawEntryLines();
    DrawAuthorAndSummary(selected);
    DrawBar(selected);
    FinishDraw();

    for (;;) {
        switch (ReadCommand()) {
        case kKeyEscape: return 0;
        case kKeyEnter: return selected;
        case kKeyUp: DrawSelection(Previous(selected)); break;
        case kKeyDown: DrawSelection(Next(selected)); break;
        default: break;
        }
    }
}

void DrawSelection(int k)
{
    selected = k;
    DrawEntryLines();
    DrawAuthorAndSummary(selected);
    SetAttribute(0x0F);
    for (int neighbour : {Previous(selected), Next(selected)}) {
        MoveCursor(kEntryColumn, EntryRow(neighbour));
        PutText(BarText(neighbour));
    }
    DrawBar(selected);
    FinishDraw();
}
