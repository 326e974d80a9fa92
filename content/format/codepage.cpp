// codepage.cpp - the magazine's single-byte encoding for the reader: the
// program's own table (platform/codepage.h) and the look-alikes an editor
// may type instead of its letters.
#include "content/format/format.h"
#include "content/layout.h"
#include "platform/codepage.h"

namespace issue_format {
namespace {

// Look-alikes an editor's keyboard or font often gives instead of the
// characters above.
struct Alias {
    char32_t cp;
    uint8_t byte;
};
constexpr std::array<Alias, 5> kAliases = {{
    {0x03B2, 0xE1},   // β for ß
    {0x03BC, 0xE6},   // μ for µ
    {0x2126, 0xEA},   // the ohm sign for Ω
    {0x2208, 0xEE},   // ∈ for ε
    {0x2205, 0xED},   // ∅ for φ
}};

}   // namespace

std::optional<uint8_t> ByteForCodePoint(char32_t cp)
{
    if (const auto code = CodeForUnicode(cp)) return code;
    for (const Alias& a : kAliases)
        if (a.cp == cp) return a.byte;
    return std::nullopt;
}

char32_t CodePointForByte(uint8_t b) { return kCodePage[b]; }

std::string IntroTickerText(const std::string& prompt)
{
    std::string text(static_cast<size_t>(layout::kIntroTickerLeadBlanks), ' ');
    text += static_cast<char>(layout::kIntroTickerMark);
    text += ' ' + prompt + ' ';
    return text;
}

}   // namespace issue_format
