// Terminal byte sequences decoded into PC keys.
#include <gtest/gtest.h>

#include "frontend/terminal/keys.h"

namespace {

// Byte strings go through a TerminalKeyDecoder, and the keys that come out are compared with the
// character and scan code pairs a PC keyboard gives. The table's cases pass through Decode, which
// feeds one byte at a time to a new decoder and, if input is still undecided at the end, calls
// Timeout as a quiet terminal would. The tests after the table drive Feed, Pending and Timeout
// mostly by hand, because when a key appears matters there as much as which key it is.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<TerminalKey> keys;
};

// A zero character marks a key known by its scan code alone, such as Up as K(0, 0x48); a zero scan
// marks a letter known by its character alone, such as K(0x86, 0).
TerminalKey K(uint8_t character, uint8_t scan) { return {TerminalKey::Key, {character, scan}}; }
// Break is a kind of its own, so Ctrl-C compares unequal to a key with character 0x03.
const TerminalKey kBreak{TerminalKey::Break, {}};

std::vector<TerminalKey> Decode(const std::string& bytes, bool thenTimeout = true)
{
    TerminalKeyDecoder decoder;
    std::vector<TerminalKey> out;
    for (char c : bytes) decoder.Feed(static_cast<uint8_t>(c), out);
    // Without this a trailing lone ESC would give no key, since it could still begin a sequence.
    if (thenTimeout && decoder.Pending()) decoder.Timeout(out);
    return out;
}

