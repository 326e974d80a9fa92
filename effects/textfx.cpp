// textfx.cpp - the adapter test, the falling letters and the cursor shapes.
//
// A PC has two places a text screen can live: B800h for a colour adapter and
// B000h for a monochrome one. The falling letters work on whichever one the
// console writes to, word by word (character byte low, attribute high).
// Cursor shapes go through the video BIOS: function 01h sets the start and
// end scan lines (bit 5 of the start line switches the cursor off) and
// function 03h reads them back with the cursor position.
#include "effects/textfx.h"

#include <cctype>
#include <cstdint>

#include "platform/adapter.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/memory.h"

namespace {

constexpr int kColumns = 80;
constexpr int kCells = 80 * 25;
constexpr int kPasses = 25;
constexpr int kPassPauseMs = 50;
constexpr uint8_t kCursorOff = 0x20;

uint16_t CellOffset(int index) { return static_cast<uint16_t>(index * 2); }

// A blank on a black background: foreground and blink do not show on a
// blank, so they do not count. A blank on colour is a visible bar.
bool IsEmpty(uint16_t word) { return (word & 0x70FF) == 0x0020; }

void SetCursorLines(uint8_t start, uint8_t end)
{
    Regs r;
    r.ah = 0x01;
    r.ch = start;
    r.cl = end;
    Int10(r);
}

// Function 03h for display page 0: CH start line, CL end line.
Regs ReadCursor()
{
    Regs r;
    r.ah = 0x03;
    r.bh = 0;
    Int10(r);
    return r;
}

}   // namespace

bool DetectColourAdapter()
{
    const int index = (CursorRow() - 1) * kColumns + (CursorColumn() - 1);
    const uint16_t offset = CellOffset(index);
    const uint16_t monoSaved = PeekW(kSegmentMonoText, offset);
    const uint16_t colourSaved = PeekW(kSegmentColourText, offset);

    // The console writes the letter under the cursor; the backspace brings
    // the cursor back to where it was.
    PutText("A\b");
    const uint8_t mono = PeekB(kSegmentMonoText, offset);
    const uint8_t colour = PeekB(kSegmentColourText, offset);

    PokeW(kSegmentMonoText, offset, monoSaved);
    PokeW(kSegmentColourText, offset, colourSaved);

    if (mono == 'A') return false;
    if (colour == 'A') return true;
    // Neither memory shows the letter: the console writes at B800h, so the
    // colour memory is the better guess.
    return true;
}

void DropLetters()
{
    const uint16_t segment = DetectColourAdapter() ? kSegmentColourText : kSegmentMonoText;
    for (int pass = 0; pass < kPasses; ++pass) {
        // Bottom row first, each row from its right end: a cell that moved
        // down this pass is below the scan and is not moved again, so every
        // stack with a hole under it drops exactly one row per pass.
        for (int n = kCells - 1; n >= kColumns; --n) {
            const uint16_t here = PeekW(segment, CellOffset(n));
            const uint16_t above = PeekW(segment, CellOffset(n - kColumns));
            if (IsEmpty(here) && !IsEmpty(above)) {
                PokeW(segment, CellOffset(n), above);
                PokeW(segment, CellOffset(n - kColumns), here);
            }
        }
        Pause(kPassPauseMs);
    }
}

void HideCursor() { SetCursorLines(kCursorOff, 0); }

void SetCursorShape(char adapter, char shape)
{
    // Monochrome cells are 14 lines high, so its shapes sit 6 lines lower.
    const uint8_t base = std::toupper(static_cast<unsigned char>(adapter)) == 'M' ? 6 : 0;
    switch (std::toupper(static_cast<unsigned char>(shape))) {
    case 'O': SetCursorLines(kCursorOff, kCursorOff); break;
    case 'B': SetCursorLines(0, static_cast<uint8_t>(base + 7)); break;
    case 'S': SetCursorLines(static_cast<uint8_t>(base + 6), static_cast<uint8_t>(base + 7)); break;
    default: break;   // no other shape is known: the cursor stays as it is
    }
}

void HideCursorKeepShape()
{
    const Regs shape = ReadCursor();
    SetCursorLines(static_cast<uint8_t>(shape.ch | kCursorOff), shape.cl);
}

void ShowCursorKeepShape()
{
    const Regs shape = ReadCursor();
    SetCursorLines(static_cast<uint8_t>(shape.ch & ~kCursorOff), shape.cl);
}
