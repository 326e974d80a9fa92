// page.cpp - the page screen: side borders, the two frame lines, the
// heading, the page's text and the status line.
#include "reader/page.h"

#include <string>

#include "content/layout.h"
#include "effects/font.h"
#include "effects/textfx.h"
#include "effects/video_mode.h"
#include "platform/codepage.h"
#include "platform/console.h"

namespace {

using namespace layout;

constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kDarkGrey = 8;
constexpr uint8_t kWhite = 15;
constexpr uint8_t kRed = 4;

// Rows 5-7 and 19-21 of a border are light grey, rows 8-18 dark grey.
void DrawSideBorder(int column)
{
    SetForeground(kLightGrey);
    for (int row = kTopFrameRow + 1; row < kBottomFrameRow; ++row) {
        if (row == 8) SetForeground(kDarkGrey);
        if (row == 19) SetForeground(kLightGrey);
        MoveCursor(column, row);
        PutChar(kBoxVertical);
    }
}

void DrawSideBorders()
{
    DrawSideBorder(kLeftBorderColumn);
    DrawSideBorder(kRightBorderColumn);
}

void PutRun(uint8_t colour, uint8_t character, size_t count)
{
    SetForeground(colour);
    PutText(std::string(count, static_cast<char>(character)));
}

// White corners, light grey outer stretches of 10, a dark grey middle of 57.
void FrameLine(int row, uint8_t left, uint8_t right)
{
    MoveCursor(kLeftBorderColumn, row);
    PutRun(kWhite, left, 1);
    PutRun(kLightGrey, kBoxHorizontal, 10);
    PutRun(kDarkGrey, kBoxHorizontal, 57);
    PutRun(kLightGrey, kBoxHorizontal, 10);
    PutRun(kWhite, right, 1);
}

void DrawFrameLines()
{
    FrameLine(kTopFrameRow, kBoxTopLeft, kBoxTopRight);
    FrameLine(kBottomFrameRow, kBoxBottomLeft, kBoxBottomRight);
}

// Everything but the mode reset and the side borders: the part that goes
// over whatever the screen shows when the picture page is repainted.
void DrawOverScreen(const Article& article, int n)
{
    const Page& page = ArticlePage(article, n);
    SetBackground(0);
    DrawFrameLines();

    MoveCursor(page.headingColumn, kHeadingRow);
    SetForeground(kWhite);
    PutText(page.heading);

    for (const TextLine& line : page.lines) {
        MoveCursor(line.column, line.row);
        for (const TextRun& run : line.runs) {
            SetForeground(run.colour);
            PutText(run.text);
        }
    }

    MoveCursor(1, kStatusRow);
    SetBackground(kRed);
    SetForeground(kWhite);
    PutText(StatusText(n, PageCount(article), article.hintColumn, article.credit));

    // The mode reset brought back the built-in font and a visible cursor.
    LoadNationalGlyphs();
    HideCursor();
}

}   // namespace

void DrawPage(const Article& article, int n)
{
    ResetVideoMode();
    SetBackground(0);
    DrawSideBorders();
    DrawOverScreen(article, n);
}

void RepaintPage(const Article& article, int n) { DrawOverScreen(article, n); }

// Built left to right: the page label (" STRONA: ") and "n/m", blanks up to
// hintColumn, the key hint, blanks up to the credit label, and "TEXT: " with the credit, so the
// credit ends in column 79 and the line never reaches column 80, where a
// write on the last row scrolls the screen.
std::string StatusText(int n, int m, int hintColumn, std::string_view credit)
{
    const Edition& edition = CurrentEdition();
    std::string line = std::string(edition.pageLabel) + std::to_string(n) + "/" + std::to_string(m);
    line.resize(static_cast<size_t>(hintColumn - 1), ' ');
    line += edition.keyHint;
    const std::string creditPart = std::string(kCreditLabel) + std::string(credit);
    line.resize(static_cast<size_t>(kStatusWidth) - creditPart.size(), ' ');
    return line + creditPart;
}
