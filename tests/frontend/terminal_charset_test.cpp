// The terminal's character set: what each screen code is written as in a
// UTF-8 terminal, an ISO-8859-2 one and a plain ASCII one, and what a typed
// byte of a single-byte set is read as.
#include <gtest/gtest.h>

#include <string>

#include "frontend/terminal/charset.h"
#include "frontend/terminal/keys.h"
#include "frontend/terminal/screen.h"
#include "platform/codepage.h"

namespace {

// The 18 Polish letters: their Mazovia codes and their ISO-8859-2 bytes.
struct Letter {
    uint8_t mazovia;
    uint8_t latin2;
};
constexpr Letter kPolish[] = {
    {0x86, 0xB1}, {0x8D, 0xE6}, {0x91, 0xEA}, {0x92, 0xB3}, {0xA4, 0xF1}, {0xA2, 0xF3}, {0x9E, 0xB6}, {0xA6, 0xBC}, {0xA7, 0xBF},
    {0x8F, 0xA1}, {0x95, 0xC6}, {0x90, 0xCA}, {0x9C, 0xA3}, {0xA5, 0xD1}, {0xA3, 0xD3}, {0x98, 0xA6}, {0xA0, 0xAC}, {0xA1, 0xAF},
};

TEST(TerminalCharset, Utf8IsTheCodePagesUnicode)
{
    const TerminalCharset& utf8 = Utf8Charset();
    EXPECT_TRUE(utf8.IsUtf8());
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(utf8.Bytes(static_cast<uint8_t>(code)), CodePageUtf8(static_cast<uint8_t>(code)));
    EXPECT_TRUE(TerminalCharset("utf8").IsUtf8());
}

// Every code becomes one printable byte of the set: Polish letters as the
// set has them, box lines and blocks as ASCII stand-ins; no code page byte
// and no control byte ever goes out.
TEST(TerminalCharset, SingleByteSetsGetOnePrintableByteForEveryCode)
{
    const TerminalCharset latin2("ISO-8859-2"), ascii("ANSI_X3.4-1968");
    for (const TerminalCharset* set : {&latin2, &ascii}) {
        SCOPED_TRACE(set->Name());
        EXPECT_FALSE(set->IsUtf8());
        for (int code = 0; code < 256; ++code) {
            const std::string& bytes = set->Bytes(static_cast<uint8_t>(code));
            ASSERT_EQ(bytes.size(), 1u) << code;
            const auto byte = static_cast<uint8_t>(bytes[0]);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F && (byte < 0x80 || byte >= 0xA0)) << code;
            if (set == &ascii) {
                EXPECT_LT(byte, 0x80) << code;
            }
            if (code >= 0x20 && code < 0x7F) {
                EXPECT_EQ(byte, code);
            }
        }
        struct StandIn {
            uint8_t code;
            char shown;
        };
        for (const StandIn& s : {StandIn{0xC4, '-'},
                                 {0xCD, '-'},
                                 {0xB3, '|'},
                                 {0xBA, '|'},
                                 {0xDA, '+'},
                                 {0xBC, '+'},
                                 {0xC5, '+'},
                                 {0xDB, '#'},
                                 {0xDF, '#'},
                                 {0xB0, '#'},
                                 {0xB2, '#'},
                                 {0xFE, '#'}}) {
            EXPECT_EQ(set->Bytes(s.code), std::string(1, s.shown)) << int{s.code};
        }
    }
    for (const Letter& l : kPolish) {
        EXPECT_EQ(latin2.Bytes(l.mazovia), std::string(1, static_cast<char>(l.latin2))) << int{l.mazovia};
        EXPECT_EQ(latin2.TypedCode(l.latin2), l.mazovia) << int{l.latin2};
    }
    // ASCII spells the letters without their marks.
    EXPECT_EQ(ascii.Bytes(0x92), "l");
    EXPECT_EQ(ascii.Bytes(0xA7), "z");
    EXPECT_EQ(ascii.Bytes(0x9C), "L");
    // A set iconv does not know is ASCII.
    EXPECT_EQ(TerminalCharset("NO-SUCH-SET").Bytes(0x92), "l");
}

// The painter and the shell's last screen write in the set; typed bytes of
// a single-byte set come in as the PC's letters.
TEST(TerminalCharset, PainterAndKeysUseTheSet)
{
    const TerminalCharset latin2("ISO-8859-2");
    TerminalFrame frame;
    frame.Resize(80, 25);
    const uint8_t text[] = {0xDA, 0xC4, 'p', 'o', 'k', 0x92, 'a', 'd', 0xBF};
    for (size_t i = 0; i < sizeof text; ++i) frame.At(static_cast<int>(i), 0).code = text[i];
    TerminalPainter painter(true, latin2);
    const std::string bytes = painter.Update(frame);
    EXPECT_NE(bytes.find("+-pok\xB3"
                         "ad+"),
              std::string::npos);
    EXPECT_NE(TextScreenForShell(frame, true, latin2)
                  .find("+-pok\xB3"
                        "ad+"),
              std::string::npos);
    for (char c : bytes) EXPECT_FALSE(static_cast<uint8_t>(c) >= 0x80 && static_cast<uint8_t>(c) < 0xA0);

    TerminalKeyDecoder decoder(latin2);
    std::vector<TerminalKey> keys;
    for (uint8_t byte : {uint8_t{0xB3}, uint8_t{'a'}, uint8_t{0xAF}}) decoder.Feed(byte, keys);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].code.character, 0x92);   // ł
    EXPECT_EQ(keys[1].code.character, 'a');
    EXPECT_EQ(keys[2].code.character, 0xA1);   // Ż
}

}   // namespace
