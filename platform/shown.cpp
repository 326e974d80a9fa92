// shown.cpp - user-given values as messages show them.
#include "platform/shown.h"

#include <cstdio>

#include "platform/utf8.h"

// Copies a value into message text, keeping printable UTF-8 characters whole and writing other
// bytes as hex escapes, a tab as \x09. The backslash is escaped too, so a typed one cannot pass
// for an escape.
std::string ShownValue(std::string_view token, size_t maxBytes)
{
    std::string out;
    size_t i = 0;
    // The limit counts input bytes, and a character begun below it is still copied whole.
    while (i < token.size() && i < maxBytes) {
        const auto b = static_cast<unsigned char>(token[i]);
        const Utf8Step step = DecodeUtf8Step(token.substr(i));
        const char32_t c = step.c;
        if (step.kind == Utf8Step::Char && c >= 0x20 && c != 0x7F && c != '\\' && !(c >= 0x80 && c < 0xA0)) {
            out.append(token.substr(i, step.length));
            i += step.length;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", b);
            out += escaped;
            ++i;
        }
    }
    if (i < token.size()) out += "...";
    return out;
}

std::string Quoted(std::string_view value) { return "'" + ShownValue(value) + "'"; }
