// script.cpp - the key script: tokens read from a string or a stream and
// turned into keys, waits and snapshots.
#include "frontend/headless/script.h"

#include <cstdio>
#include <sstream>

#include "base/utf8.h"
#include "platform/codepage.h"

namespace {

// Names are compared whole and with case, after KeyToken has stripped the modifiers: "enter"
// matches nothing here and, being five characters long, is refused as a single character too.
struct NamedKey {
    const char* name;
    PcKey key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", PcKey::Enter}, {"Esc", PcKey::Esc},     {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},     {"Space", PcKey::Space}, {"Up", PcKey::Up},
    {"Down", PcKey::Down},   {"Left", PcKey::Left},   {"Right", PcKey::Right},
    {"Home", PcKey::Home},   {"End", PcKey::End},     {"PgUp", PcKey::PgUp},
    {"PgDn", PcKey::PgDn},   {"Ins", PcKey::Ins},     {"Del", PcKey::Del},
    {"F1", PcKey::F1},       {"F2", PcKey::F2},       {"F3", PcKey::F3},
    {"F4", PcKey::F4},       {"F5", PcKey::F5},       {"F6", PcKey::F6},
    {"F7", PcKey::F7},       {"F8", PcKey::F8},       {"F9", PcKey::F9},
    {"F10", PcKey::F10},     {"F11", PcKey::F11},     {"F12", PcKey::F12},
};

// The key a typed character gives, or nothing when the PC has no such key.
std::optional<KeyCode> CharacterKey(char32_t c)
{
    // Two lookups, and either can fail: the character needs a code in the PC's code page, and that
    // code needs a key that types it.
    const auto code = CodeForUnicode(c);
    if (!code) return std::nullopt;
    return PcCharKey(*code);
}

std::optional<ScriptToken> KeyToken(const std::string& word)
{
    Modifiers mods;
    std::string rest = word;
    for (;;) {
        // The size test leaves at least one character behind the prefix, so "Ctrl++" is Ctrl with
        // '+'. The loop takes prefixes in any order, and a repeated one changes nothing.
        if (rest.rfind("Ctrl+", 0) == 0 && rest.size() > 5) {
            mods.ctrl = true;
            rest.erase(0, 5);
        } else if (rest.rfind("Alt+", 0) == 0 && rest.size() > 4) {
            mods.alt = true;
            rest.erase(0, 4);
        } else if (rest.rfind("Shift+", 0) == 0 && rest.size() > 6) {
            mods.shift = true;
            rest.erase(0, 6);
        } else
            break;
    }
    ScriptToken token;
    // Break counts only with Ctrl alone. Any other use of the word falls through to the
    // one-character test below and is refused.
    if (rest == "Break" && mods.ctrl && !mods.alt && !mods.shift) {
        token.kind = ScriptToken::Break;
        return token;
    }
    for (const NamedKey& named : kNamedKeys) {
        if (rest == named.name) {
            const auto code = PcKeyFor(named.key, mods);
            // A key the BIOS reports nothing for is still a valid token.
            token.kind = code ? ScriptToken::Key : ScriptToken::Nothing;
            if (code) token.key = *code;
            return token;
        }
    }
    std::u32string chars;
    // Exactly one code point: a letter followed by a combining accent is two and is refused.
    if (!DecodeUtf8(rest, chars) || chars.size() != 1) return std::nullopt;
    char32_t c = chars[0];
    if (mods.shift) {
        // Shift with a letter types the capital; the other characters are
        // written as what they type ('!' rather than Shift+1).
        if (c >= 'a' && c <= 'z')
            c = c - 'a' + 'A';
        else if (!(c >= 'A' && c <= 'Z'))
            return std::nullopt;
    }
    std::optional<KeyCode> code;
    // Alt is looked at before Ctrl, so Ctrl+Alt+x is looked up as Alt+x. The range test keeps the
    // cast to char exact; a character beyond ASCII with either modifier leaves `code` empty and
    // the token is refused.
    if (mods.alt && c < 0x80)
        code = PcAltKey(static_cast<char>(c));
    else if (mods.ctrl && c < 0x80)
        code = PcCtrlLetter(static_cast<char>(c));
    else if (!mods.alt && !mods.ctrl)
        code = CharacterKey(c);
    if (!code) return std::nullopt;
    token.key = *code;
    return token;
}

}   // namespace

