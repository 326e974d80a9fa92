// The encoding every layer shares: strict UTF-8 and the code page table.
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "platform/codepage.h"

namespace {

// Feeds the step decoder one sequence at a time and checks kind, length and, for a whole
// character, the code point; then tries the whole-string decoder.
TEST(Utf8, DecodesShortestFormsAndRejectsTheRest)
{
    struct Case {
        const char* bytes;
        Utf8Step::Kind kind;
        char32_t c;
        size_t length;
        const char* what;
    };
    // Overlong forms carry a value that fits in fewer bytes: C1 81 holds 1 * 64 + 1 = 41h, plain
    // A. A rejected sequence has length 1, but E2 94 before A has length 2, so the A is left to be
    // decoded next. Incomplete has length 0. That literal is split because \x94A would read as one
    // hex escape.
    const Case cases[] = {
        {"A", Utf8Step::Char, U'A', 1, "ASCII"},
        {"\xC5\x82x", Utf8Step::Char, U'ł', 2, "two bytes"},
        {"\xE2\x94\x80", Utf8Step::Char, U'─', 3, "three bytes"},
        {"\xF0\x9F\x98\x80", Utf8Step::Char, 0x1F600, 4, "four bytes"},
        {"\xF4\x8F\xBF\xBF", Utf8Step::Char, 0x10FFFF, 4, "the last code point"},
        {"\xC1\x81", Utf8Step::Invalid, 0, 1, "overlong A in two bytes"},
        {"\xE0\x81\x81", Utf8Step::Invalid, 0, 1, "overlong A in three bytes"},
        {"\xF0\x8F\xBF\xBF", Utf8Step::Invalid, 0, 1, "overlong in four bytes"},
        {"\xED\xA0\x80", Utf8Step::Invalid, 0, 1, "a surrogate half"},
        {"\xF4\x90\x80\x80", Utf8Step::Invalid, 0, 1, "beyond 10FFFFh"},
        {"\xF5\x80\x80\x80", Utf8Step::Invalid, 0, 1, "a lead byte no character has"},
        {"\x80", Utf8Step::Invalid, 0, 1, "a stray continuation byte"},
        {"\xE2\x94"
         "A",
         Utf8Step::Invalid, 0, 2, "broken off by a new character"},
        {"\xE2\x94", Utf8Step::Incomplete, 0, 0, "not finished yet"},
        {"\xF0", Utf8Step::Incomplete, 0, 0, "only the lead"},
    };
    for (const Case& c : cases) {
        const Utf8Step step = DecodeUtf8Step(c.bytes);
        EXPECT_EQ(step.kind, c.kind) << c.what;
        EXPECT_EQ(step.length, c.length) << c.what;
        // The other kinds have only a filler 0 in the table, so their code point is not compared.
        if (c.kind == Utf8Step::Char) {
            EXPECT_EQ(step.c, c.c) << c.what;
        }
    }
    std::u32string out;
    EXPECT_TRUE(DecodeUtf8("Zażółć", out));
    EXPECT_EQ(out, U"Zażółć");
    EXPECT_FALSE(DecodeUtf8("ab\xE2\x94", out));   // ends inside a character
}

TEST(CodePage, EveryCodeRoundTripsThroughUtf8)
{
    // Code 0 stays out of the round trip and is checked below, where it gives a space.
    for (int code = 1; code < 256; ++code) {
        std::u32string c;
        ASSERT_TRUE(DecodeUtf8(CodePageUtf8(static_cast<uint8_t>(code)), c)) << code;
        // Must stop here on failure, since c[0] is read next.
        ASSERT_EQ(c.size(), 1u) << code;
        EXPECT_EQ(c[0], kCodePage[static_cast<size_t>(code)]) << code;
        // Holds only if no two codes from 1 to 255 share a character.
        EXPECT_EQ(CodeForUnicode(c[0]), code) << code;
    }
    EXPECT_STREQ(CodePageUtf8(0), " ");
    EXPECT_EQ(CodeForUnicode(U'☺'), 1);
    // With the loop above, this means codes 10 and 127 stand for characters other than the control
    // characters of the same number.
    EXPECT_FALSE(CodeForUnicode(U'\n'));
    EXPECT_FALSE(CodeForUnicode(0x7F));
}

}   // namespace
