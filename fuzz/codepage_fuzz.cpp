// codepage_fuzz.cpp - the single-byte encoding both ways: every byte's UTF-8
// form is one valid character, and a character the encoding has comes back
// as the same byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"

namespace {

// The code point of one complete UTF-8 character, or -1.
long DecodeOne(const char* s)
{
    const auto b = static_cast<unsigned char>(s[0]);
    const size_t length = std::strlen(s);
    const size_t want = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (want == 0 || want != length) return -1;
    long c = want == 1 ? b : b & (0x7F >> want);
    for (size_t k = 1; k < want; ++k) {
        const auto cont = static_cast<unsigned char>(s[k]);
        if ((cont & 0xC0) != 0x80) return -1;
        c = c << 6 | (cont & 0x3F);
    }
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t code = data[i];
        const long c = DecodeOne(CodePageUtf8(code));
        if (c < 0) std::abort();
        // 00h shows as a blank, FFh as a no-break space: the others come back.
        if (code != 0 && code != 0xFF && code >= 0x20 && code != 0x7F) {
            const auto back = CodeForUnicode(static_cast<char32_t>(c));
            if (!back || *back != code) std::abort();
        }
    }
    // The input, four bytes at a time, as code points to look up.
    for (size_t i = 0; i + 4 <= size; i += 4) {
        char32_t c = 0;
        std::memcpy(&c, data + i, 4);
        if (const auto code = CodeForUnicode(c)) {
            if (DecodeOne(CodePageUtf8(*code)) != static_cast<long>(c) && *code != 0xFF) std::abort();
        }
    }
    return 0;
}