// An empty key list means the whole sequence must be swallowed. The dropped cases end in a plain
// letter to show that decoding resumes at once: both overlong forms spell 0x41, yet only 'b' comes
// out. Literals are split where a hex digit follows an escape, since "\x1b3" would be read as one
// escape.
const Case kCases[] = {
    {"Enter", "\r", {K(0x0D, 0x1C)}},
    {"CtrlEnter", "\n", {K(0x0A, 0x1C)}},
    {"Tab", "\t", {K(0x09, 0x0F)}},
    {"ShiftTab", "\x1b[Z", {K(0x00, 0x0F)}},
    {"Backspace", "\x7f", {K(0x08, 0x0E)}},
    {"CtrlBackspace", "\x08", {K(0x7F, 0x0E)}},
    {"Space", " ", {K(0x20, 0x39)}},
    {"Letters", "aZ", {K('a', 0x1E), K('Z', 0x2C)}},
    {"Digits", "1!", {K('1', 0x02), K('!', 0x02)}},
    {"CtrlLetter", "\x01\x1a", {K(0x01, 0x1E), K(0x1A, 0x2C)}},
    {"CtrlCIsBreak", "\x03", {kBreak}},
    {"Up", "\x1b[A", {K(0, 0x48)}},
    {"Down", "\x1b[B", {K(0, 0x50)}},
    {"Right", "\x1b[C", {K(0, 0x4D)}},
    {"Left", "\x1b[D", {K(0, 0x4B)}},
    {"UpApplicationMode", "\x1bOA", {K(0, 0x48)}},
    {"DownApplicationMode", "\x1bOB", {K(0, 0x50)}},
    {"HomeEndCsi", "\x1b[H\x1b[F", {K(0, 0x47), K(0, 0x4F)}},
    {"HomeEndSs3", "\x1bOH\x1bOF", {K(0, 0x47), K(0, 0x4F)}},
    {"HomeEndTilde", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {K(0, 0x47), K(0, 0x4F), K(0, 0x47), K(0, 0x4F)}},
    {"InsDel", "\x1b[2~\x1b[3~", {K(0, 0x52), K(0, 0x53)}},
    {"PgUpPgDn", "\x1b[5~\x1b[6~", {K(0, 0x49), K(0, 0x51)}},
    {"CtrlHome", "\x1b[1;5H", {K(0, 0x77)}},
    {"CtrlEnd", "\x1b[1;5F", {K(0, 0x75)}},
    {"CtrlPgUpPgDn", "\x1b[5;5~\x1b[6;5~", {K(0, 0x84), K(0, 0x76)}},
    {"CtrlLeftRight", "\x1b[1;5D\x1b[1;5C", {K(0, 0x73), K(0, 0x74)}},
    {"ShiftArrowsAsPlain", "\x1b[1;2A\x1b[1;2B", {K(0, 0x48), K(0, 0x50)}},
    {"CtrlUpReportsNothing", "\x1b[1;5A", {}},
    {"AltArrowReportsNothing", "\x1b[1;3A", {}},
    {"RxvtCtrlHome", "\x1b[7^", {K(0, 0x77)}},
    {"RxvtShiftHome", "\x1b[7$", {K(0, 0x47)}},
    {"RxvtCtrlArrows", "\x1bOd\x1bOc", {K(0, 0x73), K(0, 0x74)}},
    {"F1toF4Ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {K(0, 0x3B), K(0, 0x3C), K(0, 0x3D), K(0, 0x3E)}},
    {"F1toF4Tilde", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {K(0, 0x3B), K(0, 0x3C), K(0, 0x3D), K(0, 0x3E)}},
    {"F5toF10",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {K(0, 0x3F), K(0, 0x40), K(0, 0x41), K(0, 0x42), K(0, 0x43), K(0, 0x44)}},
    {"F11F12PlainServiceReportsNothing", "\x1b[23~\x1b[24~", {}},
    {"ShiftF1", "\x1b[1;2P", {K(0, 0x54)}},
    {"CtrlF10", "\x1b[21;5~", {K(0, 0x67)}},
    {"AltF1", "\x1b[1;3P", {K(0, 0x68)}},
    {"LinuxConsoleF1F5", "\x1b[[A\x1b[[E", {K(0, 0x3B), K(0, 0x3F)}},
    {"AltLetter", "\x1bx\x1bQ", {K(0, 0x2D), K(0, 0x10)}},
    {"AltDigit",
     "\x1b"
     "3\x1b"
     "0",
     {K(0, 0x7A), K(0, 0x81)}},
    {"AltEnterReportsNothing", "\x1b\r", {}},
    {"PolishLetters", "\xc4\x85\xc5\x81\xc3\xb3\xc5\xbc", {K(0x86, 0), K(0x9C, 0), K(0xA2, 0), K(0xA7, 0)}},
    {"OtherUnicodeDropped",
     "\xe2\x82\xac"
     "a",
     {K('a', 0x1E)}},
    {"BrokenUtf8Dropped",
     "\xc4"
     "a",
     {K('a', 0x1E)}},
    {"OverlongFormsDropped",
     "\xe0\x81\x81"
     "\xc1\x81"
     "b",
     {K('b', 0x30)}},
    {"UnknownCsiDropped",
     "\x1b[99;9z"
     "a",
     {K('a', 0x1E)}},
    {"EscapeEscapeArrow", "\x1b\x1b[A", {K(0x1B, 0x01), K(0, 0x48)}},
};

class TerminalKeys : public testing::TestWithParam<Case> { };

TEST_P(TerminalKeys, DecodesToPcPairs) { EXPECT_EQ(Decode(GetParam().bytes), GetParam().keys); }

// The names become test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Sequences, TerminalKeys, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(TerminalKeysEscape, LoneEscapeWaitsForTheTimeout)
{
    TerminalKeyDecoder decoder;
    std::vector<TerminalKey> out;
    decoder.Feed(0x1B, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(decoder.Pending());
    decoder.Timeout(out);
    EXPECT_EQ(out, (std::vector<TerminalKey>{K(0x1B, 0x01)}));
    EXPECT_FALSE(decoder.Pending());
}

TEST(TerminalKeysEscape, SequenceSplitAcrossReadsIsOneKey)
{
    TerminalKeyDecoder decoder;
    std::vector<TerminalKey> out;
    decoder.Feed(0x1B, out);
    // A Timeout between these bytes would break the sequence up into separate keys; while more
    // bytes arrive in time, nothing may be reported before the final 'B'.
    decoder.Feed('[', out);
    EXPECT_TRUE(out.empty());
    decoder.Feed('B', out);
    EXPECT_EQ(out, (std::vector<TerminalKey>{K(0, 0x50)}));
    EXPECT_FALSE(decoder.Pending());
}

TEST(TerminalKeysEscape, EscapeThenBracketTypedSlowlyIsTwoKeys)
{
    // "ESC [" with nothing after it: the Escape key, then '[' typed on its own.
    EXPECT_EQ(Decode("\x1b["), (std::vector<TerminalKey>{K(0x1B, 0x01), K('[', 0x1A)}));
}

// Timeout is not called here, so feeding alone must clear the pending state after 103 bytes.
TEST(TerminalKeysEscape, RunawaySequenceIsDroppedNotHeldForever)
{
    std::string bytes = "\x1b[";
    bytes += std::string(100, '1');
    bytes += "a";
    TerminalKeyDecoder decoder;
    std::vector<TerminalKey> out;
    for (char c : bytes) decoder.Feed(static_cast<uint8_t>(c), out);
    EXPECT_FALSE(decoder.Pending());
}

}   // namespace
