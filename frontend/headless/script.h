// script.h - the key script of a headless run.
//
// SCRIPT is a list of tokens separated by white space, taken in order:
//   Enter Esc Backspace Tab Space Up Down Left Right Home End PgUp PgDn Ins
//   Del F1..F12 Ctrl+Home Alt+3 Ctrl+Break   named keys (any Ctrl+/Alt+/Shift+
//                                            combination the PC reports)
//   w H * ...       a single printable character (UTF-8; Polish letters too)
//   type:TEXT       each character of TEXT
//   wait:MS         the next token takes effect MS virtual ms after the one before
//   snap            a snapshot once the program has read every earlier key
//                   and asks for one that is not there (tokens after it take
//                   effect only once it is recorded)
//
// A script file is read as a stream (a UTF-8 byte-order mark at its start is
// skipped), so its memory stays a few bytes a token. A token is at most
// kMaxTokenBytes long, one source of the script at most kMaxScriptBytes, and
// the waits of one script add up to at most kMaxScriptWaitMs (about 31
// years); a script beyond any of these is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "base/shown.h"
#include "platform/keyboard.h"

inline constexpr size_t kMaxTokenBytes = 4096;
inline constexpr int64_t kMaxScriptBytes = 16 * 1024 * 1024;
inline constexpr int64_t kMaxScriptWaitMs = 1'000'000'000'000;

// One script token turned into what it does (8 bytes: scripts can be long).
struct ScriptToken {
    enum Kind : uint8_t { Key, Nothing, Wait, Snap, Break } kind = Key;   // Nothing: a key the PC reports nothing for
    KeyCode key{};
    int32_t waitMs = 0;
};

// Parses SCRIPT; on an unknown token gives nothing and a message naming it.
std::optional<std::vector<ScriptToken>> ParseScript(const std::string& script, std::string& error);
// Reads tokens from `in` until its end and adds them to `tokens` (the waits
// already there count towards the limit); false with a message on a bad one.
bool ParseScriptStream(std::istream& in, std::vector<ScriptToken>& tokens, std::string& error);
// The waits of `tokens`, added up.
int64_t ScriptWaitMs(const std::vector<ScriptToken>& tokens);

// A token as an error message shows it (see base/shown.h).
inline std::string ShownToken(const std::string& token) { return ShownValue(token); }
