// codepage_fuzz.cpp - the strict UTF-8 decoder and the single-byte encoding
// on any bytes. The decoder always moves on, and every character it gives
// is a scalar value whose shortest form is exactly the bytes it read; every
// byte's UTF-8 form is one such character, and the characters the encoding
// has come back as the same byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "platform/codepage.h"

namespace {

void CheckDecoder(std::string_view s)
{
    while (!s.empty()) {
        const Utf8Step step = DecodeUtf8Step(s);
        if (step.kind == Utf8Step::Incomplete) {
            if (s.size() >= 4) std::abort();   // no character is longer
            return;
        }
        if (step.length == 0 || step.length > s.size()) std::abort();
        if (step.kind == Utf8Step::Char) {
            if (step.c > 0x10FFFF || (step.c >= 0xD800 && step.c <= 0xDFFF)) std::abort();
            const Utf8Chars shortest = EncodeUtf8(step.c);
            const size_t length = step.c == 0 ? 1 : std::strlen(shortest.bytes);
            if (s.substr(0, step.length) != std::string_view(shortest.bytes, length)) std::abort();
        }
        s.remove_prefix(step.length);
    }
}

void CheckCodePage(uint8_t code)
{
    std::u32string c;
    if (!DecodeUtf8(CodePageUtf8(code), c) || c.size() != 1) std::abort();
    // 00h shows as a blank and FFh as a no-break space; below 20h and 7Fh
    // are control characters when typed.
    if (code == 0 || code == 0xFF || code < 0x20 || code == 0x7F) return;
    const auto back = CodeForUnicode(c[0]);
    if (!back || *back != code) std::abort();
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckDecoder(std::string_view(reinterpret_cast<const char*>(data), size));
    for (size_t i = 0; i < size; ++i) CheckCodePage(data[i]);
    // The input, four bytes at a time, as characters to look up.
    for (size_t i = 0; i + 4 <= size; i += 4) {
        char32_t c = 0;
        std::memcpy(&c, data + i, 4);
        if (const auto code = CodeForUnicode(c); code && *code != 0 && *code != 0xFF) {
            std::u32string shown;
            if (!DecodeUtf8(CodePageUtf8(*code), shown) || shown != std::u32string(1, c)) std::abort();
        }
    }
    return 0;
}
