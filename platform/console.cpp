// console.cpp - the text console: cursor, attributes, output, keys, delay.
//
// The cursor position lives where the BIOS keeps it (0040h:0050h) and is
// moved through INT 10h, so a mode reset, which homes the BIOS cursor, homes
// the console's too. Characters go straight into text memory at B800h.
#include "platform/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/exit_status.h"
#include "platform/adapter.h"
#include "platform/bios.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/speaker.h"

uint8_t TextAttr = 0x07;
uint8_t StartAttr = 0x07;
uint8_t StartMode = 3;

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// A scan code an extended key left for the next GetKey, 0 for none.
uint8_t pendingScan = 0;

int Column0() { return PeekB(kBdaSegment, kBdaCursorPos); }
int Row0() { return PeekB(kBdaSegment, kBdaCursorPos + 1); }

void SetCursor0(int column, int row)
{
    Regs r;
    r.ah = 0x02;
    r.dl = static_cast<uint8_t>(column);
    r.dh = static_cast<uint8_t>(row);
    Int10(r);
}

uint16_t CellOffset(int column, int row) { return static_cast<uint16_t>((row * kColumns + column) * 2); }

void ScrollUp()
{
    for (int row = 1; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            PokeW(kSegmentColourText, CellOffset(column, row - 1), PeekW(kSegmentColourText, CellOffset(column, row)));
        }
    }
    const uint16_t blank = static_cast<uint16_t>(TextAttr << 8 | ' ');
    for (int column = 0; column < kColumns; ++column) PokeW(kSegmentColourText, CellOffset(column, kRows - 1), blank);
}

// A control byte at (column, row): 7, 8, 10 and 13 move the cursor (or
// sound the bell) and leave no glyph.
// Every byte from 14 up is a glyph.
constexpr uint8_t kFirstNonControl = 14;
bool IsControl(uint8_t ch) { return ch < kFirstNonControl && ((1u << 7 | 1u << 8 | 1u << 10 | 1u << 13) >> ch & 1) != 0; }

// Whether any of `count` bytes is below 14. Text rarely holds one, so the
// bytes are looked at sixteen at a time where there is SSE2 (a byte is
// below 14 when its minimum with 13 is itself), eight at a time in a 64-bit
// word elsewhere (a byte below 14 is one that borrows when 14 is taken from
// it without having its top bit set).
bool AnyBelowFirstNonControl(const uint8_t* bytes, size_t count)
{
    size_t k = 0;
#if defined(__SSE2__)
    const __m128i highestControl = _mm_set1_epi8(kFirstNonControl - 1);
    for (; k + 16 <= count; k += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(sixteen, highestControl), sixteen)) != 0) return true;
    }
#endif
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kTops = 0x8080808080808080;
    for (; k + 8 <= count; k += 8) {
        uint64_t eight;
        std::memcpy(&eight, bytes + k, 8);
        if (((eight - kOnes * kFirstNonControl) & ~eight & kTops) != 0) return true;
    }
    for (; k < count; ++k) {
        if (bytes[k] < kFirstNonControl) return true;
    }
    return false;
}

void EmitControl(uint8_t ch, int& column, int& row)
{
    switch (ch) {
    case 7: SpeakerBell(); return;   // the bell: the speaker sounds, the cursor stays
    case 8:
        if (column > 0) --column;
        return;
    case 10:
        if (++row == kRows) {
            ScrollUp();
            row = kRows - 1;
        }
        return;
    case 13: column = 0; return;
    default: return;
    }
}

// Writes the bytes from the cursor on and puts the BIOS cursor where they
// end. The glyphs of one row go into text memory in one store, as a
// REP MOVSW of character and attribute words would.
void WriteBytes(std::string_view text)
{
    int column = Column0();
    int row = Row0();
    const uint8_t attr = TextAttr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        if (IsControl(bytes[i])) {
            EmitControl(bytes[i++], column, row);
            continue;
        }
        // The glyphs up to the next control byte or the end of the row.
        const size_t room = std::min<size_t>(static_cast<size_t>(kColumns - column), size - i);
        size_t glyphs = room;
        if (AnyBelowFirstNonControl(bytes + i, room)) {
            glyphs = 1;
            while (glyphs < room && !IsControl(bytes[i + glyphs])) ++glyphs;
        }
        PokeCells(kSegmentColourText, CellOffset(column, row), bytes + i, glyphs, attr);
        i += glyphs;
        column += static_cast<int>(glyphs);
        if (column == kColumns) {
            column = 0;
            if (++row == kRows) {
                ScrollUp();
                row = kRows - 1;
            }
        }
    }
    SetCursor0(column, row);
}

