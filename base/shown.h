// shown.h - a user-given value (a name, an option, a key token) as a message
// shows it.
//
// Every message that repeats what the user gave goes through Quoted or
// ShownValue, so no escape sequence, line end or megabyte-long name reaches
// the terminal as it was: the value is cut to a readable length (then
// "..."), and control bytes, backslashes and bytes that are not UTF-8 are
// written as \xNN.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kShownBytes = 120;
// A file's path said on its own (a window's title, a settings file's line):
// room for a deep folder.
inline constexpr size_t kShownPathBytes = 200;
std::string ShownValue(std::string_view value, size_t maxBytes = kShownBytes);
// A message already made of shown values (its backslashes are escapes
// already, left as they are) cut to a readable length the same way: at
// most `maxBytes`, at a character's start, then "..."; a control byte in it
// is escaped all the same.
std::string ShownLine(std::string_view message, size_t maxBytes);
// The same in single quotes.
std::string Quoted(std::string_view value);