namespace {

// Adds the tokens of one word; false with a message when it is not one.
bool AddWord(const std::string& word, std::vector<ScriptToken>& tokens, int64_t& totalWaitMs, std::string& error)
{
    const auto shown = [&word] { return Quoted(word); };   // only for a message
    if (word == "snap") {
        tokens.push_back({ScriptToken::Snap, {}, 0});
    } else if (word.rfind("wait:", 0) == 0) {
        const std::string ms = word.substr(5);
        // Nine digits give at most 999999999, which fits an int32_t, so stoi below cannot throw.
        // The digit test also refuses a sign.
        if (ms.empty() || ms.size() > 9 || ms.find_first_not_of("0123456789") != std::string::npos) {
            error = "bad wait in key script: " + shown() + " (wait:MS takes a whole number of milliseconds)";
            return false;
        }
        const int32_t waitMs = std::stoi(ms);
        totalWaitMs += waitMs;
        // The limit is on the sum, not on one wait, and is tested after each addition, so the
        // total cannot creep towards overflow.
        if (totalWaitMs > kMaxScriptWaitMs) {
            error = "the waits of the key script add up to more than " + std::to_string(kMaxScriptWaitMs) + " ms";
            return false;
        }
        tokens.push_back({ScriptToken::Wait, {}, waitMs});
    } else if (word.rfind("type:", 0) == 0 && word.size() > 5) {
        std::u32string chars;
        if (!DecodeUtf8(word.substr(5), chars)) {
            error = "key script token is not valid UTF-8: " + shown();
            return false;
        }
        // One token for each character: "type:ab" adds two keys. Keys added before a refused
        // character stay in `tokens`.
        for (char32_t c : chars) {
            const auto code = CharacterKey(c);
            if (!code) {
                error = "no PC key types a character of " + shown();
                return false;
            }
            tokens.push_back({ScriptToken::Key, *code, 0});
        }
    } else if (auto token = KeyToken(word)) {
        tokens.push_back(*token);
    } else {
        error = "unknown key script token " + shown();
        return false;
    }
    return true;
}

// White space between tokens, as the C locale has it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}   // namespace

// Appends to `tokens`, and on failure leaves there what was read before the bad token. A script
// with no tokens succeeds.
bool ParseScriptStream(std::istream& in, std::vector<ScriptToken>& tokens, std::string& error)
{
    // Counts the waits already in the list, so the limit holds over several sources parsed into
    // one vector. The byte count starts afresh with each stream.
    int64_t totalWaitMs = ScriptWaitMs(tokens);
    int64_t totalBytes = 0;
    // Lives outside the read loop, so a token cut by the end of one buffer goes on in the next.
    std::string word;
    char buffer[65536];
    bool atStart = true;
    for (;;) {
        in.read(buffer, sizeof buffer);
        const auto got = static_cast<size_t>(in.gcount());
        // The count decides, not the stream's state: a last, short read sets the fail bit but
        // still delivers bytes to parse.
        if (got == 0) break;
        // Refused before it is read whole: an endless pipe of keys would
        // otherwise fill the memory.
        totalBytes += static_cast<int64_t>(got);
        if (totalBytes > kMaxScriptBytes) {
            error = "the key script is longer than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MiB";
            return false;
        }
        size_t i = 0;
        if (atStart && got >= 3 && std::string_view(buffer, 3) == "\xEF\xBB\xBF") i = 3;   // a byte-order mark
        atStart = false;
        for (; i < got; ++i) {
            if (!IsSpace(buffer[i])) {
                // Tested before the byte is added, so a token of exactly kMaxTokenBytes passes and
                // `word` never grows beyond that.
                if (word.size() == kMaxTokenBytes) {
                    error = "key script token too long: '" + ShownToken(word) + "' (at most " + std::to_string(kMaxTokenBytes)
                        + " bytes)";
                    return false;
                }
                word += buffer[i];
            } else if (!word.empty()) {
                if (!AddWord(word, tokens, totalWaitMs, error)) return false;
                word.clear();
            }
        }
    }
    // A read error ends the loop just as the end of input does. It is told apart before the last
    // word is added, since that word may be cut short.
    if (in.bad()) {
        error = "cannot read the key script";
        return false;
    }
    // The last token may have no white space after it, so it is still waiting in `word`.
    return word.empty() || AddWord(word, tokens, totalWaitMs, error);
}

// Adds up without looking at the kind, so a token that is no wait has to hold 0 in waitMs.
int64_t ScriptWaitMs(const std::vector<ScriptToken>& tokens)
{
    int64_t total = 0;
    for (const ScriptToken& token : tokens) total += token.waitMs;
    return total;
}

// Parses into a list of its own, so a failure drops the partial tokens. An empty script gives an
// empty list, not nullopt.
std::optional<std::vector<ScriptToken>> ParseScript(const std::string& script, std::string& error)
{
    std::vector<ScriptToken> tokens;
    std::istringstream in(script);
    if (!ParseScriptStream(in, tokens, error)) return std::nullopt;
    return tokens;
}
