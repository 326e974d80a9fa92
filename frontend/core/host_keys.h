// host_keys.h - the keys of a modern keyboard as the PC reports them.
//
// Every front end that sees physical keys asks this one table what a press
// means. Keys are named by their USB HID keyboard usage, which SDL's scan
// codes are, and which the browser's KeyboardEvent.code spells as a name
// ("KeyA", "ArrowDown", "F5"; UsageForCodeName turns one into the other).
// The answer is a (character, scan code) pair for the keyboard buffer,
// Ctrl+Break, or one of the front end's own keys.
#pragma once

#include <string_view>

#include "platform/keyboard.h"

struct HostKey {
    enum Kind {
        None,   // the PC reports nothing for this key
        Key,   // push `code`
        Break,   // Ctrl+Break (and Ctrl+C, as DOS treats it)
        Fullscreen,   // Alt+Enter, F11
        Screenshot,   // F12
    } kind
        = None;
    KeyCode code{};
};

struct HostModifiers {
    bool shift = false, ctrl = false, alt = false;
    bool altGr = false;   // right Alt, which types the Polish letters
    bool capsLock = false, numLock = false;
};

// The modifiers packed as bits, as the window's module and the browser page
// hand them over: one layout for both, which the page is given at start.
inline constexpr int kModShift = 1, kModCtrl = 2, kModAlt = 4, kModAltGr = 8, kModCapsLock = 16, kModNumLock = 32;

inline HostModifiers ModifiersFromBits(int bits)
{
    HostModifiers mods;
    mods.shift = (bits & kModShift) != 0;
    mods.ctrl = (bits & kModCtrl) != 0;
    mods.alt = (bits & kModAlt) != 0;
    mods.altGr = (bits & kModAltGr) != 0;
    mods.capsLock = (bits & kModCapsLock) != 0;
    mods.numLock = (bits & kModNumLock) != 0;
    return mods;
}

// Usages of the keys this table knows (a few the front ends test by name).
namespace usage {
inline constexpr int kA = 0x04, kZ = 0x1D, kC = 0x06;
inline constexpr int kEnter = 0x28, kF11 = 0x44, kF12 = 0x45, kPause = 0x48, kKeypadEnter = 0x58;
}   // namespace usage

// Right Alt with a, c, e, l, n, o, s, x, z types the Polish letters as the
// Polish keyboard layout does, given at their Mazovia codes.
HostKey HostKeyFor(int usbUsage, const HostModifiers& mods);

// A browser's key press: KeyboardEvent.code, and the character the key
// types (KeyboardEvent.key where that is one character, else 0). Letters go
// by the character, so each layout types its own, Polish letters included;
// with Ctrl or Alt, and for every other key, the key's place decides, as in
// HostKeyFor.
HostKey BrowserKeyFor(std::string_view code, char32_t typed, const HostModifiers& mods);

// The usage of a KeyboardEvent.code name, or 0 for a key the table does not know.
int UsageForCodeName(std::string_view code);