// Ctrl+Break is noticed here, at every output and every key read.
void CheckBreak()
{
    if (!BreakPending()) return;
    ClearBreak();
    WriteBytes("^C\r\n");
    Terminate(kExitBreak);
}

void BeginOutput()
{
    EndKeyHandOut();
    CurrentHost().DuringOutput();
    CheckBreak();
}

// What the program's look finds: a key, or a Ctrl+Break on its way.
bool KeyThere() { return BiosKeyAvailable() || BreakPending(); }

// Every look at the keyboard: the host types what is due, and a look at an
// empty buffer with no key handed out since the last output or wait is
// reported as the program idling. `empty`: nothing there before the host typed.
void LookForKey(bool empty)
{
    Host& host = CurrentHost();
    host.KeyLook();
    const bool mayBeIdle = !KeyHandedOut();
    SetKeyHandedOut(false);
    if (empty && mayBeIdle && !KeyThere()) host.KeyIdle();
    SetKeyHandedOut(!empty || KeyThere());
}

}   // namespace

void ConsoleStart()
{
    Regs r;
    r.ah = 0x0F;
    Int10(r);
    const uint8_t mode = r.al & 0x7F;
    if (mode > 3 && mode != 7) {
        r = Regs{};
        r.ah = 0x00;
        r.al = 3;
        Int10(r);
    }
    r = Regs{};
    r.ah = 0x0F;
    Int10(r);
    StartMode = r.al & 0x7F;
    const uint8_t under = PeekB(kSegmentColourText, static_cast<uint16_t>(CellOffset(Column0(), Row0()) + 1));
    StartAttr = under & 0x7F;
    TextAttr = StartAttr;
    pendingScan = 0;
}

void MoveCursor(int column, int row)
{
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
    SetCursor0(column - 1, row - 1);
}

int CursorColumn() { return Column0() + 1; }
int CursorRow() { return Row0() + 1; }

void SetForeground(uint8_t colour) { TextAttr = static_cast<uint8_t>((TextAttr & 0x70) | colour); }
void SetBackground(uint8_t colour) { TextAttr = static_cast<uint8_t>((TextAttr & 0x8F) | (colour & 7) << 4); }

void PutText(std::string_view text)
{
    BeginOutput();
    WriteBytes(text);
}

void PutChar(uint8_t character)
{
    const char c = static_cast<char>(character);
    PutText(std::string_view(&c, 1));
}

void NewLine() { PutText("\r\n"); }

void ClearScreen()
{
    BeginOutput();
    PokeWords(kSegmentColourText, 0, static_cast<uint16_t>(TextAttr << 8 | ' '), kColumns * kRows);
    SetCursor0(0, 0);
}

uint8_t GetKey()
{
    CheckBreak();
    Host& host = CurrentHost();
    if (pendingScan != 0) {
        LookForKey(false);
        const uint8_t scan = pendingScan;
        pendingScan = 0;
        return scan;
    }
    LookForKey(!BiosKeyAvailable());
    while (!BiosKeyAvailable()) {
        host.WaitForKey();
        SetKeyHandedOut(true);
        CheckBreak();
    }
    CheckBreak();
    const KeyCode key = BiosReadKey();
    if (key.character == 0) pendingScan = key.scan;
    return key.character;
}

// After Ctrl+Break a PC's BIOS leaves a null word in the emptied buffer, so a
// program that only polls for keys still goes on to GetKey, which notices the
// break and stops. Answering no here would keep the menu idling for ever.
bool KeyWaiting()
{
    const auto waiting = [] { return pendingScan != 0 || BiosKeyAvailable() || BreakPending(); };
    LookForKey(!waiting());
    return waiting();
}

void Pause(int ms)
{
    Host& host = CurrentHost();
    EndKeyHandOut();
    host.WaitUntil(host.NowNs() + static_cast<int64_t>(ms) * 1'000'000);
}

void SetTextMode(uint8_t mode)
{
    Regs r;
    r.ah = 0x00;
    r.al = mode;
    Int10(r);
    TextAttr = StartAttr;
}

void Terminate(int code) { throw ProgramExit{code}; }

std::string RuntimeErrorLine(int code, uint32_t place)
{
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", code, (place >> 16) & 0xFFFF, place & 0xFFFF);
    return line;
}

void RuntimeError(int code, uint32_t place) { throw ProgramExit{code, RuntimeErrorLine(code, place) + "\n"}; }

void RuntimeErrorWithReason(int code, uint32_t place, const std::string& reason)
{
    throw ProgramExit{code, RuntimeErrorLine(code, place) + "\n", reason + "\n"};
}
