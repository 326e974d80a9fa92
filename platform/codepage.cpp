// codepage.cpp - the program's single-byte encoding and Unicode.
#include "platform/codepage.h"

#include <array>

namespace {

// Code page 437 with the 17 Mazovia changes; 00h shows as a blank, 01h-1Fh
// and 7Fh as their graphic forms, FFh as a no-break space.
constexpr std::array<const char*, 256> kUtf8 = {
    " ", "\xE2\x98\xBA", "\xE2\x98\xBB", "\xE2\x99\xA5", "\xE2\x99\xA6", "\xE2\x99\xA3", "\xE2\x99\xA0", "\xE2\x80\xA2",
    "\xE2\x97\x98", "\xE2\x97\x8B", "\xE2\x97\x99", "\xE2\x99\x82", "\xE2\x99\x80", "\xE2\x99\xAA", "\xE2\x99\xAB", "\xE2\x98\xBC",
    "\xE2\x96\xBA", "\xE2\x97\x84", "\xE2\x86\x95", "\xE2\x80\xBC", "\xC2\xB6", "\xC2\xA7", "\xE2\x96\xAC", "\xE2\x86\xA8",
    "\xE2\x86\x91", "\xE2\x86\x93", "\xE2\x86\x92", "\xE2\x86\x90", "\xE2\x88\x9F", "\xE2\x86\x94", "\xE2\x96\xB2", "\xE2\x96\xBC",
    " ", "!", "\"", "#", "$", "%", "&", "'",
    "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "{", "|", "}", "~", "\xE2\x8C\x82",
    "\xC3\x87", "\xC3\xBC", "\xC3\xA9", "\xC3\xA2", "\xC3\xA4", "\xC3\xA0", "\xC4\x85", "\xC3\xA7",
    "\xC3\xAA", "\xC3\xAB", "\xC3\xA8", "\xC3\xAF", "\xC3\xAE", "\xC4\x87", "\xC3\x84", "\xC4\x84",
    "\xC4\x98", "\xC4\x99", "\xC5\x82", "\xC3\xB4", "\xC3\xB6", "\xC4\x86", "\xC3\xBB", "\xC3\xB9",
    "\xC5\x9A", "\xC3\x96", "\xC3\x9C", "\xC2\xA2", "\xC5\x81", "\xC2\xA5", "\xC5\x9B", "\xC6\x92",
    "\xC5\xB9", "\xC5\xBB", "\xC3\xB3", "\xC3\x93", "\xC5\x84", "\xC5\x83", "\xC5\xBA", "\xC5\xBC",
    "\xC2\xBF", "\xE2\x8C\x90", "\xC2\xAC", "\xC2\xBD", "\xC2\xBC", "\xC2\xA1", "\xC2\xAB", "\xC2\xBB",
    "\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x93", "\xE2\x94\x82", "\xE2\x94\xA4", "\xE2\x95\xA1", "\xE2\x95\xA2", "\xE2\x95\x96",
    "\xE2\x95\x95", "\xE2\x95\xA3", "\xE2\x95\x91", "\xE2\x95\x97", "\xE2\x95\x9D", "\xE2\x95\x9C", "\xE2\x95\x9B", "\xE2\x94\x90",
    "\xE2\x94\x94", "\xE2\x94\xB4", "\xE2\x94\xAC", "\xE2\x94\x9C", "\xE2\x94\x80", "\xE2\x94\xBC", "\xE2\x95\x9E", "\xE2\x95\x9F",
    "\xE2\x95\x9A", "\xE2\x95\x94", "\xE2\x95\xA9", "\xE2\x95\xA6", "\xE2\x95\xA0", "\xE2\x95\x90", "\xE2\x95\xAC", "\xE2\x95\xA7",
    "\xE2\x95\xA8", "\xE2\x95\xA4", "\xE2\x95\xA5", "\xE2\x95\x99", "\xE2\x95\x98", "\xE2\x95\x92", "\xE2\x95\x93", "\xE2\x95\xAB",
    "\xE2\x95\xAA", "\xE2\x94\x98", "\xE2\x94\x8C", "\xE2\x96\x88", "\xE2\x96\x84", "\xE2\x96\x8C", "\xE2\x96\x90", "\xE2\x96\x80",
    "\xCE\xB1", "\xC3\x9F", "\xCE\x93", "\xCF\x80", "\xCE\xA3", "\xCF\x83", "\xC2\xB5", "\xCF\x84",
    "\xCE\xA6", "\xCE\x98", "\xCE\xA9", "\xCE\xB4", "\xE2\x88\x9E", "\xCF\x86", "\xCE\xB5", "\xE2\x88\xA9",
    "\xE2\x89\xA1", "\xC2\xB1", "\xE2\x89\xA5", "\xE2\x89\xA4", "\xE2\x8C\xA0", "\xE2\x8C\xA1", "\xC3\xB7", "\xE2\x89\x88",
    "\xC2\xB0", "\xE2\x88\x99", "\xC2\xB7", "\xE2\x88\x9A", "\xE2\x81\xBF", "\xC2\xB2", "\xE2\x96\xA0", "\xC2\xA0",
};

// Decodes the one UTF-8 character at the start of `s`.
char32_t DecodeFirst(const char* s)
{
    // The bytes are read as unsigned because plain char may be signed; a lead byte such as C4h
    // would then be negative and pass the ASCII test below.
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    if (p[0] < 0x80) return p[0];
    // Two bytes give 5 + 6 bits: C4h 85h, the entry for code 86h, becomes 4 << 6 | 5 = U+0105.
    if ((p[0] & 0xE0) == 0xC0) return char32_t(p[0] & 0x1F) << 6 | char32_t(p[1] & 0x3F);
    if ((p[0] & 0xF0) == 0xE0) {
        // Three bytes give 4 + 6 + 6 bits: E2h 94h 82h, the entry for B3h, becomes 2000h | 500h |
        // 2 = U+2502.
        return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | char32_t(p[2] & 0x3F);
    }
    // Any other lead byte is taken as a four-byte form. Continuation bytes are masked but not
    // checked, so the string has to be well-formed UTF-8, as the table's entries are.
    return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 |
           char32_t(p[3] & 0x3F);
}

}  // namespace

// A uint8_t cannot exceed the 256 entries, so no range check is needed. The result points to a
// string literal: it stays valid for the whole run and is not the caller's to free.
const char* CodePageUtf8(uint8_t code) { return kUtf8[code]; }

std::optional<uint8_t> CodeForUnicode(char32_t c)
{
    // Printable ASCII maps to itself without a search. 7Fh is left out because the table shows
    // U+2302 there, so U+007F finds no code.
    if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
    // The search starts at 1 because entry 0 is a blank too; a space has already returned 20h, and
    // 00h is never a result.
    for (int code = 1; code < 256; ++code) {
        if (code >= 0x20 && code < 0x7F) continue;
        if (DecodeFirst(kUtf8[code]) == c) return static_cast<uint8_t>(code);
    }
    // Characters that the Mazovia letters displaced end here, for example U+00F1, whose place at
    // A4h holds U+0144; so do control characters such as U+000A.
    return std::nullopt;
}
