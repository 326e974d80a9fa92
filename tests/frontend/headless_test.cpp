// The headless front end: the key script, snapshots and the end of a run.
#include <gtest/gtest.h>

#include "frontend/headless/headless.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "tests/support/dump.h"

namespace {

// Two kinds of test share these helpers. The KeyScript tests pass text to ParseScript, mostly
// through Parse, and look at the tokens or the error. Most of the Headless tests give RunHeadless
// a script and a small program, then check the exit status, the error and the records, which hold
// the screen at each snapshot and at the end of the run. Some records go on through SnapshotJson
// and back through DumpRecord, so the dump is checked as a reader of its JSON would see it.
std::vector<ScriptToken> Parse(const std::string& script)
{
    std::string error;
    auto tokens = ParseScript(script, error);
    EXPECT_TRUE(tokens.has_value()) << error;
    return tokens.value_or(std::vector<ScriptToken>{});
}

TEST(KeyScript, TokensGiveThePcsCodes)
{
    // A code is a character and a scan code. Keys that type nothing have character 0, as Up does
    // with {0, 72}, and a letter outside ASCII has scan code 0, as ż does with {0xA7, 0}. Ctrl+c
    // is an ordinary key here, {3, 0x2E}; only Ctrl+Break gives a Break token.
    struct Case {
        const char* token;
        KeyCode code;
    };
    const Case cases[] = {
        {"Enter", {0x0D, 0x1C}}, {"Esc", {0x1B, 0x01}},    {"Backspace", {0x08, 0x0E}},
        {"Tab", {0x09, 0x0F}},   {"Space", {0x20, 0x39}},  {"Up", {0, 72}},
        {"Down", {0, 80}},       {"Left", {0, 0x4B}},      {"Right", {0, 0x4D}},
        {"Home", {0, 0x47}},     {"End", {0, 0x4F}},       {"PgUp", {0, 0x49}},
        {"PgDn", {0, 0x51}},     {"Ins", {0, 0x52}},       {"Del", {0, 0x53}},
        {"F1", {0, 0x3B}},       {"F10", {0, 0x44}},       {"Ctrl+Home", {0, 119}},
        {"Alt+3", {0, 122}},     {"w", {'w', 0x11}},       {"H", {'H', 0x23}},
        {"*", {'*', 0x09}},      {"ż", {0xA7, 0}},         {"Alt+x", {0, 0x2D}},
        {"Ctrl+c", {3, 0x2E}},   {"Shift+Tab", {0, 0x0F}}, {"Shift+a", {'A', 0x1E}},
        {"Shift+F2", {0, 0x55}},
    };
    for (const Case& c : cases) {
        const auto tokens = Parse(c.token);
        ASSERT_EQ(tokens.size(), 1u) << c.token;
        EXPECT_EQ(tokens[0].kind, ScriptToken::Key) << c.token;
        EXPECT_EQ(tokens[0].key, c.code) << c.token;
    }
    // A key without a code is still a valid token: it parses to Nothing instead of failing the
    // script.
    EXPECT_EQ(Parse("F11")[0].kind, ScriptToken::Nothing);
    EXPECT_EQ(Parse("Ctrl+Break")[0].kind, ScriptToken::Break);
    // One token comes out per character, not per byte: Hasło is six bytes of UTF-8 but five keys,
    // and index 3 is the ł.
    const auto typed = Parse("type:Hasło");
    ASSERT_EQ(typed.size(), 5u);
    EXPECT_EQ(typed[3].key.character, 0x92);
    const auto timed = Parse("  wait:250\n snap ");
    ASSERT_EQ(timed.size(), 2u);
    EXPECT_EQ(timed[0].waitMs, 250);
    EXPECT_EQ(timed[1].kind, ScriptToken::Snap);
    EXPECT_TRUE(Parse("").empty());
}

TEST(KeyScript, BadTokensAreNamed)
{
    // Each bad token follows a good Esc, so one mistake must reject the whole script, and the
    // error must quote the token itself.
    for (const char* bad : {"Enterr", "wait:", "wait:x1", "ab", "Ctrl+Up+", "type:€", "Hyper+a", "é", "Shift+1"}) {
        std::string error;
        EXPECT_FALSE(ParseScript(std::string("Esc ") + bad, error).has_value()) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

// A small program: echoes keys, idles 100 ms between looks, 'q' ends it with 3.
void EchoProgram()
{
    ConsoleStart();
    for (;;) {
        // Looking before reading means GetKey is not called on an empty buffer, so this program
        // polls and never blocks for a key.
        if (!KeyWaiting()) {
            Pause(100);
            continue;
        }
        const uint8_t key = GetKey();
        // The test comes before PutChar, so the q that ends the program is not echoed.
        if (key == 'q') Terminate(3);
        PutChar(key);
    }
}

TEST(Headless, SnapshotsAfterEveryEarlierKeyIsRead)
{
    HeadlessOptions options;
    // Three snaps and the end of the script make four records. The blank in "ab " shows that c had
    // not been delivered when the first snap was taken.
    options.script = "a b snap c snap wait:1000 d snap";
    const HeadlessResult result = RunHeadless(options, EchoProgram);
    EXPECT_EQ(result.exitStatus, kScriptEndStatus);
    ASSERT_EQ(result.records.size(), 4u);
    EXPECT_EQ(result.records[0].why, "snap");
    EXPECT_EQ(result.records[0].Text(1, 1, 3), "ab ");
    EXPECT_EQ(result.records[1].Text(1, 1, 3), "abc");
    EXPECT_EQ(result.records[2].Text(1, 1, 4), "abcd");
    EXPECT_GE(result.records[2].tNs, result.records[1].tNs + 1'000'000'000);
    // Running out of script adds a record of its own, "end". The numbers in seq start at 1, so the
    // fourth record has 4.
    EXPECT_EQ(result.records[3].why, "end");
    EXPECT_EQ(result.records[3].seq, 4);
}

TEST(Headless, CtrlBreakWhileTheProgramOnlyPollsEndsWith255)
{
    HeadlessOptions options;
    // The break ends the program before the script can run out, so the last record is "exit", not
    // "end", and its screen already shows the ^C.
    options.script = "a snap Ctrl+Break";
    const HeadlessResult result = RunHeadless(options, EchoProgram);
    EXPECT_EQ(result.exitStatus, 255);
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[1].why, "exit");
    EXPECT_EQ(result.records[1].Text(1, 1, 3), "a^C");
}

TEST(Headless, ExitRecordCarriesTheCodeAndSnapAtFires)
{
    HeadlessOptions options;
    // The wait holds q back for two seconds, which leaves the program idle at 500 and 1500 ms,
    // when the timed snapshots fall due.
    options.script = "x wait:2000 q";
    options.snapAtMs = {500, 1500};
    const HeadlessResult result = RunHeadless(options, EchoProgram);
    EXPECT_EQ(result.exitStatus, 3);
    ASSERT_EQ(result.records.size(), 3u);
    EXPECT_EQ(result.records[0].why, "time");
    EXPECT_GE(result.records[0].tNs, 500'000'000);
    // The program sleeps 100 ms at a time, so the bounds let the snapshot come late by less than
    // one such pause.
    EXPECT_LT(result.records[0].tNs, 600'000'000);
    EXPECT_EQ(result.records[1].why, "time");
    EXPECT_EQ(result.records[2].why, "exit");
    EXPECT_EQ(result.records[2].exitCode, 3);
    EXPECT_EQ(result.records[2].Text(1, 1, 1), "x");
    const Json json = DumpRecord(SnapshotJson(result.records[2]));
    EXPECT_EQ(json["seq"], 3);
    EXPECT_EQ(json["why"], "exit");
    EXPECT_EQ(json["exit_code"], 3);
    EXPECT_EQ(json["mode"], 3);
    // Columns and rows count from 1: after the echoed x the cursor stands in column 2 of row 1.
    EXPECT_EQ(json["cursor"], Json({{"col", 2}, {"row", 1}, {"start", 6}, {"end", 7}}));
    EXPECT_EQ(json["text_attr"], 7);
    // Searching backwards from position 0 is a prefix test. The same two cells appear as text "x
    // ", as codes 78 20 and as attributes 07 07.
    EXPECT_EQ(DumpRow(json, 0).rfind("x ", 0), 0u);
    EXPECT_EQ(json["codes"][0].get<std::string>().rfind("7820", 0), 0u);
    EXPECT_EQ(json["attrs"][0].get<std::string>().rfind("0707", 0), 0u);
    EXPECT_EQ(json["dac"].get<std::string>().rfind("000000", 0), 0u);
    EXPECT_TRUE(json["font"].is_string());
    EXPECT_FALSE(json.contains("pixels"));
}

// Every string value of `field` in a dump line: one for "dac", 25 for "codes",
// none where the record has no such field.
std::vector<std::string> JsonStrings(const std::string& line, const std::string& field)
{
    const Json json = DumpRecord(line);
    if (!json.contains(field)) return {};
    const Json& value = json[field];
    if (value.is_string()) return {value.get<std::string>()};
    return value.get<std::vector<std::string>>();
}

// Bytes that the dump's rows must decode, then a key wait.
void ScreenOfOddBytes()
{
    const uint8_t bytes[] = {0x00, 0x01, 0x1F, 0x7F, 0x86, 0x8F, 0xA2, 0xA7, 0xC4, 0xFF, '"', '\\'};
    // A text cell is a code byte followed by an attribute byte, so stepping by two changes the
    // codes and leaves the attributes alone.
    for (size_t i = 0; i < sizeof bytes; ++i) PokeB(0xB800, static_cast<uint16_t>(i * 2), bytes[i]);
    // The key waits hold each screen still for its snap: the first is taken in text mode, then x
    // lets the program switch to mode 13h, where the second is taken.
    GetKey();
    Regs r;
    r.ah = 0x00;
    r.al = 0x13;
    Int10(r);
    GetKey();
}

TEST(Headless, DumpDecodesRowsAndHasTheFullHexStrings)
{
    HeadlessOptions options;
    options.script = "snap x snap";
    const HeadlessResult result = RunHeadless(options, ScreenOfOddBytes);
    ASSERT_EQ(result.records.size(), 3u);
    const Snapshot& text = result.records[0];
    // Code 00h must come out as a blank and FFh as a no-break space. The last blank is the
    // untouched cell after the twelve bytes.
    const std::string decoded = " \u263a\u25bc\u2302\u0105\u0104\u00f3\u017c\u2500\u00a0\"\\ ";
    EXPECT_EQ(text.rows[0].substr(0, decoded.size()), decoded);
    const std::string json = SnapshotJson(text);
    EXPECT_EQ(DumpRow(DumpRecord(json), 0), text.rows[0]);
    EXPECT_EQ(DumpRow(DumpRecord(json), 0).substr(0, decoded.size()), decoded);
    EXPECT_NE(json.find("\u00a0\\\"\\\\"), std::string::npos);   // quote and backslash escaped
    for (const char* field : {"codes", "attrs"}) {
        const auto rows = JsonStrings(json, field);
        ASSERT_EQ(rows.size(), 25u) << field;
        // 80 cells of two hex digits each make 160.
        for (const std::string& row : rows) EXPECT_EQ(row.size(), 160u) << field;
    }
    EXPECT_EQ(JsonStrings(json, "rows").size(), 25u);
    EXPECT_EQ(JsonStrings(json, "codes")[0].substr(0, 8), "00011f7f");
    // 256 colours of three bytes give 1536 hex digits; the font below is 256 glyphs of 16 bytes,
    // 8192 digits.
    EXPECT_EQ(JsonStrings(json, "dac")[0].size(), 1536u);
    EXPECT_EQ(JsonStrings(json, "font")[0].size(), 8192u);

    const std::string graphics = SnapshotJson(result.records[1]);
    EXPECT_EQ(DumpRecord(graphics)["mode"], 19);
    // 320 by 200 pixels at two hex digits each. A graphics record leaves out the text fields, so
    // JsonStrings finds nothing for them.
    EXPECT_EQ(JsonStrings(graphics, "pixels")[0].size(), 128'000u);
    EXPECT_TRUE(JsonStrings(graphics, "rows").empty());
    EXPECT_TRUE(JsonStrings(graphics, "codes").empty());
    EXPECT_EQ(JsonStrings(graphics, "dac")[0].size(), 1536u);
}

TEST(Headless, EmptyScriptEndsAtTheFirstIdleLook)
{
    // The run stops at the program's first KeyWaiting, before any Pause can move the clock, hence
    // the time 0.
    const HeadlessResult result = RunHeadless({}, EchoProgram);
    EXPECT_EQ(result.exitStatus, kScriptEndStatus);
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].tNs, 0);
}

TEST(Headless, DumpStringsEscapeEveryControlCharacter)
{
    // The string with a NUL in it needs its length given, or it would end at the first byte.
    const struct {
        std::string text, json;
    } cases[] = {
        {"plain ąłó ─", "\"plain ąłó ─\""},
        {"\"\\", "\"\\\"\\\\\""},
        {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
        {"\xC2\x85\xC2\x9F\xC2\xA0", "\"\\u0085\\u009f\xC2\xA0\""},   // C1 controls; a no-break space stays
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.json;
}

TEST(Headless, BadOptionsStopBeforeTheRun)
{
    HeadlessOptions options;
    options.script = "Esc Bogus";
    HeadlessResult result = RunHeadless(options, EchoProgram);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(result.records.empty());
    EXPECT_NE(result.error.find("Bogus"), std::string::npos);

    options.script = "type:\xC1\x81";   // an overlong "A"
    result = RunHeadless(options, EchoProgram);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.error.find("not valid UTF-8"), std::string::npos);

    // The script is valid this time, so the status 2 comes from the dump file that cannot be
    // opened.
    options.script = "Esc";
    options.dumpPath = "/nonexistent-dir/d.jsonl";
    result = RunHeadless(options, EchoProgram);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.error.find("/nonexistent-dir/d.jsonl"), std::string::npos);
}

TEST(Headless, ManyKeysAtOnceWaitForRoomInTheBuffer)
{
    HeadlessOptions options;
    // These are 29 keys, more than the 15 a PC BIOS keyboard buffer holds, so they cannot all be
    // queued at once. The q is left out because it would end EchoProgram.
    options.script = "type:abcdefghijklmnoprstuvwxyz0123 snap";
    const HeadlessResult result = RunHeadless(options, EchoProgram);
    ASSERT_GE(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].Text(1, 1, 29), "abcdefghijklmnoprstuvwxyz0123");
}

}   // namespace
