// The compiler's encoding table, checked whole: every byte round-trips, the
// upper half agrees with Debian's konwert (mazovia-UTF8), and the letters
// that Mazovia gave up for the Polish ones have no code.
#include "content/format/format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using issue_format::ByteForCodePoint;
using issue_format::CodePointForByte;

TEST(Codepage, EveryByteRoundTrips)
{
    for (int b = 1; b < 256; ++b) {
        auto byte = static_cast<uint8_t>(b);
        EXPECT_EQ(ByteForCodePoint(CodePointForByte(byte)), byte) << "byte " << b;
    }
}

TEST(Codepage, PolishLettersSitAtTheirMazoviaCodes)
{
    const char32_t letters[] = U"ĄąćĆĘęŁłńŃóÓŚśŻżŹź";
    for (size_t i = 0; i < issue_format::kNationalCodes.size(); ++i)
        EXPECT_EQ(ByteForCodePoint(letters[i]), issue_format::kNationalCodes[i]) << "letter " << i;
}

TEST(Codepage, LettersMazoviaReplacedAndControlsHaveNoCode)
{
    for (char32_t cp : std::u32string_view(U"åÅÉæÆòÿ£₧áíúñÑªºì€"))
        EXPECT_FALSE(ByteForCodePoint(cp)) << "U+" << std::hex << static_cast<unsigned>(cp);
    for (char32_t cp = 0; cp < 0x20; ++cp) EXPECT_FALSE(ByteForCodePoint(cp));
    EXPECT_FALSE(ByteForCodePoint(0x7F));
    EXPECT_EQ(ByteForCodePoint(U'○'), 9);   // the graphic forms stand for the low codes
    EXPECT_EQ(ByteForCodePoint(U'⌂'), 0x7F);
}

// Decodes konwert's UTF-8 for the bytes 80-FF and compares code point by code point.
TEST(Codepage, UpperHalfAgreesWithKonwert)
{
    if (std::system("command -v konwert >/dev/null 2>&1") != 0) GTEST_SKIP() << "konwert is not installed";
    std::filesystem::path dir = testing::TempDir();
    std::filesystem::path in = dir / "mazovia.bin", out = dir / "mazovia.utf8";
    {
        std::ofstream f(in, std::ios::binary);
        for (int b = 0x80; b < 0x100; ++b) f.put(static_cast<char>(b));
    }
    std::string cmd = "konwert mazovia-UTF8 <'" + in.string() + "' >'" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(out, std::ios::binary);
    std::string utf8((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

    size_t i = 0;
    for (int b = 0x80; b < 0x100; ++b) {
        ASSERT_LT(i, utf8.size());
        auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += static_cast<size_t>(extra) + 1;
        EXPECT_EQ(CodePointForByte(static_cast<uint8_t>(b)), cp) << "byte " << std::hex << b;
    }
}

}   // namespace
