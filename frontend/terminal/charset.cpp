// charset.cpp - screen codes in the terminal's character set.
#include "frontend/terminal/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"

namespace {

// One iconv conversion, done whole or not at all.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) { }
    ~Converter()
    {
        if (Works()) iconv_close(cd_);
    }
    // A copy would hold the same descriptor, and both destructors would close it.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Works() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::optional<std::string> operator()(const std::string& in) const
    {
        if (!Works()) return std::nullopt;
        // Puts the descriptor back in its initial state, so a conversion that failed halfway does
        // not affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* from = const_cast<char*>(in.data());
        size_t fromLeft = in.size();
        // Callers convert one character at a time; a result that does not fit makes iconv fail and
        // gives nothing.
        char buffer[32];
        char* to = buffer;
        size_t toLeft = sizeof buffer;
        if (iconv(cd_, &from, &fromLeft, &to, &toLeft) == static_cast<size_t>(-1) || fromLeft != 0) return std::nullopt;
        // Sets with shift states may still owe a closing sequence, which this call writes out.
        if (iconv(cd_, nullptr, nullptr, &to, &toLeft) == static_cast<size_t>(-1)) return std::nullopt;
        return std::string(buffer, to);
    }

private:
    iconv_t cd_;
};

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// One printable byte: a cell of a terminal in a single-byte set.
bool OneCell(const std::optional<std::string>& bytes)
{
    if (!bytes || bytes->size() != 1) return false;
    // char may be signed, and then bytes from 0x80 up would compare as negative.
    const auto byte = static_cast<uint8_t>((*bytes)[0]);
    return byte >= 0x20 && byte != 0x7F;
}

// Needs at least four bytes, which the callers check; 42 01 00 00 gives U+0142, since the last
// byte is the highest.
char32_t FromUtf32(const std::string& bytes)
{
    char32_t c = 0;
    for (int i = 3; i >= 0; --i) c = c << 8 | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    return c;
}

// Runs `build` with a locale whose transliteration tables are full (the C
// locale's turn every Polish letter into '?'), then puts the old one back.
template <typename Build> void WithTransliteration(Build build)
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // A copy, because the next setlocale may overwrite the string it returned.
    const std::string saved = current != nullptr ? current : "C";
    std::setlocale(LC_CTYPE, "C.UTF-8");
    build();
    std::setlocale(LC_CTYPE, saved.c_str());
}

}   // namespace

char AsciiStandIn(char32_t c)
{
    switch (c) {
    case U'─':
    case U'━':
    case U'═': return '-';
    case U'│':
    case U'┃':
    case U'║': return '|';
    default: break;
    }
    if (c >= 0x2500 && c <= 0x257F) return '+';   // corners, tees, crosses
    if ((c >= 0x2580 && c <= 0x259F) || c == U'■') return '#';   // blocks, halves and shades
    return 0;
}

const TerminalCharset& Utf8Charset()
{
    static const TerminalCharset utf8;
    return utf8;
}

TerminalCharset::TerminalCharset()
{
    for (int code = 0; code < 256; ++code) bytes_[code] = CodePageUtf8(static_cast<uint8_t>(code));
    // -1 marks a byte that types no code; 0 could not, being a code itself.
    typed_.fill(-1);
}

TerminalCharset::TerminalCharset(const std::string& codeset) : TerminalCharset()
{
    // The delegated constructor has already filled bytes_ with UTF-8 text, which is all such a
    // terminal needs; for other sets the loop below converts that text in place.
    if (SameName(codeset, "UTF-8") || SameName(codeset, "UTF8")) return;
    utf8_ = false;
    // A set iconv does not know is taken as plain ASCII.
    name_ = Converter(codeset, "UTF-8").Works() ? codeset : "ANSI_X3.4-1968";
    // The converters are opened and used inside the lambda, while the locale with the fuller
    // tables is in force.
    WithTransliteration([&] {
        const Converter exact(name_, "UTF-8");
        const Converter near(name_ + "//TRANSLIT", "UTF-8");
        // Naming the byte order keeps iconv from putting a byte-order mark first, so one character
        // is exactly four bytes.
        const Converter toUnicode("UTF-32LE", "UTF-8");
        for (int code = 0; code < 256; ++code) {
            const std::string text = bytes_[code];
            std::string& out = bytes_[code];
            if (const auto converted = exact(text); OneCell(converted)) {
                out = *converted;
                continue;
            }
            const auto unicode = toUnicode(text);
            const char32_t c = unicode && unicode->size() == 4 ? FromUtf32(*unicode) : 0;
            if (const char standIn = AsciiStandIn(c); standIn != 0) {
                out = standIn;
                continue;
            }
            // Transliteration gives '?' where it knows nothing better.
            const auto translated = near(text);
            // A transliteration of several characters, such as "EUR" for the euro sign, would push
            // the rest of the row along, so it becomes '?' too.
            out = OneCell(translated) ? *translated : "?";
        }
        const Converter typed("UTF-32LE", name_);
        // The way back, for typed bytes: in ISO-8859-2 byte B3h is U+0142, so its code goes to
        // typed_[0x33]. A byte that is no whole character by itself keeps -1.
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const auto unicode = typed(std::string(1, static_cast<char>(byte)));
            if (!unicode || unicode->size() != 4) continue;
            if (const auto code = CodeForUnicode(FromUtf32(*unicode))) typed_[byte - 0x80] = *code;
        }
    });
}

TerminalCharset TerminalCharset::FromEnvironment()
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    std::string codeset;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        // Copied into a string before the old locale returns, as the result of nl_langinfo may not
        // outlast the change.
        codeset = nl_langinfo(CODESET);
    } else {
        // A locale that is named but not installed still says what the
        // terminal speaks: "pl_PL.ISO-8859-2", "en_US.UTF-8@euro".
        std::string name;
        // The order in which setlocale itself consults them; an empty variable counts as unset.
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value != nullptr && *value != '\0') {
                name = value;
                break;
            }
        }
        const size_t dot = name.find('.');
        // In "en_US.UTF-8@euro" the dot is at 5 and the '@' at 11, so 11 - 5 - 1 = 5 characters
        // are taken: "UTF-8". Without an '@' the length is huge and substr stops at the end.
        codeset = dot == std::string::npos ? "ANSI_X3.4-1968" : name.substr(dot + 1, name.find('@', dot) - dot - 1);
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return TerminalCharset(codeset);
}

std::optional<uint8_t> TerminalCharset::TypedCode(uint8_t byte) const
{
    // The test for bytes below 0x80 must come before the lookup, which would otherwise index below
    // the table's start.
    if (utf8_ || byte < 0x80 || typed_[byte - 0x80] < 0) return std::nullopt;
    return static_cast<uint8_t>(typed_[byte - 0x80]);
}
