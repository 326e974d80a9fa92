// The headless front end against hostile input and failing outputs: long,
// binary and endless key scripts, waits that would overflow the clock, and a
// run whose records only go to the dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "frontend/core/speaker_sound.h"
#include "frontend/headless/headless.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "tests/support/dump.h"
#include "tests/support/tmpfs.h"

namespace {

// Types every key it gets; waits for each with GetKey, so the virtual clock
// jumps straight to the next key however far away it is.
void TypingProgram()
{
    ConsoleStart();
    for (;;) PutChar(GetKey());
}

TEST(KeyScriptLimits, ErrorsShowTheTokenShortAndEscaped)
{
    struct Case {
        std::string script;
        std::string shown;   // must be in the message
    };
    const Case cases[] = {
        {"Esc " + std::string(10'000'000, 'x'), "too long: '" + std::string(kShownBytes, 'x') + "...'"},
        {"a\x1b[31mb", "'a\\x1b[31mb'"},
        {std::string("ab\0cd", 5), "'ab\\x00cd'"},
        {"Ent\xff\xfe", "'Ent\\xff\\xfe'"},
        {"\\bell\x07", "'\\x5cbell\\x07'"},
        {"Hasło!", "'Hasło!'"},
        {"wait:" + std::string(200, '9'), "'wait:" + std::string(kShownBytes - 5, '9') + "...'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseScript(c.script, error).has_value()) << c.shown;
        EXPECT_NE(error.find(c.shown), std::string::npos) << error;
        EXPECT_LT(error.size(), 200u) << c.shown;
        for (char ch : error) EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20) << error;
    }
}

TEST(KeyScriptLimits, AByteOrderMarkAtTheStartIsSkipped)
{
    std::string error;
    const auto tokens = ParseScript("\xEF\xBB\xBF"
                                    "Enter",
                                    error);
    ASSERT_TRUE(tokens.has_value()) << error;
    ASSERT_EQ(tokens->size(), 1u);
    EXPECT_EQ((*tokens)[0].key, (KeyCode{0x0D, 0x1C}));
}

TEST(KeyScriptLimits, AStreamIsReadInPiecesAndAddsToTheTokensThere)
{
    // Tokens across the reader's 64 KiB pieces, after tokens from --keys.
    std::string text;
    while (text.size() < 200'000) text += "Enter wait:7 ";
    std::istringstream in(text + "snap");
    std::vector<ScriptToken> tokens = {{ScriptToken::Wait, {}, 5}};
    std::string error;
    ASSERT_TRUE(ParseScriptStream(in, tokens, error)) << error;
    EXPECT_EQ(tokens.size(), 1 + 2 * (text.size() / 13) + 1);
    EXPECT_EQ(tokens.back().kind, ScriptToken::Snap);
}

TEST(KeyScriptLimits, WaitsAddUpToTheBoundAndNotBeyond)
{
    // 1000 of the longest wait stay under the bound: the key after them
    // still arrives, at the time they add up to.
    std::string script;
    for (int i = 0; i < 1000; ++i) script += "wait:999999999 ";
    HeadlessOptions options;
    options.script = script + "q snap";
    const HeadlessResult ran = RunHeadless(options, TypingProgram);
    ASSERT_EQ(ran.exitStatus, kScriptEndStatus) << ran.error;
    ASSERT_EQ(ran.records.size(), 2u);
    EXPECT_EQ(ran.records[0].Text(1, 1, 1), "q");
    EXPECT_EQ(ran.records[0].tNs, 999'999'999'000'000'000);

    options.script = script + "wait:1000 wait:1 q";
    const HeadlessResult refused = RunHeadless(options, TypingProgram);
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_TRUE(refused.refused);
    EXPECT_NE(refused.error.find("add up to more than 1000000000000 ms"), std::string::npos) << refused.error;
}

class HeadlessOutputs : public testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("vox1-outputs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(HeadlessOutputs, RecordsNotKeptStillReachTheDump)
{
    HeadlessOptions options;
    options.script = "a snap b snap";
    options.dumpPath = dir / "d.jsonl";
    options.keepRecords = false;
    const HeadlessResult result = RunHeadless(options, TypingProgram);
    EXPECT_EQ(result.exitStatus, kScriptEndStatus);
    EXPECT_TRUE(result.records.empty());
    std::ifstream in(options.dumpPath);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) EXPECT_EQ(DumpRecord(line)["seq"], ++lines);
    EXPECT_EQ(lines, 3);
    // Nothing else in the folder: the dump's temporary name is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(HeadlessOutputs, EveryFailedScreenshotCountsAndTheRunEndsWith74)
{
    // A folder where each picture's name is taken by a folder.
    for (const char* name : {"0001.png", "0002.png", "0003.png"}) std::filesystem::create_directory(dir / name);
    HeadlessOptions options;
    options.script = "a snap b snap";
    options.screenshotDir = dir;
    const HeadlessResult result = RunHeadless(options, TypingProgram);
    EXPECT_EQ(result.exitStatus, kExitOutputFailed);
    EXPECT_NE(result.error.find("0001.png"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("(and 2 more screenshots)"), std::string::npos) << result.error;
    EXPECT_EQ(result.records.size(), 3u);
}

TEST_F(HeadlessOutputs, AFullDiskKeepsTheEarlierDumpAndEndsWith74)
{
    ScopedTmpfs disk(dir.string(), "size=64k");
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::filesystem::path dump = dir / "d.jsonl";
    std::ofstream(dump) << "earlier\n";
    HeadlessOptions options;
    options.script = "a snap b snap c snap d snap e snap f snap";   // about 14 KB a record
    options.dumpPath = dump;
    const HeadlessResult result = RunHeadless(options, TypingProgram);
    EXPECT_EQ(result.exitStatus, kExitOutputFailed);
    EXPECT_EQ(result.error, "cannot write the dump file '" + dump.string() + "': No space left on device");
    std::ifstream in(dump);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "earlier\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// A screenshot that does not fit leaves the one there before it whole: each
// is written in full under no name and only then takes its own.
TEST_F(HeadlessOutputs, AFullDiskKeepsTheEarlierScreenshotsAndEndsWith74)
{
    ScopedTmpfs disk(dir.string(), "size=4k");
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
    std::ofstream(dir / "0001.png") << "earlier\n";
    HeadlessOptions options;
    options.script = "a snap";
    options.screenshotDir = dir;
    const HeadlessResult result = RunHeadless(options, TypingProgram);
    EXPECT_EQ(result.exitStatus, kExitOutputFailed);
    std::ifstream in(dir / "0001.png");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "earlier\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// The sample count of a WAV file of a run days long, near the most a WAV
// file can hold and past it: counted without overflow, refused past it.
TEST(SpeakerWav, TheLongestRunIsCountedAndALongerOneRefused)
{
    const std::string path = std::filesystem::temp_directory_path() / ("vox1-wav-" + std::to_string(::getpid()) + ".wav");
    std::string error;
    // 9.7 days: the count once overflowed and wrapped round to a small file.
    EXPECT_FALSE(WriteSpeakerWav(path, 836'588'000LL * 1'000'000, {}, error));
    EXPECT_NE(error.find("too long for a WAV file"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
    HeadlessOptions options;
    options.script = "wait:" + std::to_string(kMaxWavMs + 1);
    options.wavPath = path;
    const HeadlessResult refused = RunHeadless(options, TypingProgram);
    EXPECT_TRUE(refused.refused) << refused.error;
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}   // namespace
