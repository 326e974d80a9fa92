// keys.cpp - terminal key sequences to PC keys.
//
// What terminals send, by family:
//   control bytes        Enter 0Dh, Tab 09h, Backspace 7Fh (Ctrl+Backspace 08h),
//                        Ctrl+letter 01h-1Ah, Ctrl+C 03h (here: Ctrl+Break)
//   ESC x                Alt+x (the "meta sends escape" convention)
//   ESC [ params final   CSI: arrows A-D, Home H, End F, F1-F4 P-S, Shift+Tab Z,
//                        editing keys and F5-F12 as "n ~"; a second parameter
//                        carries the modifiers as 1 + (Shift 1, Alt 2, Ctrl 4)
//   ESC O final          SS3: arrows, Home/End and F1-F4 in application mode
//   ESC [ [ A-E          the Linux console's F1-F5
//   ESC [ n $ ^ @        rxvt's Shift, Ctrl and Ctrl+Shift editing keys
//   UTF-8                Polish letters, given at their Mazovia codes (or one
//                        byte each in a terminal with a single-byte set)
#include "frontend/terminal/keys.h"

#include "base/utf8.h"
#include "platform/codepage.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kLongestSequence = 32;

void Emit(std::optional<KeyCode> code, std::vector<TerminalKey>& out)
{
    if (code) out.push_back({TerminalKey::Key, *code});
}

void EmitKey(PcKey key, Modifiers mods, std::vector<TerminalKey>& out) { Emit(PcKeyFor(key, mods), out); }

// The modifier parameter of xterm's sequences: 1 + Shift 1 + Alt 2 + Ctrl 4.
Modifiers FromParameter(int value)
{
    Modifiers mods;
    if (value < 2) return mods;
    const int bits = value - 1;
    mods.shift = (bits & 1) != 0;
    mods.alt = (bits & 2) != 0;
    mods.ctrl = (bits & 4) != 0;
    return mods;
}

// The key of a final letter shared by CSI and SS3.
bool LetterKey(uint8_t final, PcKey& key)
{
    switch (final) {
    case 'A': key = PcKey::Up; return true;
    case 'B': key = PcKey::Down; return true;
    case 'C': key = PcKey::Right; return true;
    case 'D': key = PcKey::Left; return true;
    case 'H': key = PcKey::Home; return true;
    case 'F': key = PcKey::End; return true;
    case 'P': key = PcKey::F1; return true;
    case 'Q': key = PcKey::F2; return true;
    case 'R': key = PcKey::F3; return true;
    case 'S': key = PcKey::F4; return true;
    default: return false;
    }
}

// The key of "ESC [ n ~" by its number.
bool TildeKey(int number, PcKey& key)
{
    switch (number) {
    case 1:
    case 7: key = PcKey::Home; return true;
    case 2: key = PcKey::Ins; return true;
    case 3: key = PcKey::Del; return true;
    case 4:
    case 8: key = PcKey::End; return true;
    case 5: key = PcKey::PgUp; return true;
    case 6: key = PcKey::PgDn; return true;
    case 11: key = PcKey::F1; return true;
    case 12: key = PcKey::F2; return true;
    case 13: key = PcKey::F3; return true;
    case 14: key = PcKey::F4; return true;
    case 15: key = PcKey::F5; return true;
    case 17: key = PcKey::F6; return true;
    case 18: key = PcKey::F7; return true;
    case 19: key = PcKey::F8; return true;
    case 20: key = PcKey::F9; return true;
    case 21: key = PcKey::F10; return true;
    case 23: key = PcKey::F11; return true;
    case 24: key = PcKey::F12; return true;
    default: return false;
    }
}

// Splits "1;5" into numbers; an empty field counts as 1, as terminals mean it.
std::vector<int> Parameters(const std::string& text)
{
    std::vector<int> values{1};
    bool any = false;
    for (char c : text) {
        if (c == ';') {
            if (!any) values.back() = 1;
            values.push_back(1);
            any = false;
        } else if (c >= '0' && c <= '9') {
            if (!any) values.back() = 0;
            any = true;
            if (values.back() < 10000) values.back() = values.back() * 10 + (c - '0');
        }
    }
    return values;
}

void DecodeCsi(const std::string& params, uint8_t final, std::vector<TerminalKey>& out)
{
    const std::vector<int> p = Parameters(params);
    Modifiers mods = FromParameter(p.size() > 1 ? p[1] : 1);
    PcKey key{};
    if (LetterKey(final, key)) return EmitKey(key, mods, out);
    switch (final) {
    case 'Z': return EmitKey(PcKey::Tab, {.shift = true}, out);
    case 'a': return EmitKey(PcKey::Up, {.shift = true}, out);   // rxvt's Shift+arrows
    case 'b': return EmitKey(PcKey::Down, {.shift = true}, out);
    case 'c': return EmitKey(PcKey::Right, {.shift = true}, out);
    case 'd': return EmitKey(PcKey::Left, {.shift = true}, out);
    case '$': mods.shift = true; break;   // rxvt
    case '^': mods.ctrl = true; break;
    case '@': mods.ctrl = mods.shift = true; break;
    case '~': break;
    default: return;
    }
    if (TildeKey(p[0], key)) EmitKey(key, mods, out);
}

