// keyboard.h - the BIOS keyboard buffer and the PC's key table.
//
// A key press is a (character, scan code) pair, as INT 16h function 00h
// returns it. Front ends translate host keys into these pairs through
// PcKeyFor/PcCharKey and push them with PushKey; the console reads them back
// with GetKey and KeyWaiting.
#pragma once

#include <cstdint>
#include <optional>

struct KeyCode {
    uint8_t character;   // 0 for an extended key
    uint8_t scan;
    bool operator==(const KeyCode&) const = default;
};

// The buffer holds 15 keys, as the BIOS's 16-word ring does. PushKey returns
// false when it is full and the key is lost (a real PC beeps).
inline constexpr int kKeyBufferSize = 15;
bool PushKey(KeyCode key);
int KeysBuffered();
bool BiosKeyAvailable();
KeyCode BiosReadKey();   // callers test BiosKeyAvailable first

// Ctrl+Break: the BIOS empties the buffer and sets the break flag, which the
// console notices at its next GetKey or output.
void PressCtrlBreak();
bool BreakPending();
void ClearBreak();

void ResetKeyboard();

// Whether the program has been handed a key since its last output or wait on
// the clock: a look that finds a key, or a read, hands one out; a look at the
// empty buffer straight after it (the menu reading every waiting code before
// it acts) still belongs to that key. The console keeps it to tell a look of
// an idle program from the others (Host::KeyIdle); output and the clock's
// waits end a hand-out.
void EndKeyHandOut();
bool KeyHandedOut();
void SetKeyHandedOut(bool handedOut);

// The keys of a PC keyboard that are not plain characters.
enum class PcKey {
    Esc,
    Enter,
    Backspace,
    Tab,
    Space,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PgUp,
    PgDn,
    Ins,
    Del,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct Modifiers {
    bool shift = false, ctrl = false, alt = false;
};

// What INT 16h/00h gives for a key with modifiers; nothing where the BIOS
// reports nothing (Alt+Esc, F11 on the plain service, Ctrl+Up, ...).
std::optional<KeyCode> PcKeyFor(PcKey key, Modifiers mods = {});

// What a typed byte of this program's encoding gives: printable ASCII with
// its key's scan code (letters, digits and punctuation of a US layout), a
// Polish letter at its Mazovia code with scan code 0.
std::optional<KeyCode> PcCharKey(uint8_t character);

// Ctrl+letter (a-z): codes 1-26 with the letter's scan code.
std::optional<KeyCode> PcCtrlLetter(char letter);
// Alt+letter gives (0, the letter's scan code); Alt+digit (0, 78h-81h).
std::optional<KeyCode> PcAltKey(char letterOrDigit);
