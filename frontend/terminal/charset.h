// charset.h - the terminal's own character set, for what the
// terminal front end writes and reads.
//
// A UTF-8 terminal gets each screen code as its Unicode character. Any other
// set named by the locale (nl_langinfo(CODESET): ISO-8859-2, KOI8-R, ASCII
// under the C locale, ...) gets each character converted with iconv where the
// set has it, and otherwise a fixed ASCII stand-in: box lines as + - |,
// blocks and shades as #, other letters transliterated, the rest as ?. A
// byte of the PC's code page never reaches the terminal raw. Bytes typed in
// a single-byte set are read back through the same table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class TerminalCharset {
public:
    // The set the locale's environment (LC_ALL, LC_CTYPE, LANG) names; the
    // process's own locale is left as it was.
    static TerminalCharset FromEnvironment();
    // A set by its iconv name ("UTF-8", "ISO-8859-2", "ANSI_X3.4-1968").
    explicit TerminalCharset(const std::string& codeset);
    // UTF-8.
    TerminalCharset();

    bool IsUtf8() const { return utf8_; }
    const std::string& Name() const { return name_; }

    // The bytes that show screen code `code` in this set: never empty, never
    // a control byte.
    const std::string& Bytes(uint8_t code) const { return bytes_[code]; }

    // The screen code of a byte from 80h up typed in a single-byte set;
    // nothing where the PC has no such character (or the set is UTF-8).
    std::optional<uint8_t> TypedCode(uint8_t byte) const;

private:
    bool utf8_ = true;
    std::string name_ = "UTF-8";
    std::array<std::string, 256> bytes_;
    std::array<int16_t, 128> typed_{};   // -1: nothing
};

// The UTF-8 set, shared: what the painter and the key decoder use unless told.
const TerminalCharset& Utf8Charset();

// The ASCII stand-in for a character a terminal's set lacks: '+', '-' or '|'
// for box lines, '#' for blocks and shades, 0 for anything else.
char AsciiStandIn(char32_t c);
