// codepage.cpp - the magazine's single-byte encoding for the reader: the
// program's own table (platform/codepage.h) and the look-alikes an editor
// may type instead of its letters.
#include "platform/codepage.h"
#include "content/format/format.h"
#include "content/layout.h"

#include <algorithm>
#include <vector>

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

// Every code point the encoding or an alias gives a byte, sorted, built
// once: the first byte of the table that shows it, as CodeForUnicode.
struct Found {
    char32_t cp;
    uint8_t byte;
};
const std::vector<Found>& Sorted()
{
    static const std::vector<Found> sorted = [] {
        std::vector<Found> all;
        auto add = [&all](char32_t cp, uint8_t byte) {
            for (const Found& f : all)
                if (f.cp == cp) return;
            all.push_back({cp, byte});
        };
        for (int code = 1; code < 256; ++code)
            if (const auto byte = CodeForUnicode(kCodePage[static_cast<size_t>(code)]))
                add(kCodePage[static_cast<size_t>(code)], *byte);
        for (const Alias& a : kAliases) add(a.cp, a.byte);
        std::sort(all.begin(), all.end(), [](const Found& a, const Found& b) { return a.cp < b.cp; });
        return all;
    }();
    return sorted;
}

}   // namespace

std::optional<uint8_t> ByteForCodePoint(char32_t cp)
{
    if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
    const std::vector<Found>& sorted = Sorted();
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), cp, [](const Found& f, char32_t c) { return f.cp < c; });
    if (at != sorted.end() && at->cp == cp) return at->byte;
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
