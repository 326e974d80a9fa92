// SDL key presses translated into PC keys and the window's own keys.
#include <gtest/gtest.h>

#include "frontend/window/keys.h"

namespace {

// Runs single SDL key presses through WindowKeyFor and compares the outcome with a table, one test
// per row: the kind of key first, then the PC code where the kind carries one. A separate test
// feeds browser key names to UsageForCodeName and expects the number SDL gives the same physical
// key, so that both sources of keys agree. Neither test opens a window or sends an SDL event; they
// only call the two translating functions.
struct Case {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores, as GoogleTest demands.
    const char* name;
    SDL_Scancode scancode;
    // KMOD_ bits, left and right keys apart: X with KMOD_LALT gives {0, 0x2D}, but with KMOD_RALT
    // {0xA6, 0}.
    Uint16 mods;
    WindowKey::Kind kind;
    // The character, then the scan code. Down has no character, {0, 0x50}; a Polish letter typed
    // with AltGr has no scan code, {0x92, 0}. Left empty in rows whose kind is not Key, where it
    // is not compared.
    KeyCode code;
};

constexpr WindowKey::Kind kKey = WindowKey::Key;

const Case kCases[] = {
    {"Escape", SDL_SCANCODE_ESCAPE, 0, kKey, {0x1B, 0x01}},
    {"Enter", SDL_SCANCODE_RETURN, 0, kKey, {0x0D, 0x1C}},
    {"KeypadEnter", SDL_SCANCODE_KP_ENTER, 0, kKey, {0x0D, 0x1C}},
    {"CtrlEnter", SDL_SCANCODE_RETURN, KMOD_LCTRL, kKey, {0x0A, 0x1C}},
    {"Down", SDL_SCANCODE_DOWN, 0, kKey, {0, 0x50}},
    {"ShiftUpAsPlain", SDL_SCANCODE_UP, KMOD_LSHIFT, kKey, {0, 0x48}},
    {"CtrlUpNothing", SDL_SCANCODE_UP, KMOD_LCTRL, WindowKey::None, {}},
    {"CtrlHome", SDL_SCANCODE_HOME, KMOD_RCTRL, kKey, {0, 0x77}},
    {"F1", SDL_SCANCODE_F1, 0, kKey, {0, 0x3B}},
    {"ShiftF10", SDL_SCANCODE_F10, KMOD_LSHIFT, kKey, {0, 0x5D}},
    {"AltF1", SDL_SCANCODE_F1, KMOD_LALT, kKey, {0, 0x68}},
    {"Letter", SDL_SCANCODE_W, 0, kKey, {'w', 0x11}},
    {"ShiftLetter", SDL_SCANCODE_H, KMOD_LSHIFT, kKey, {'H', 0x23}},
    {"CapsLetter", SDL_SCANCODE_H, KMOD_CAPS, kKey, {'H', 0x23}},
    {"CtrlLetter", SDL_SCANCODE_A, KMOD_LCTRL, kKey, {0x01, 0x1E}},
    {"AltLetter", SDL_SCANCODE_X, KMOD_LALT, kKey, {0, 0x2D}},
    {"AltDigit", SDL_SCANCODE_3, KMOD_LALT, kKey, {0, 0x7A}},
    {"ShiftDigit", SDL_SCANCODE_8, KMOD_LSHIFT, kKey, {'*', 0x09}},
    {"KeypadDigitNumLock", SDL_SCANCODE_KP_8, KMOD_NUM, kKey, {'8', 0x09}},
    {"KeypadUpWithoutNumLock", SDL_SCANCODE_KP_8, 0, kKey, {0, 0x48}},
    {"AltGrPolishLower", SDL_SCANCODE_L, KMOD_RALT, kKey, {0x92, 0}},
    {"AltGrPolishUpper", SDL_SCANCODE_Z, KMOD_RALT | KMOD_LSHIFT, kKey, {0xA1, 0}},
    {"AltGrX", SDL_SCANCODE_X, KMOD_RALT, kKey, {0xA6, 0}},
    {"CtrlCIsBreak", SDL_SCANCODE_C, KMOD_LCTRL, WindowKey::Break, {}},
    {"CtrlPauseIsBreak", SDL_SCANCODE_PAUSE, KMOD_RCTRL, WindowKey::Break, {}},
    {"AltEnterFullscreen", SDL_SCANCODE_RETURN, KMOD_LALT, WindowKey::Fullscreen, {}},
    {"F11Fullscreen", SDL_SCANCODE_F11, 0, WindowKey::Fullscreen, {}},
    {"F12Screenshot", SDL_SCANCODE_F12, 0, WindowKey::Screenshot, {}},
    {"UnknownKey", SDL_SCANCODE_APPLICATION, 0, WindowKey::None, {}},
};

// Holds no state: it only hands one row of the table to each test.
class WindowKeys : public testing::TestWithParam<Case> { };

TEST_P(WindowKeys, TranslatesThroughTheTable)
{
    const Case& c = GetParam();
    const WindowKey key = WindowKeyFor(c.scancode, c.mods);
    EXPECT_EQ(key.kind, c.kind);
    // Break, Fullscreen, Screenshot and None are told by their kind alone, so a row such as
    // CtrlCIsBreak says nothing about the code that comes with it.
    if (c.kind == kKey) {
        EXPECT_EQ(key.code, c.code);
    }
}

// The last argument names each test after its row instead of its index, so a failure reads
// Keys/WindowKeys.TranslatesThroughTheTable/CtrlEnter.
INSTANTIATE_TEST_SUITE_P(Keys, WindowKeys, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}   // namespace

// The browser names its keys (KeyboardEvent.code) where SDL numbers them; both
// must land on the same row of the shared table.
TEST(BrowserKeyNames, NameTheKeysSdlNumbers)
{
    // SDL's scancodes follow the USB HID usage numbers, so a usage can be compared with them
    // directly: KeyA and SDL_SCANCODE_A are both 4.
    const std::pair<const char*, SDL_Scancode> names[] = {
        {"KeyA", SDL_SCANCODE_A},
        {"KeyZ", SDL_SCANCODE_Z},
        {"Digit1", SDL_SCANCODE_1},
        {"Digit0", SDL_SCANCODE_0},
        {"Escape", SDL_SCANCODE_ESCAPE},
        {"Enter", SDL_SCANCODE_RETURN},
        {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
        {"Backspace", SDL_SCANCODE_BACKSPACE},
        {"Tab", SDL_SCANCODE_TAB},
        {"Space", SDL_SCANCODE_SPACE},
        {"ArrowUp", SDL_SCANCODE_UP},
        {"ArrowDown", SDL_SCANCODE_DOWN},
        {"ArrowLeft", SDL_SCANCODE_LEFT},
        {"ArrowRight", SDL_SCANCODE_RIGHT},
        {"Home", SDL_SCANCODE_HOME},
        {"End", SDL_SCANCODE_END},
        {"PageUp", SDL_SCANCODE_PAGEUP},
        {"PageDown", SDL_SCANCODE_PAGEDOWN},
        {"Insert", SDL_SCANCODE_INSERT},
        {"Delete", SDL_SCANCODE_DELETE},
        {"F1", SDL_SCANCODE_F1},
        {"F10", SDL_SCANCODE_F10},
        {"F11", SDL_SCANCODE_F11},
        {"F12", SDL_SCANCODE_F12},
        {"Pause", SDL_SCANCODE_PAUSE},
        {"Minus", SDL_SCANCODE_MINUS},
        {"Equal", SDL_SCANCODE_EQUALS},
        {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
        {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
        {"Backslash", SDL_SCANCODE_BACKSLASH},
        {"Semicolon", SDL_SCANCODE_SEMICOLON},
        {"Quote", SDL_SCANCODE_APOSTROPHE},
        {"Backquote", SDL_SCANCODE_GRAVE},
        {"Comma", SDL_SCANCODE_COMMA},
        {"Period", SDL_SCANCODE_PERIOD},
        {"Slash", SDL_SCANCODE_SLASH},
        {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
        {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
        {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
        {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
        {"Numpad0", SDL_SCANCODE_KP_0},
        {"Numpad5", SDL_SCANCODE_KP_5},
        {"Numpad9", SDL_SCANCODE_KP_9},
        {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
    };
    for (const auto& [name, scancode] : names) EXPECT_EQ(UsageForCodeName(name), scancode) << name;
    // Names must match whole and in case: a bare "Key", a small letter or a second letter finds
    // nothing. ShiftLeft, IntlBackslash and F13 are real browser names that have no translation
    // here.
    for (const char* unknown : {"", "Key", "Keya", "KeyAA", "ShiftLeft", "IntlBackslash", "F13"}) {
        // 0 is SDL_SCANCODE_UNKNOWN, which no real key has, so it can stand for "not found".
        EXPECT_EQ(UsageForCodeName(unknown), 0) << unknown;
    }
}
