// The browser's key presses: letters by the character the layout types,
// everything else by the key's place, through the shared table.
#include <gtest/gtest.h>

#include "frontend/core/host_keys.h"

namespace {

// Each row of the table is one key press as a browser reports it, with the result BrowserKeyFor
// must give: a PC key code, or another kind such as Break or Fullscreen. The parameterised test
// runs once per row, so a new case needs only a new row.
struct BrowserCase {
    const char* name;
    const char* code;
    char32_t typed;
    HostModifiers mods;
    HostKey::Kind kind;
    KeyCode key;
};

constexpr HostModifiers kShift{.shift = true};
constexpr HostModifiers kCtrl{.ctrl = true};
constexpr HostModifiers kAlt{.alt = true};
constexpr HostModifiers kAltGr{.altGr = true};

// The layout's letter decides the scan code too: z typed on KeyY gives 2Ch, the place of Z on a US
// keyboard.
const BrowserCase kBrowserCases[] = {
    {"Letter", "KeyW", U'w', {}, HostKey::Key, {'w', 0x11}},
    {"CapitalLetter", "KeyH", U'H', kShift, HostKey::Key, {'H', 0x23}},
    // A German layout types z on the key a US layout calls y.
    {"LetterOfTheLayout", "KeyY", U'z', {}, HostKey::Key, {'z', 0x2C}},
    {"PolishLetter", "KeyL", U'ł', kAltGr, HostKey::Key, {0x92, 0}},
    {"PolishCapital", "KeyZ", U'Ż', {.shift = true, .altGr = true}, HostKey::Key, {0xA1, 0}},
    {"LetterNotInTheCodePage", "KeyE", U'€', kAltGr, HostKey::None, {}},
    {"CtrlLetterByPlace", "KeyA", U'a', kCtrl, HostKey::Key, {0x01, 0x1E}},
    {"AltLetterByPlace", "KeyX", U'x', kAlt, HostKey::Key, {0, 0x2D}},
    {"CtrlCIsBreak", "KeyC", U'c', kCtrl, HostKey::Break, {}},
    {"CtrlBreakIsBreak", "Pause", 0, kCtrl, HostKey::Break, {}},
    {"Digit", "Digit7", U'7', {}, HostKey::Key, {'7', 0x08}},
    {"Escape", "Escape", 0, {}, HostKey::Key, {0x1B, 0x01}},
    {"Down", "ArrowDown", 0, {}, HostKey::Key, {0, 0x50}},
    {"Space", "Space", U' ', {}, HostKey::Key, {' ', 0x39}},
    {"F11Fullscreen", "F11", 0, {}, HostKey::Fullscreen, {}},
    {"F12Screenshot", "F12", 0, {}, HostKey::Screenshot, {}},
    {"UnknownKey", "IntlBackslash", U'<', {}, HostKey::None, {}},
};

class BrowserKeys : public testing::TestWithParam<BrowserCase> { };

TEST_P(BrowserKeys, TranslatesThroughTheTable)
{
    const BrowserCase& c = GetParam();
    const HostKey key = BrowserKeyFor(c.code, c.typed, c.mods);
    EXPECT_EQ(key.kind, c.kind);
    // The code is compared only for real keys; the other rows leave it empty.
    if (c.kind == HostKey::Key) {
        EXPECT_EQ(key.code, c.key);
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Keys, BrowserKeys, testing::ValuesIn(kBrowserCases),
                         [](const testing::TestParamInfo<BrowserCase>& param) { return std::string(param.param.name); });

}   // namespace
