// window_keys.cpp - the one table from SDL scan codes to PC keys.
#include "frontend/window_keys.h"

#include "platform/codepage.h"

namespace {

// A key either is one of the PC's named keys or types a character of the
// US layout (unshifted and shifted).
struct KeyRow {
    SDL_Scancode scancode;
    // Selects which of the remaining fields count: key when true, plain and shifted when false.
    bool named;
    PcKey key;
    char plain, shifted;
};

constexpr KeyRow Named(SDL_Scancode s, PcKey key) { return {s, true, key, 0, 0}; }
// Esc only fills the key field here; with named false the lookup never reads it.
constexpr KeyRow Typed(SDL_Scancode s, char plain, char shifted) { return {s, false, PcKey::Esc, plain, shifted}; }

// Searched from the top by scan code. Letters and the keypad's digits and period have no rows,
// because WindowKeyFor settles them before it gets here. The F11 and F12 rows are reached only
// with Ctrl or left Alt held.
constexpr KeyRow kKeys[] = {
    Named(SDL_SCANCODE_ESCAPE, PcKey::Esc), Named(SDL_SCANCODE_RETURN, PcKey::Enter),
    Named(SDL_SCANCODE_KP_ENTER, PcKey::Enter), Named(SDL_SCANCODE_BACKSPACE, PcKey::Backspace),
    Named(SDL_SCANCODE_TAB, PcKey::Tab), Named(SDL_SCANCODE_SPACE, PcKey::Space),
    Named(SDL_SCANCODE_UP, PcKey::Up), Named(SDL_SCANCODE_DOWN, PcKey::Down),
    Named(SDL_SCANCODE_LEFT, PcKey::Left), Named(SDL_SCANCODE_RIGHT, PcKey::Right),
    Named(SDL_SCANCODE_HOME, PcKey::Home), Named(SDL_SCANCODE_END, PcKey::End),
    Named(SDL_SCANCODE_PAGEUP, PcKey::PgUp), Named(SDL_SCANCODE_PAGEDOWN, PcKey::PgDn),
    Named(SDL_SCANCODE_INSERT, PcKey::Ins), Named(SDL_SCANCODE_DELETE, PcKey::Del),
    Named(SDL_SCANCODE_F1, PcKey::F1), Named(SDL_SCANCODE_F2, PcKey::F2), Named(SDL_SCANCODE_F3, PcKey::F3),
    Named(SDL_SCANCODE_F4, PcKey::F4), Named(SDL_SCANCODE_F5, PcKey::F5), Named(SDL_SCANCODE_F6, PcKey::F6),
    Named(SDL_SCANCODE_F7, PcKey::F7), Named(SDL_SCANCODE_F8, PcKey::F8), Named(SDL_SCANCODE_F9, PcKey::F9),
    Named(SDL_SCANCODE_F10, PcKey::F10), Named(SDL_SCANCODE_F11, PcKey::F11), Named(SDL_SCANCODE_F12, PcKey::F12),
    Typed(SDL_SCANCODE_1, '1', '!'), Typed(SDL_SCANCODE_2, '2', '@'), Typed(SDL_SCANCODE_3, '3', '#'),
    Typed(SDL_SCANCODE_4, '4', '$'), Typed(SDL_SCANCODE_5, '5', '%'), Typed(SDL_SCANCODE_6, '6', '^'),
    Typed(SDL_SCANCODE_7, '7', '&'), Typed(SDL_SCANCODE_8, '8', '*'), Typed(SDL_SCANCODE_9, '9', '('),
    Typed(SDL_SCANCODE_0, '0', ')'), Typed(SDL_SCANCODE_MINUS, '-', '_'), Typed(SDL_SCANCODE_EQUALS, '=', '+'),
    Typed(SDL_SCANCODE_LEFTBRACKET, '[', '{'), Typed(SDL_SCANCODE_RIGHTBRACKET, ']', '}'),
    Typed(SDL_SCANCODE_BACKSLASH, '\\', '|'), Typed(SDL_SCANCODE_SEMICOLON, ';', ':'),
    Typed(SDL_SCANCODE_APOSTROPHE, '\'', '"'), Typed(SDL_SCANCODE_GRAVE, '`', '~'),
    Typed(SDL_SCANCODE_COMMA, ',', '<'), Typed(SDL_SCANCODE_PERIOD, '.', '>'), Typed(SDL_SCANCODE_SLASH, '/', '?'),
    Typed(SDL_SCANCODE_KP_DIVIDE, '/', '/'), Typed(SDL_SCANCODE_KP_MULTIPLY, '*', '*'),
    Typed(SDL_SCANCODE_KP_MINUS, '-', '-'), Typed(SDL_SCANCODE_KP_PLUS, '+', '+'),
};

// The keypad's digits: characters with Num Lock on, the cursor keys without.
struct KeypadRow {
    SDL_Scancode scancode;
    char digit;
    // False for the 5 alone, which has no cursor key; the Esc in its row is filler and must not be
    // sent.
    bool hasKey;
    PcKey key;
};
constexpr KeypadRow kKeypad[] = {
    {SDL_SCANCODE_KP_0, '0', true, PcKey::Ins}, {SDL_SCANCODE_KP_1, '1', true, PcKey::End},
    {SDL_SCANCODE_KP_2, '2', true, PcKey::Down}, {SDL_SCANCODE_KP_3, '3', true, PcKey::PgDn},
    {SDL_SCANCODE_KP_4, '4', true, PcKey::Left}, {SDL_SCANCODE_KP_5, '5', false, PcKey::Esc},
    {SDL_SCANCODE_KP_6, '6', true, PcKey::Right}, {SDL_SCANCODE_KP_7, '7', true, PcKey::Home},
    {SDL_SCANCODE_KP_8, '8', true, PcKey::Up}, {SDL_SCANCODE_KP_9, '9', true, PcKey::PgUp},
    {SDL_SCANCODE_KP_PERIOD, '.', true, PcKey::Del},
};

// AltGr on the Polish layout: the letter key and the lower and upper case letters it types.
struct PolishRow {
    SDL_Scancode scancode;
    // Unicode values, turned into the PC's character codes only at lookup.
    char32_t lower, upper;
};
constexpr PolishRow kPolish[] = {
    {SDL_SCANCODE_A, U'ą', U'Ą'}, {SDL_SCANCODE_C, U'ć', U'Ć'}, {SDL_SCANCODE_E, U'ę', U'Ę'},
    {SDL_SCANCODE_L, U'ł', U'Ł'}, {SDL_SCANCODE_N, U'ń', U'Ń'}, {SDL_SCANCODE_O, U'ó', U'Ó'},
    {SDL_SCANCODE_S, U'ś', U'Ś'}, {SDL_SCANCODE_X, U'ź', U'Ź'}, {SDL_SCANCODE_Z, U'ż', U'Ż'},
};

// Lets a combination that has no code come out as kind None, so callers can pass on a lookup's
// result unchecked.
WindowKey Pc(std::optional<KeyCode> code)
{
    if (!code) return {};
    return {WindowKey::Key, *code};
}

}  // namespace

