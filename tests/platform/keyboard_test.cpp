// The PC's key table and the BIOS keyboard buffer.
#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace {

// Checks the translation of PC keys into character and scan code pairs, then the buffer that holds
// those pairs. The table tests call the lookup functions directly: named keys with modifiers,
// typed characters, and letters or digits with Ctrl or Alt. The buffer test works on keyboard
// state that outlives a test, so it resets that state before and after use.
constexpr Modifiers kPlain{};
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, true, false};
constexpr Modifiers kAlt{false, false, true};

TEST(KeyTable, NamedKeysGiveThePcsPairs)
{
    struct Case {
        PcKey key;
        Modifiers mods;
        // Empty means that the combination delivers no key at all, which differs from a pair whose
        // character is 0.
        std::optional<KeyCode> code;
    };
    // The function keys run in blocks of ten: F1 to F10 plain are 3Bh to 44h, and Shift starts
    // again at 54h. Ctrl+F10 at 67h and Alt+F10 at 71h are likewise ten apart.
    const Case cases[] = {
        {PcKey::Esc, kPlain, KeyCode{0x1B, 0x01}},
        {PcKey::Esc, kCtrl, KeyCode{0x1B, 0x01}},
        {PcKey::Esc, kAlt, std::nullopt},
        {PcKey::Enter, kPlain, KeyCode{0x0D, 0x1C}},
        {PcKey::Enter, kCtrl, KeyCode{0x0A, 0x1C}},
        {PcKey::Backspace, kPlain, KeyCode{0x08, 0x0E}},
        {PcKey::Backspace, kCtrl, KeyCode{0x7F, 0x0E}},
        {PcKey::Tab, kPlain, KeyCode{0x09, 0x0F}},
        {PcKey::Tab, kShift, KeyCode{0, 0x0F}},
        {PcKey::Tab, kCtrl, std::nullopt},
        {PcKey::Space, kAlt, KeyCode{0x20, 0x39}},
        {PcKey::F1, kPlain, KeyCode{0, 0x3B}},
        {PcKey::F10, kPlain, KeyCode{0, 0x44}},
        {PcKey::F1, kShift, KeyCode{0, 0x54}},
        {PcKey::F10, kCtrl, KeyCode{0, 0x67}},
        {PcKey::F10, kAlt, KeyCode{0, 0x71}},
        {PcKey::F11, kPlain, std::nullopt},
        {PcKey::F12, kShift, std::nullopt},
        {PcKey::Home, kPlain, KeyCode{0, 0x47}},
        {PcKey::Home, kCtrl, KeyCode{0, 119}},
        {PcKey::End, kCtrl, KeyCode{0, 0x75}},
        {PcKey::PgUp, kCtrl, KeyCode{0, 0x84}},
        {PcKey::PgDn, kCtrl, KeyCode{0, 0x76}},
        {PcKey::Up, kPlain, KeyCode{0, 72}},
        {PcKey::Up, kShift, KeyCode{0, 72}},
        {PcKey::Up, kCtrl, std::nullopt},
        {PcKey::Down, kPlain, KeyCode{0, 80}},
        {PcKey::Left, kCtrl, KeyCode{0, 0x73}},
        {PcKey::Right, kCtrl, KeyCode{0, 0x74}},
        {PcKey::Ins, kPlain, KeyCode{0, 0x52}},
        {PcKey::Del, kPlain, KeyCode{0, 0x53}},
        {PcKey::Del, kAlt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The message gives only the key's number, not its modifiers, so rows for the same key are
        // told apart by the codes printed.
        EXPECT_EQ(PcKeyFor(c.key, c.mods), c.code) << static_cast<int>(c.key);
    }
}

TEST(KeyTable, CharactersLettersAndCombinations)
{
    EXPECT_EQ(PcCharKey('w'), (KeyCode{'w', 0x11}));
    EXPECT_EQ(PcCharKey('W'), (KeyCode{'W', 0x11}));
    EXPECT_EQ(PcCharKey('H'), (KeyCode{'H', 0x23}));
    EXPECT_EQ(PcCharKey('*'), (KeyCode{'*', 0x09}));
    EXPECT_EQ(PcCharKey('1'), (KeyCode{'1', 0x02}));
    EXPECT_EQ(PcCharKey(0xA7), (KeyCode{0xA7, 0}));   // ż
    EXPECT_EQ(PcCharKey(0x86), (KeyCode{0x86, 0}));   // ą
    EXPECT_EQ(PcCharKey(0xC4), std::nullopt);   // no key types a box line
    // Enter is a named key and gets its 0Dh through PcKeyFor, not through the character lookup.
    EXPECT_EQ(PcCharKey(0x0D), std::nullopt);
    // The letters stand in keyboard order, so each index matches scans; the codes jump between
    // rows, from 19h at p to 1Eh at a.
    const char* letters = "qwertyuiopasdfghjklzxcvbnm";
    const uint8_t scans[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1E, 0x1F, 0x20,
                             0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
    for (int i = 0; i < 26; ++i) {
        const char l = letters[i];
        EXPECT_EQ(PcCharKey(static_cast<uint8_t>(l)), (KeyCode{static_cast<uint8_t>(l), scans[i]}));
        // Ctrl turns a letter into its place in the alphabet: q gives 17. Ctrl+H therefore has the
        // character 8, as Backspace has, and only the scan code tells them apart.
        EXPECT_EQ(PcCtrlLetter(l), (KeyCode{static_cast<uint8_t>(l - 'a' + 1), scans[i]}));
        EXPECT_EQ(PcAltKey(l), (KeyCode{0, scans[i]}));
    }
    // Alt with a digit has codes of its own, counted along the key row: 1 is 78h, 3 is 7Ah (122)
    // and 0, the tenth key, is 81h.
    EXPECT_EQ(PcAltKey('1'), (KeyCode{0, 0x78}));
    EXPECT_EQ(PcAltKey('3'), (KeyCode{0, 122}));
    EXPECT_EQ(PcAltKey('0'), (KeyCode{0, 0x81}));
}

TEST(KeyBuffer, HoldsFifteenKeysAndBreakEmptiesIt)
{
    ResetKeyboard();
    for (int i = 0; i < kKeyBufferSize; ++i) EXPECT_TRUE(PushKey({static_cast<uint8_t>('a' + i), 0}));
    // A full buffer refuses the new key and keeps the old ones, so the next read still gives 'a'
    // and frees one place.
    EXPECT_FALSE(PushKey({'z', 0}));
    EXPECT_EQ(BiosReadKey().character, 'a');
    EXPECT_TRUE(PushKey({'z', 0}));
    PressCtrlBreak();
    EXPECT_FALSE(BiosKeyAvailable());
    EXPECT_TRUE(BreakPending());
    ResetKeyboard();
    EXPECT_FALSE(BreakPending());
}

}   // namespace
