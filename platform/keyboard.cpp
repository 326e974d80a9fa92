// keyboard.cpp - the BIOS keyboard buffer and the key table of a PC.
#include "platform/keyboard.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/trace.h"

namespace {

// Keeps the emulated PC's waiting keys in a fixed ring and works out which character and scan code
// a key press gives. The translating functions at the end return a KeyCode or nothing and leave
// the ring alone, so their caller passes the result to PushKey itself. PushKey adds at the tail
// and BiosReadKey takes from the head. PressCtrlBreak empties the ring and raises a flag that
// stays up until ClearBreak or ResetKeyboard. The state is plain globals without locking, so one
// thread must do all of it.
std::array<KeyCode, kKeyBufferSize> ring{};
int head = 0;
// The tail is not stored; it is (head + count) % kKeyBufferSize. Telling full from empty by the
// count lets all 15 slots be used.
int count = 0;
bool breakPending = false;
// Pushing and reading keys leave this alone; it changes only through its two setters and
// ResetKeyboard.
bool handedOut = false;

// Scan codes of the US layout's character keys, by unshifted and shifted character.
struct CharKey {
    char plain, shifted;
    uint8_t scan;
};
constexpr CharKey kCharKeys[] = {
    {'1', '!', 0x02},  {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},  {'6', '^', 0x07},
    {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B}, {'-', '_', 0x0C},  {'=', '+', 0x0D},
    {'q', 'Q', 0x10},  {'w', 'W', 0x11}, {'e', 'E', 0x12}, {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15},
    {'u', 'U', 0x16},  {'i', 'I', 0x17}, {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A},  {']', '}', 0x1B},
    {'a', 'A', 0x1E},  {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22},  {'h', 'H', 0x23},
    {'j', 'J', 0x24},  {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29},
    {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E}, {'v', 'V', 0x2F},  {'b', 'B', 0x30},
    {'n', 'N', 0x31},  {'m', 'M', 0x32}, {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35},  {' ', ' ', 0x39},
};

std::optional<uint8_t> ScanOf(char c)
{
    for (const CharKey& k : kCharKeys) {
        if (k.plain == c || k.shifted == c) return k.scan;
    }
    return std::nullopt;
}

// One row of the table for the keys that are not characters. A zero pair
// (0, 0) means the BIOS reports nothing for that combination.
struct KeyRow {
    KeyCode plain, shift, ctrl, alt;
};
constexpr KeyCode kNone{0, 0};

constexpr KeyRow Row(PcKey key)
{
    switch (key) {
    case PcKey::Esc: return {{0x1B, 0x01}, {0x1B, 0x01}, {0x1B, 0x01}, kNone};
    case PcKey::Enter: return {{0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, kNone};
    case PcKey::Backspace: return {{0x08, 0x0E}, {0x08, 0x0E}, {0x7F, 0x0E}, kNone};
    case PcKey::Tab: return {{0x09, 0x0F}, {0x00, 0x0F}, kNone, kNone};
    case PcKey::Space: return {{0x20, 0x39}, {0x20, 0x39}, {0x20, 0x39}, {0x20, 0x39}};
    case PcKey::Up: return {{0, 0x48}, {0, 0x48}, kNone, kNone};
    case PcKey::Down: return {{0, 0x50}, {0, 0x50}, kNone, kNone};
    case PcKey::Left: return {{0, 0x4B}, {0, 0x4B}, {0, 0x73}, kNone};
    case PcKey::Right: return {{0, 0x4D}, {0, 0x4D}, {0, 0x74}, kNone};
    case PcKey::Home: return {{0, 0x47}, {0, 0x47}, {0, 0x77}, kNone};
    case PcKey::End: return {{0, 0x4F}, {0, 0x4F}, {0, 0x75}, kNone};
    case PcKey::PgUp: return {{0, 0x49}, {0, 0x49}, {0, 0x84}, kNone};
    case PcKey::PgDn: return {{0, 0x51}, {0, 0x51}, {0, 0x76}, kNone};
    case PcKey::Ins: return {{0, 0x52}, {0, 0x52}, kNone, kNone};
    case PcKey::Del: return {{0, 0x53}, {0, 0x53}, kNone, kNone};
    case PcKey::F11:
    case PcKey::F12: return {kNone, kNone, kNone, kNone};   // only the enhanced service reports them
    default: {
        // F1 to F10 have consecutive scan codes in each column, so the distance from F1 picks
        // them: F3 gives f = 2 and so 0x3D plain, 0x56 shifted, 0x60 with Ctrl and 0x6A with Alt.
        // F1 to F10 must stay in sequence in PcKey, and a new enumerator without its own case
        // would land here.
        const auto f = static_cast<uint8_t>(static_cast<int>(key) - static_cast<int>(PcKey::F1));
        return {{0, static_cast<uint8_t>(0x3B + f)},
                {0, static_cast<uint8_t>(0x54 + f)},
                {0, static_cast<uint8_t>(0x5E + f)},
                {0, static_cast<uint8_t>(0x68 + f)}};
    }
    }
}

}   // namespace

bool PushKey(KeyCode key)
{
    if (count == kKeyBufferSize) return false;
    // With head 13 and count 4 the key goes to slot 17 % 15 = 2.
    ring[(head + count) % kKeyBufferSize] = key;
    ++count;
    return true;
}

int KeysBuffered() { return count; }
bool BiosKeyAvailable() { return count > 0; }

KeyCode BiosReadKey()
{
    // Needs count > 0: an empty ring would give an old slot and take count to -1.
    const KeyCode key = ring[head];
    head = (head + 1) % kKeyBufferSize;
    --count;
    if (Tracing()) {
        char line[16];
        std::snprintf(line, sizeof line, "key %02x %02x", key.character, key.scan);
        TraceEvent(line);
    }
    return key;
}

void PressCtrlBreak()
{
    // Old keys stay in their slots but cannot be reached once count is 0. Unlike ResetKeyboard,
    // this leaves handedOut as it was.
    head = 0;
    count = 0;
    breakPending = true;
}

bool BreakPending() { return breakPending; }
void ClearBreak() { breakPending = false; }

void ResetKeyboard()
{
    head = 0;
    count = 0;
    breakPending = false;
    handedOut = false;
}

void EndKeyHandOut() { handedOut = false; }
bool KeyHandedOut() { return handedOut; }
void SetKeyHandedOut(bool given) { handedOut = given; }

std::optional<KeyCode> PcKeyFor(PcKey key, Modifiers mods)
{
    const KeyRow row = Row(key);
    // One modifier wins, Alt before Ctrl before Shift: Ctrl+Shift+Left gives the Ctrl code, scan
    // 0x73.
    const KeyCode code = mods.alt ? row.alt : mods.ctrl ? row.ctrl : mods.shift ? row.shift : row.plain;
    if (code == kNone) return std::nullopt;
    return code;
}

std::optional<KeyCode> PcCharKey(uint8_t character)
{
    if (character >= 0x80) {
        // The Polish letters of the Mazovia code page; no scan code of their own.
        static constexpr uint8_t kPolish[]
            = {0x86, 0x8D, 0x8F, 0x90, 0x91, 0x92, 0x95, 0x98, 0x9C, 0x9E, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
        if (std::memchr(kPolish, character, sizeof kPolish) == nullptr) return std::nullopt;
        return KeyCode{character, 0};
    }
    if (character < 0x20 || character == 0x7F) return std::nullopt;
    const auto scan = ScanOf(static_cast<char>(character));
    if (!scan) return std::nullopt;
    return KeyCode{character, *scan};
}

std::optional<KeyCode> PcCtrlLetter(char letter)
{
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    if (letter < 'a' || letter > 'z') return std::nullopt;
    // 'C' is folded to 'c' and gives character 3 with scan 0x2E. The unchecked dereference relies
    // on kCharKeys holding every letter.
    return KeyCode{static_cast<uint8_t>(letter - 'a' + 1), *ScanOf(letter)};
}

std::optional<KeyCode> PcAltKey(char letterOrDigit)
{
    char c = letterOrDigit;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return KeyCode{0, *ScanOf(c)};
    // Alt+1 gives 0x78 and Alt+9 gives 0x80; 0 follows 9 on the key row, so it takes 0x81
    // separately.
    if (c >= '1' && c <= '9') return KeyCode{0, static_cast<uint8_t>(0x78 + (c - '1'))};
    if (c == '0') return KeyCode{0, 0x81};
    return std::nullopt;
}