void DecodeSs3(const std::string& params, uint8_t final, std::vector<TerminalKey>& out)
{
    const std::vector<int> p = Parameters(params);
    const Modifiers mods = FromParameter(p.back());
    PcKey key{};
    if (LetterKey(final, key)) return EmitKey(key, mods, out);
    switch (final) {
    case 'a': return EmitKey(PcKey::Up, {.ctrl = true}, out);   // rxvt's Ctrl+arrows
    case 'b': return EmitKey(PcKey::Down, {.ctrl = true}, out);
    case 'c': return EmitKey(PcKey::Right, {.ctrl = true}, out);
    case 'd': return EmitKey(PcKey::Left, {.ctrl = true}, out);
    case 'M': return EmitKey(PcKey::Enter, mods, out);   // keypad Enter
    default: return;
    }
}

void DecodeControl(uint8_t byte, std::vector<TerminalKey>& out)
{
    switch (byte) {
    case 0x0D: return EmitKey(PcKey::Enter, {}, out);
    case 0x0A: return EmitKey(PcKey::Enter, {.ctrl = true}, out);
    case 0x09: return EmitKey(PcKey::Tab, {}, out);
    case 0x7F: return EmitKey(PcKey::Backspace, {}, out);
    case 0x08: return EmitKey(PcKey::Backspace, {.ctrl = true}, out);
    case 0x00: return EmitKey(PcKey::Space, {.ctrl = true}, out);
    case 0x03: out.push_back({TerminalKey::Break, {}}); return;
    default:
        if (byte >= 0x01 && byte <= 0x1A) Emit(PcCtrlLetter(static_cast<char>('a' + byte - 1)), out);
        return;
    }
}

}   // namespace

void TerminalKeyDecoder::Feed(uint8_t byte, std::vector<TerminalKey>& out)
{
    held_.push_back(static_cast<char>(byte));
    while (!held_.empty()) {
        const size_t used = Decode(out);
        if (used == 0) break;
        held_.erase(0, used);
    }
}

void TerminalKeyDecoder::Timeout(std::vector<TerminalKey>& out)
{
    if (held_.empty()) return;
    std::string rest;
    if (static_cast<uint8_t>(held_[0]) == kEsc) {
        EmitKey(PcKey::Esc, {}, out);
        rest = held_.substr(1);
    }
    // A broken UTF-8 character is dropped; what followed a lone Escape
    // ("ESC [" with nothing after it) was typed as keys of its own.
    held_.clear();
    for (char c : rest) Feed(static_cast<uint8_t>(c), out);
    if (Pending() && static_cast<uint8_t>(held_[0]) != kEsc) held_.clear();
}

size_t TerminalKeyDecoder::Decode(std::vector<TerminalKey>& out)
{
    const auto at = [this](size_t i) { return static_cast<uint8_t>(held_[i]); };
    const size_t size = held_.size();
    const uint8_t first = at(0);

    if (first == kEsc) {
        if (size == 1) return 0;
        const uint8_t second = at(1);
        if (second == kEsc) {
            EmitKey(PcKey::Esc, {}, out);
            return 1;
        }
        if (second == '[' || second == 'O') {
            if (second == '[' && size >= 3 && at(2) == '[') {   // Linux console F1-F5
                if (size < 4) return 0;
                if (at(3) >= 'A' && at(3) <= 'E') {
                    EmitKey(static_cast<PcKey>(static_cast<int>(PcKey::F1) + (at(3) - 'A')), {}, out);
                }
                return 4;
            }
            size_t i = 2;
            while (i < size && at(i) >= 0x30 && at(i) <= 0x3F) ++i;
            while (i < size && at(i) >= 0x20 && at(i) <= 0x2F && at(i) != '$') ++i;
            if (i == size) return size > kLongestSequence ? size : 0;
            const uint8_t final = at(i);
            if (final < 0x20 || final > 0x7E) return i;   // broken off: the byte starts something new
            const std::string params = held_.substr(2, i - 2);
            if (second == '[')
                DecodeCsi(params, final, out);
            else
                DecodeSs3(params, final, out);
            return i + 1;
        }
        if (second >= 0x80) return 1;   // Alt with a non-ASCII letter: the letter alone
        if ((second >= 'a' && second <= 'z') || (second >= 'A' && second <= 'Z') || (second >= '0' && second <= '9')) {
            Emit(PcAltKey(static_cast<char>(second)), out);
        } else if (second == ' ') {
            EmitKey(PcKey::Space, {.alt = true}, out);
        }
        return 2;   // Alt with anything else: the PC reports nothing
    }
    if (first < 0x20 || first == 0x7F) {
        DecodeControl(first, out);
        return 1;
    }
    if (first < 0x80) {
        Emit(PcCharKey(first), out);
        return 1;
    }
    if (!charset_->IsUtf8()) {
        if (const auto code = charset_->TypedCode(first)) Emit(PcCharKey(*code), out);
        return 1;
    }
    // A broken character is dropped up to the byte that broke it, which may
    // start something new.
    const Utf8Step step = DecodeUtf8Step(held_);
    if (step.kind == Utf8Step::Incomplete) return 0;
    if (step.kind == Utf8Step::Invalid) return step.length;
    if (const auto code = CodeForUnicode(step.c)) Emit(PcCharKey(*code), out);
    return step.length;
}
