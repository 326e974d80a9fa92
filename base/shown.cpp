// shown.cpp - user-given values as messages show them.
#include "base/shown.h"

#include <cstdio>

#include "base/utf8.h"

namespace {

std::string Shown(std::string_view token, size_t maxBytes, bool escapeBackslashes)
{
    std::string out;
    size_t i = 0;
    // The cap is on what is shown, so a value of control bytes, each shown
    // as four characters, is cut as short as one of letters.
    while (i < token.size()) {
        const auto b = static_cast<unsigned char>(token[i]);
        const Utf8Step step = DecodeUtf8Step(token.substr(i));
        const char32_t c = step.c;
        std::string piece;
        size_t used = 1;
        if (step.kind == Utf8Step::Char && c >= 0x20 && c != 0x7F && (c != '\\' || !escapeBackslashes)
            && !(c >= 0x80 && c < 0xA0)) {
            piece = token.substr(i, step.length);
            used = step.length;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", b);
            piece = escaped;
        }
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        i += used;
    }
    if (i < token.size()) out += "...";
    return out;
}

}   // namespace

std::string ShownValue(std::string_view token, size_t maxBytes) { return Shown(token, maxBytes, true); }

std::string ShownLine(std::string_view message, size_t maxBytes) { return Shown(message, maxBytes, false); }

// (Appended, not "'" + ...: there GCC 12 at -O3 warns of a copy onto itself
// that cannot happen.)
std::string Quoted(std::string_view value) { return std::string("'").append(ShownValue(value)).append("'"); }
