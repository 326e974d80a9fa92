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
std::string ShownValue(std::string_view value, size_t maxBytes = kShownBytes);
// The same in single quotes.
std::string Quoted(std::string_view value);