WindowKey WindowKeyFor(SDL_Scancode scancode, Uint16 mods)
{
    const bool shift = (mods & KMOD_SHIFT) != 0;
    const bool ctrl = (mods & KMOD_CTRL) != 0;
    const bool alt = (mods & KMOD_LALT) != 0;
    // Kept out of pcMods, so right Alt with a named key such as an arrow counts as no modifier at
    // all.
    const bool altGr = (mods & (KMOD_RALT | KMOD_MODE)) != 0;
    const bool caps = (mods & KMOD_CAPS) != 0;
    const bool numLock = (mods & KMOD_NUM) != 0;
    const Modifiers pcMods{shift, ctrl, alt};

    // Has to come before the table, where both keys are plain Enter. Either Alt will do.
    if ((scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && (alt || altGr)) {
        return {WindowKey::Fullscreen, {}};
    }
    // With Ctrl or left Alt held, F11 and F12 go on to the table and reach the PC; Shift does not
    // stop the window from taking them.
    if (scancode == SDL_SCANCODE_F11 && !ctrl && !alt) return {WindowKey::Fullscreen, {}};
    if (scancode == SDL_SCANCODE_F12 && !ctrl && !alt) return {WindowKey::Screenshot, {}};
    // Ahead of the letters, or Ctrl+C would become an ordinary control letter. With left Alt also
    // down it is left to them, and counts as Alt+C.
    if ((scancode == SDL_SCANCODE_PAUSE && ctrl) || (scancode == SDL_SCANCODE_C && ctrl && !alt)) {
        return {WindowKey::Break, {}};
    }

    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        // SDL numbers the letters' scan codes in a row from A, so C, two past A, gives 'a' + 2 =
        // 'c'.
        const char lower = static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
        // With Ctrl also held, AltGr is ignored and the key is handled as Ctrl or Alt below.
        if (altGr && !ctrl) {
            for (const PolishRow& row : kPolish) {
                if (row.scancode == scancode) {
                    // Shift and Caps Lock cancel out: either alone gives the upper case letter,
                    // both together the lower.
                    const auto code = CodeForUnicode(shift != caps ? row.upper : row.lower);
                    return code ? Pc(PcCharKey(*code)) : WindowKey{};
                }
            }
            // AltGr with a letter outside the Polish table types nothing, rather than the bare
            // letter.
            return {};
        }
        // Tested before Ctrl, so Ctrl+Alt with a letter gives the Alt code.
        if (alt) return Pc(PcAltKey(lower));
        if (ctrl) return Pc(PcCtrlLetter(lower));
        return Pc(PcCharKey(static_cast<uint8_t>(shift != caps ? lower - 'a' + 'A' : lower)));
    }
    for (const KeypadRow& row : kKeypad) {
        if (row.scancode != scancode) continue;
        // Shift overrides Num Lock, but does not turn digits on when it is off: Shift+7 on the
        // keypad is Home either way. As a digit, the key gives nothing with Ctrl or left Alt.
        if (numLock && !shift) return ctrl || alt ? WindowKey{} : Pc(PcCharKey(static_cast<uint8_t>(row.digit)));
        return row.hasKey ? Pc(PcKeyFor(row.key, pcMods)) : WindowKey{};
    }
    for (const KeyRow& row : kKeys) {
        if (row.scancode != scancode) continue;
        if (row.named) return Pc(PcKeyFor(row.key, pcMods));
        // Of the typed keys only the digits have an Alt code here, and Shift makes no difference
        // to it: Alt+Shift+1 is looked up as '1', while Alt+minus gives nothing.
        if (alt) return row.plain >= '0' && row.plain <= '9' ? Pc(PcAltKey(row.plain)) : WindowKey{};
        if (ctrl) return {};
        // Caps Lock is left out on purpose of letters only: with it on, the 1 key still types '1'.
        return Pc(PcCharKey(static_cast<uint8_t>(shift ? row.shifted : row.plain)));
    }
    return {};
}
