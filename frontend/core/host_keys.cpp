// host_keys.cpp - the one table from a keyboard's keys to PC keys.
#include "frontend/core/host_keys.h"

#include <optional>

#include "platform/codepage.h"

namespace {

// A key either is one of the PC's named keys or types a character of the
// US layout (unshifted and shifted).
struct KeyRow {
    int usage;
    const char* codeName;
    // Tells which fields count: key for a named key, plain and shifted for a typed one.
    bool named;
    PcKey key;
    char plain, shifted;
};

constexpr KeyRow Named(int usage, const char* name, PcKey key) { return {usage, name, true, key, 0, 0}; }
constexpr KeyRow Typed(int usage, const char* name, char plain, char shifted)
{
    // Esc is a filler here: HostKeyFor reads key only when named is true.
    return {usage, name, false, PcKey::Esc, plain, shifted};
}

// Letters and Pause have no row: UsageForCodeName works them out itself, and HostKeyFor handles
// letters by their range. F11 and F12 do have rows, for presses with Ctrl or Alt, which go to the
// PC.
constexpr KeyRow kKeys[] = {
    Named(0x29, "Escape", PcKey::Esc),
    Named(0x28, "Enter", PcKey::Enter),
    Named(0x58, "NumpadEnter", PcKey::Enter),
    Named(0x2A, "Backspace", PcKey::Backspace),
    Named(0x2B, "Tab", PcKey::Tab),
    Named(0x2C, "Space", PcKey::Space),
    Named(0x52, "ArrowUp", PcKey::Up),
    Named(0x51, "ArrowDown", PcKey::Down),
    Named(0x50, "ArrowLeft", PcKey::Left),
    Named(0x4F, "ArrowRight", PcKey::Right),
    Named(0x4A, "Home", PcKey::Home),
    Named(0x4D, "End", PcKey::End),
    Named(0x4B, "PageUp", PcKey::PgUp),
    Named(0x4E, "PageDown", PcKey::PgDn),
    Named(0x49, "Insert", PcKey::Ins),
    Named(0x4C, "Delete", PcKey::Del),
    Named(0x3A, "F1", PcKey::F1),
    Named(0x3B, "F2", PcKey::F2),
    Named(0x3C, "F3", PcKey::F3),
    Named(0x3D, "F4", PcKey::F4),
    Named(0x3E, "F5", PcKey::F5),
    Named(0x3F, "F6", PcKey::F6),
    Named(0x40, "F7", PcKey::F7),
    Named(0x41, "F8", PcKey::F8),
    Named(0x42, "F9", PcKey::F9),
    Named(0x43, "F10", PcKey::F10),
    Named(0x44, "F11", PcKey::F11),
    Named(0x45, "F12", PcKey::F12),
    Typed(0x1E, "Digit1", '1', '!'),
    Typed(0x1F, "Digit2", '2', '@'),
    Typed(0x20, "Digit3", '3', '#'),
    Typed(0x21, "Digit4", '4', '$'),
    Typed(0x22, "Digit5", '5', '%'),
    Typed(0x23, "Digit6", '6', '^'),
    Typed(0x24, "Digit7", '7', '&'),
    Typed(0x25, "Digit8", '8', '*'),
    Typed(0x26, "Digit9", '9', '('),
    Typed(0x27, "Digit0", '0', ')'),
    Typed(0x2D, "Minus", '-', '_'),
    Typed(0x2E, "Equal", '=', '+'),
    Typed(0x2F, "BracketLeft", '[', '{'),
    Typed(0x30, "BracketRight", ']', '}'),
    Typed(0x31, "Backslash", '\\', '|'),
    Typed(0x33, "Semicolon", ';', ':'),
    Typed(0x34, "Quote", '\'', '"'),
    Typed(0x35, "Backquote", '`', '~'),
    Typed(0x36, "Comma", ',', '<'),
    Typed(0x37, "Period", '.', '>'),
    Typed(0x38, "Slash", '/', '?'),
    Typed(0x54, "NumpadDivide", '/', '/'),
    Typed(0x55, "NumpadMultiply", '*', '*'),
    Typed(0x56, "NumpadSubtract", '-', '-'),
    Typed(0x57, "NumpadAdd", '+', '+'),
};

// The keypad's digits: characters with Num Lock on, the cursor keys without.
struct KeypadRow {
    int usage;
    const char* codeName;
    char digit;
    // False only for 5, which has no cursor key; its Esc is then never read.
    bool hasKey;
    PcKey key;
};
constexpr KeypadRow kKeypad[] = {
    {0x62, "Numpad0", '0', true, PcKey::Ins},       {0x59, "Numpad1", '1', true, PcKey::End},
    {0x5A, "Numpad2", '2', true, PcKey::Down},      {0x5B, "Numpad3", '3', true, PcKey::PgDn},
    {0x5C, "Numpad4", '4', true, PcKey::Left},      {0x5D, "Numpad5", '5', false, PcKey::Esc},
    {0x5E, "Numpad6", '6', true, PcKey::Right},     {0x5F, "Numpad7", '7', true, PcKey::Home},
    {0x60, "Numpad8", '8', true, PcKey::Up},        {0x61, "Numpad9", '9', true, PcKey::PgUp},
    {0x63, "NumpadDecimal", '.', true, PcKey::Del},
};

// AltGr on the Polish layout: the letter and the lower and upper case letters it types.
struct PolishRow {
    char letter;
    char32_t lower, upper;
};
constexpr PolishRow kPolish[] = {
    {'a', U'ą', U'Ą'}, {'c', U'ć', U'Ć'}, {'e', U'ę', U'Ę'}, {'l', U'ł', U'Ł'}, {'n', U'ń', U'Ń'},
    {'o', U'ó', U'Ó'}, {'s', U'ś', U'Ś'}, {'x', U'ź', U'Ź'}, {'z', U'ż', U'Ż'},
};

// Turns an empty answer from the keyboard functions into a HostKey of kind None, so callers need
// no check of their own.
HostKey Pc(std::optional<KeyCode> code)
{
    if (!code) return {};
    return {HostKey::Key, *code};
}

}   // namespace

