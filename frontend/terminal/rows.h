// rows.h - the text screen in a terminal one row short of it.
//
// The PC's text screen has 25 rows; xterm, GNOME Terminal and a tmux under
// its status line have 24. BuildTerminalFrame shows 24 of the 25 there and
// asks RowToLeaveOut which one to drop each frame: a row that shows nothing
// at that moment, the first or the last where either does, so the screen
// moves by at most one row from one screen to the next; where none is
// blank, the edge row away from the cursor, never row 24 (the menu's
// ticker) nor row 25 (a page's status line) unless the cursor sits on row 1.
#pragma once

#include "frontend/core/render.h"
#include "platform/display.h"

// The fewest rows in which the text screen is shown whole but for one.
inline constexpr int kShortTextRows = kTextRows - 1;

// Whether row `row` (from 0) shows no character: spaces (or the PC's other
// blank codes) on one background all along.
bool TextRowIsBlank(const TextLook& screen, int row);

// The row (from 0) to leave out of `screen`; `previous` is the one left out
// in the last frame (-1 for none), kept while it stays blank so the picture
// does not jump about while a screen is being drawn.
int RowToLeaveOut(const TextLook& screen, int previous);
// The same from the looks a TextLooks keeps.
int RowToLeaveOut(const TextLooks& looks, int previous);
