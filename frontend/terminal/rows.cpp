// rows.cpp - which row a 24-row terminal leaves out of the 25.
#include "frontend/terminal/rows.h"

namespace {

bool Shows(const CellLook& cell)
{
    const bool blankCode = cell.character == ' ' || cell.character == 0x00 || cell.character == 0xFF;
    return !(blankCode || cell.hidden || cell.fg == cell.bg) || cell.cursorFirst <= cell.cursorLast;
}

// The same rules over the looks as the adapter gives them or as kept.
template <typename LookAt> bool RowIsBlank(LookAt lookAt, int row)
{
    const CellLook first = lookAt(0, row);
    for (int column = 0; column < kTextColumns; ++column) {
        const CellLook cell = lookAt(column, row);
        if (cell.bg != first.bg || Shows(cell)) return false;
    }
    return true;
}

template <typename LookAt> int LeaveOut(LookAt lookAt, const CursorView& cursor, int previous)
{
    constexpr int kFirst = 0, kLast = kTextRows - 1;
    const auto blank = [&](int row) { return RowIsBlank(lookAt, row); };
    const bool previousBlank = previous >= kFirst && previous <= kLast && blank(previous);
    if (previousBlank && (previous == kFirst || previous == kLast)) return previous;
    if (blank(kFirst)) return kFirst;
    if (blank(kLast)) return kLast;
    if (previousBlank) return previous;
    // A blank row inside: the one nearest an edge, so the least moves.
    for (int offset = 1; offset < kTextRows / 2 + 1; ++offset) {
        if (blank(kFirst + offset)) return kFirst + offset;
        if (blank(kLast - offset)) return kLast - offset;
    }
    // Nothing blank: the top row, where a page's status line and the
    // ticker never are, unless that is where the reader types.
    const bool cursorOnTop = cursor.visible && cursor.row == kFirst;
    return cursorOnTop ? kLast : kFirst;
}

}   // namespace

bool TextRowIsBlank(const TextLook& screen, int row)
{
    return RowIsBlank([&screen](int column, int r) { return LookOfCell(screen, column, r); }, row);
}

int RowToLeaveOut(const TextLook& screen, int previous)
{
    return LeaveOut([&screen](int column, int row) { return LookOfCell(screen, column, row); }, screen.cursor, previous);
}

int RowToLeaveOut(const TextLooks& looks, int previous)
{
    return LeaveOut([&looks](int column, int row) -> const CellLook& { return looks.At(column, row); }, looks.Screen().cursor,
                    previous);
}
