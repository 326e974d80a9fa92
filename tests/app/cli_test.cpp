// The vox1 program's command line, run as a separate process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("vox1-cli-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    Outcome Run(const std::string& args)
    {
        const std::string command = "cd '" + dir.string() + "' && '" VOX1_PROGRAM "' " + args + " >out.txt 2>err.txt </dev/null";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "out.txt"), Slurp(dir / "err.txt")};
    }
    std::filesystem::path dir;
};

TEST_F(Cli, HeadlessEscapeRunWritesTheExitRecord)
{
    const Outcome o = Run("--headless --keys 'Enter Esc' --dump d.jsonl --screenshots .");
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string dump = Slurp(dir / "d.jsonl");
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 1);
    EXPECT_NE(dump.find("\"why\":\"exit\""), std::string::npos);
    EXPECT_NE(dump.find("\"exit_code\":0"), std::string::npos);
    EXPECT_NE(dump.find("\"mode\":3"), std::string::npos);
    EXPECT_NE(dump.find("\"cursor\":{\"col\":1,\"row\":2"), std::string::npos);
    // DAC entry 7 is bytes 21-23: hex digits 42-47.
    const auto dac = dump.find("\"dac\":\"");
    ASSERT_NE(dac, std::string::npos);
    EXPECT_EQ(dump.substr(dac + 7 + 42, 6), "2a2a2a");
    EXPECT_TRUE(std::filesystem::exists(dir / "0001.png"));
}

TEST_F(Cli, ScriptEndGivesStatus124)
{
    const Outcome o = Run("--headless --keys ''");
    EXPECT_EQ(o.status, 124) << o.err;
}

TEST_F(Cli, BadUsageIsOneLineAndStatusTwo)
{
    const char* cases[] = {
        "--headless --keys 'Enter Bogus'",
        "--headless --keys",
        "--bogus",
        "--headless --keys Esc --dump /nonexistent-dir/d.jsonl",
        "--headless --keys Esc --screenshots /nonexistent-dir",
        "--headless --keys-file /nonexistent-file",
        "--headless --keys-file .",
        "--headless",
        "--headless --keys Esc --snap-at 100,x",
        "--headless --keys Esc --snap-at 1.5",
        "--window --terminal",
        "--keys Esc",
        "--headless --keys Esc --wav /nonexistent-dir/s.wav",
        "--wav s.wav",
        "--headless --keys Esc --mute",
        "--headless --keys Esc --dump ''",
        "--headless --keys Esc --screenshots ''",
        "--headless --keys-file /dev/zero",
    };
    for (const char* args : cases) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 2) << args;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << args << ": " << o.err;
        EXPECT_EQ(o.err.rfind("vox1: ", 0), 0u) << o.err;
    }
}

// A run refused for any reason leaves the file named by --dump as it was,
// the key script above all.
TEST_F(Cli, ARefusedRunLeavesTheDumpFileAsItWas)
{
    std::ofstream(dir / "keys.txt") << "Enter Esc\n";
    std::filesystem::create_symlink("keys.txt", dir / "link.txt");
    struct Case {
        const char* args;
        const char* dump;
    };
    const Case cases[] = {
        {"--keys Esc --screenshots /nonexistent-dir", "keys.txt"},
        {"--keys 'Enter Bogus'", "keys.txt"},
        {"--keys-file /nonexistent-file", "keys.txt"},
        {"--keys-file keys.txt", "keys.txt"},
        {"--keys-file keys.txt", "link.txt"},
        {"--keys-file link.txt", "./keys.txt"},
    };
    for (const Case& c : cases) {
        const Outcome o = Run(std::string("--headless ") + c.args + " --dump " + c.dump);
        EXPECT_EQ(o.status, 2) << c.args << " --dump " << c.dump << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(Slurp(dir / "keys.txt"), "Enter Esc\n") << c.args << " --dump " << c.dump;
    }
}

// The outputs are checked to the end: a dump that cannot be written is one
// line and status 74, not a run that looks fine.
TEST_F(Cli, ADumpThatCannotBeWrittenEndsWith74)
{
    const Outcome o = Run("--headless --keys 'Enter Esc' --dump /dev/full");
    EXPECT_EQ(o.status, 74);
    EXPECT_EQ(o.err, "vox1: cannot write the dump file '/dev/full': No space left on device\n");
}

TEST_F(Cli, AKeyFileMayStartWithAByteOrderMark)
{
    std::ofstream(dir / "keys.txt") << "\xEF\xBB\xBF" "Enter Esc\n";
    const Outcome o = Run("--headless --keys-file keys.txt --dump d.jsonl");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(Slurp(dir / "d.jsonl").find("\"why\":\"exit\""), std::string::npos);
}

TEST_F(Cli, HelpAndVersion)
{
    EXPECT_EQ(Run("--help").status, 0);
    const Outcome v = Run("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_NE(v.out.find("vox1"), std::string::npos);
}

}  // namespace
