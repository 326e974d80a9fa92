// textfx.h - effects worked directly on the text screen, and cursor shapes.
#pragma once

// True when the screen lives in the colour text memory (B800h), false for
// the monochrome one (B000h). Called with the cursor at column 1, row 1.
bool DetectColourAdapter();

// The falling-letters transition over the whole screen: 25 passes, 50 ms apart.
void DropLetters();

// Cursor off: start line 20h, end line 0 (BIOS function 01h).
void HideCursor();
// Adapter letter "M" (monochrome) or any other; shape "O" off, "B" block,
// "S" underline. Both letters case-insensitive.
void SetCursorShape(char adapter, char shape);
// Read the shape of page 0 (BIOS 03h) and set it again (01h) with bit 5 of
// the start line set, or cleared.
void HideCursorKeepShape();
void ShowCursorKeepShape();