// The first match returns, from the special cases to the general: the front end's own keys, Break,
// letters, the keypad, then the table. With the tables first, Alt+Enter and F12 would go to the
// program instead.
HostKey HostKeyFor(int usbUsage, const HostModifiers& mods)
{
    const Modifiers pcMods{mods.shift, mods.ctrl, mods.alt};

    if ((usbUsage == usage::kEnter || usbUsage == usage::kKeypadEnter) && (mods.alt || mods.altGr)) {
        return {HostKey::Fullscreen, {}};
    }
    if (usbUsage == usage::kF11 && !mods.ctrl && !mods.alt) return {HostKey::Fullscreen, {}};
    if (usbUsage == usage::kF12 && !mods.ctrl && !mods.alt) return {HostKey::Screenshot, {}};
    // Ctrl+Alt+C is left out and goes on as an Alt letter below.
    if ((usbUsage == usage::kPause && mods.ctrl) || (usbUsage == usage::kC && mods.ctrl && !mods.alt)) {
        return {HostKey::Break, {}};
    }

    if (usbUsage >= usage::kA && usbUsage <= usage::kZ) {
        const char lower = static_cast<char>('a' + (usbUsage - usage::kA));
        if (mods.altGr && !mods.ctrl) {
            for (const PolishRow& row : kPolish) {
                if (row.letter == lower) {
                    // Shift and Caps Lock cancel each other: either one alone gives the upper case
                    // letter, both give the lower.
                    const auto code = CodeForUnicode(mods.shift != mods.capsLock ? row.upper : row.lower);
                    return code ? Pc(PcCharKey(*code)) : HostKey{};
                }
            }
            // AltGr with another letter, such as b, types nothing rather than the plain letter.
            return {};
        }
        // Alt is tested before Ctrl, so a letter with both is an Alt key.
        if (mods.alt) return Pc(PcAltKey(lower));
        if (mods.ctrl) return Pc(PcCtrlLetter(lower));
        return Pc(PcCharKey(static_cast<uint8_t>(mods.shift != mods.capsLock ? lower - 'a' + 'A' : lower)));
    }
    for (const KeypadRow& row : kKeypad) {
        if (row.usage != usbUsage) continue;
        // Shift undoes Num Lock: with both, Numpad8 falls through to Up, which then gets Shift
        // among its modifiers.
        if (mods.numLock && !mods.shift) {
            return mods.ctrl || mods.alt ? HostKey{} : Pc(PcCharKey(static_cast<uint8_t>(row.digit)));
        }
        return row.hasKey ? Pc(PcKeyFor(row.key, pcMods)) : HostKey{};
    }
    for (const KeyRow& row : kKeys) {
        if (row.usage != usbUsage) continue;
        if (row.named) return Pc(PcKeyFor(row.key, pcMods));
        // Of the typed keys only the digits have an Alt form here; Alt+Minus gives nothing.
        if (mods.alt) return row.plain >= '0' && row.plain <= '9' ? Pc(PcAltKey(row.plain)) : HostKey{};
        if (mods.ctrl) return {};
        // Caps Lock is left out because it changes letters only: Digit1 gives '1' with it on and
        // '!' with Shift.
        return Pc(PcCharKey(static_cast<uint8_t>(mods.shift ? row.shifted : row.plain)));
    }
    return {};
}

int UsageForCodeName(std::string_view code)
{
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        // "KeyC" gives 0x04 + 2 = 0x06, which is usage::kC.
        return usage::kA + (code[3] - 'A');
    }
    if (code == "Pause") return usage::kPause;
    for (const KeyRow& row : kKeys) {
        if (code == row.codeName) return row.usage;
    }
    for (const KeypadRow& row : kKeypad) {
        if (code == row.codeName) return row.usage;
    }
    // 0 matches no table row and lies below kA, so HostKeyFor answers it with None.
    return 0;
}

HostKey BrowserKeyFor(std::string_view code, char32_t typed, const HostModifiers& mods)
{
    if (!mods.ctrl && !mods.alt) {
        const bool asciiLetter = (typed >= U'a' && typed <= U'z') || (typed >= U'A' && typed <= U'Z');
        // The character already has Shift and Caps Lock applied, so neither is looked at here.
        if (asciiLetter) return Pc(PcCharKey(static_cast<uint8_t>(typed)));
        // A letter of the layout's own beyond ASCII; nothing if the PC has none like it.
        if (typed >= 0x80) {
            const auto byte = CodeForUnicode(typed);
            return byte ? Pc(PcCharKey(*byte)) : HostKey{};
        }
    }
    // ASCII digits and signs come here and go by place: a '!' typed with Shift+Digit1 is found
    // again through the table's shifted column.
    return HostKeyFor(UsageForCodeName(code), mods);
}
