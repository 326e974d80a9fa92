// rows.cpp - which row a 24-row terminal leaves out of the 25.
#include "frontend/terminal/rows.h"

namespace {

bool Shows(const CellLook& cell)
{
    const bool blankCode = cell.character == ' ' || cell.character == 0x00 || cell.character == 0xFF;
    return !(blankCode || cell.hidden || cell.fg == cell.bg) || cell.cursorFirst <= cell.cursorLast;
}

}   // namespace

bool TextRowIsBlank(const TextLook& screen, int row)
{
    const CellLook first = LookOfCell(screen, 0, row);
    for (int column = 0; column < kTextColumns; ++column) {
        const CellLook cell = LookOfCell(screen, column, row);
        if (cell.bg != first.bg || Shows(cell)) return false;
    }
    return true;
}

int RowToLeaveOut(const TextLook& screen, int previous)
{
    constexpr int kFirst = 0, kLast = kTextRows - 1;
    const bool previousBlank = previous >= kFirst && previous <= kLast && TextRowIsBlank(screen, previous);
    if (previousBlank && (previous == kFirst || previous == kLast)) return previous;
    if (TextRowIsBlank(screen, kFirst)) return kFirst;
    if (TextRowIsBlank(screen, kLast)) return kLast;
    if (previousBlank) return previous;
    // A blank row inside: the one nearest an edge, so the least moves.
    for (int offset = 1; offset < kTextRows / 2 + 1; ++offset) {
        if (TextRowIsBlank(screen, kFirst + offset)) return kFirst + offset;
        if (TextRowIsBlank(screen, kLast - offset)) return kLast - offset;
    }
    // Nothing blank: the top row, where a page's status line and the
    // ticker never are, unless that is where the reader types.
    const bool cursorOnTop = screen.cursor.visible && screen.cursor.row == kFirst;
    return cursorOnTop ? kLast : kFirst;
}
