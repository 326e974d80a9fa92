// utf8.h - strict UTF-8, for every place that reads it: the key script, the
// terminal's input and the content compiler.
//
// Only the shortest form of each character is accepted, no surrogate halves
// (D800h-DFFFh) and nothing above 10FFFFh, as the Unicode standard demands;
// an overlong "A" (C1 81, E0 81 81) is no "A". Header-only, so the build-time
// tools use it as well as the program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Utf8Step {
    enum Kind { Char, Incomplete, Invalid } kind = Invalid;
    char32_t c = 0;   // for Char
    size_t length = 0;   // Char: the bytes of the character; Invalid: the bytes to drop (at least 1)
};

// The character at the start of `s`. Incomplete when `s` ends inside a
// character that could still turn out valid; Invalid with the longest start
// that could have begun a character (the rest may start a new one).
constexpr Utf8Step DecodeUtf8Step(std::string_view s)
{
    if (s.empty()) return {Utf8Step::Incomplete, 0, 0};
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) return {Utf8Step::Char, lead, 1};
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;   // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return {Utf8Step::Invalid, 0, 1};
    if (lead == 0xE0)
        low = 0xA0;   // below: overlong
    else if (lead == 0xED)
        high = 0x9F;   // above: surrogates
    else if (lead == 0xF0)
        low = 0x90;   // below: overlong
    else if (lead == 0xF4)
        high = 0x8F;   // above: beyond 10FFFFh
    char32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (i == s.size()) return {Utf8Step::Incomplete, 0, 0};
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return {Utf8Step::Invalid, 0, i};
        c = c << 6 | (b & 0x3F);
    }
    return {Utf8Step::Char, c, length};
}

// Decodes the whole of `s` into `out`; false when it is not valid UTF-8.
inline bool DecodeUtf8(std::string_view s, std::u32string& out)
{
    while (!s.empty()) {
        const Utf8Step step = DecodeUtf8Step(s);
        if (step.kind != Utf8Step::Char) return false;
        out.push_back(step.c);
        s.remove_prefix(step.length);
    }
    return true;
}

// The UTF-8 form of a character (at most 4 bytes and a terminating 0).
struct Utf8Chars {
    char bytes[5] = {};
};
constexpr Utf8Chars EncodeUtf8(char32_t c)
{
    Utf8Chars out;
    if (c < 0x80) {
        out.bytes[0] = static_cast<char>(c);
    } else if (c < 0x800) {
        out.bytes[0] = static_cast<char>(0xC0 | c >> 6);
        out.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out.bytes[0] = static_cast<char>(0xE0 | c >> 12);
        out.bytes[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out.bytes[0] = static_cast<char>(0xF0 | c >> 18);
        out.bytes[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out.bytes[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out.bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}
