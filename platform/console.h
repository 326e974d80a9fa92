// console.h - the 80x25 colour text console every screen of the magazine
// draws through, with the keyboard and the millisecond delay.
//
// Columns 1-80 and rows 1-25 count from 1. Output goes straight into text
// memory at B800h (the cells direct writers share) and moves the BIOS
// cursor. Ctrl+Break is noticed at the next GetKey or output: "^C" and a line
// end are written and the program ends with exit code 255.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The attribute written with every character: low nibble foreground, bits
// 4-6 background, bit 7 blink.
extern uint8_t TextAttr;
// The attribute of the cell under the cursor at start, blink bit cleared.
extern uint8_t StartAttr;
// The text mode in effect at start (a machine in a mode other than 0-3 or 7
// is first switched to mode 3).
extern uint8_t StartMode;

// Starts the console: switches to mode 3 if needed, takes StartMode and
// StartAttr, sets TextAttr. Called once by the program's start-up.
void ConsoleStart();

void MoveCursor(int column, int row);   // off-screen positions are ignored
int CursorColumn();
int CursorRow();

void SetForeground(uint8_t colour);   // TextAttr = (TextAttr & 0x70) | colour
void SetBackground(uint8_t colour);   // background bits = colour & 7

// Each byte goes with TextAttr into the cell under the cursor, which moves
// right, wrapping after column 80 and scrolling after row 25. Bytes 7 (bell),
// 8 (one column left, not past column 1), 10 (next row) and 13 (column 1)
// leave no glyph.
void PutText(std::string_view text);
void PutChar(uint8_t character);
void NewLine();   // bytes 13 and 10
void ClearScreen();   // blanks in TextAttr, cursor to (1,1)

// Waits for a key and gives its character; an extended key gives 0 and
// then its scan code at the next call.
uint8_t GetKey();

// The codes of GetKey for the PC keys the magazine's screens act on (the
// menu, the page, the intro's password line). The arrows come as 0 and then
// their scan codes, which is why "H" and "P" act as Up and Down too.
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEscape = 27;
inline constexpr uint8_t kKeyUp = 72;   // the Up arrow's scan code, and "H"
inline constexpr uint8_t kKeyDown = 80;   // the Down arrow's scan code, and "P"
// Whether GetKey would return at once; consumes nothing.
bool KeyWaiting();

void Pause(int ms);

// Switches to text mode `mode`: screen cleared, TextAttr = StartAttr.
void SetTextMode(uint8_t mode);

// Ends the program with that exit code; screen, font and palette stay.
[[noreturn]] void Terminate(int code);

// The stop for a failed file operation: "Runtime error NNN at SSSS:OOOO."
// on standard output, exit code NNN. `place` is written as two groups of
// four hexadecimal digits.
[[noreturn]] void RuntimeError(int code, uint32_t place);

// The same stop with one sentence for standard error that says what is
// wrong (written after the front end has put the terminal back).
[[noreturn]] void RuntimeErrorWithReason(int code, uint32_t place, const std::string& reason);

// The line RuntimeError prints, without its line end.
std::string RuntimeErrorLine(int code, uint32_t place);
