// faults_test.cpp - executables without an intact picture, and disks that
// will not take "td.bmp": the stop, its code and message, and nothing lost.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/picture.h"
#include "picture/source.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "tests/picture/fixture.h"
#include "tests/support/tmpfs.h"

namespace {

const Bytes kEarlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};

Bytes Screen()
{
    Bytes cells;
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column) {
            cells.push_back(CellAt(column, row).character);
            cells.push_back(CellAt(column, row).attribute);
        }
    return cells;
}

// A page stand-in: something on every row, so a stray clear shows.
void DrawSomething()
{
    for (uint16_t i = 0; i < 2000; ++i)
        PokeW(0xB800, static_cast<uint16_t>(i * 2), static_cast<uint16_t>(0x1F00 | ('A' + i % 26)));
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

Bytes WithField(Bytes block, size_t at, std::vector<uint8_t> value)
{
    for (size_t i = 0; i < value.size(); ++i) block[at + i] = value[i];
    return block;
}

struct SourceCase {
    const char* name;
    std::function<Bytes()> contents;   // the executable; empty optional below: no file at all
    bool exists;
    int code;
    const char* sentence;   // a piece of the sentence on standard error; "" for none
};

const std::vector<SourceCase>& SourceCases()
{
    static const std::vector<SourceCase> cases = {
        {"cut short by one byte",
         [] {
             Bytes e = MakeExecutable(MakePictureBlock());
             e.pop_back();
             return e;
         },
         true, 100, "do not begin with the BMP signature \"BM\""},
        {"cut short by the whole picture", [] { return MakeExecutable({}, 3000); }, true, 100,
         "it is 3000 bytes long, shorter than the picture alone"},
        {"cut to ten bytes of picture",
         [] {
             Bytes b = MakePictureBlock();
             b.resize(10);
             return MakeExecutable(b, 3000);
         },
         true, 100, "it is 3010 bytes long"},
        {"ending in something else", [] { return MakeExecutable(MakeExecutable({}, 65'078), 3000); }, true, 100,
         "do not begin with the BMP signature"},
        {"a picture stored top row first",
         [] {
             return MakeExecutable(WithField(MakePictureBlock(), 22, {0x38, 0xFF, 0xFF, 0xFF}));
         },
         true, 100, "give the BMP height as -200 instead of 200"},
        {"a picture of 16 colours",
         [] {
             return MakeExecutable(WithField(MakePictureBlock(), 28, {4, 0}));
         },
         true, 100, "give the BMP number of bits per pixel as 4 instead of 8"},
        {"a compressed picture",
         [] {
             return MakeExecutable(WithField(MakePictureBlock(), 30, {1, 0, 0, 0}));
         },
         true, 100, "give the BMP compression as 1 instead of 0"},
        {"no file at all", [] { return Bytes{}; }, false, 2, ""},
    };
    return cases;
}

// Both picture keys on each damaged or missing source: the stop with its
// code, one sentence naming the file, the text screen untouched, nothing
// written, an earlier "td.bmp" kept, no file left open.
TEST(PictureFaults, AMissingOrDamagedPictureStopsInTextModeWithASentence)
{
    for (const SourceCase& c : SourceCases()) {
        SCOPED_TRACE(c.name);
        TempDir programDir;
        TempDir workDir;
        const std::string exe = programDir / "reader.bin";
        if (c.exists) WriteFile(exe, c.contents());
        OverridePictureSource(exe);
        ScopedCwd cwd(workDir.path);
        WriteFile("td.bmp", kEarlier);
        const int fdsBefore = OpenFdCount();

        for (auto key : {&ShowPicture, &ExtractPicture}) {
            TestHost host;
            Bytes before;
            RunEnd end = RunOnPc(host, [&] {
                DrawSomething();
                before = Screen();
                key();
            });
            const std::string which = key == &ShowPicture ? "show" : "extract";
            EXPECT_TRUE(end.exited) << which;
            EXPECT_EQ(end.code, c.code) << which;
            EXPECT_TRUE(StartsWith(end.message, "Runtime error " + std::to_string(1000 + c.code).substr(1) + " at "))
                << which << ": " << end.message;
            if (*c.sentence != '\0') {
                EXPECT_NE(end.stderrText.find(exe), std::string::npos) << which << ": " << end.stderrText;
                EXPECT_NE(end.stderrText.find(c.sentence), std::string::npos) << which << ": " << end.stderrText;
                EXPECT_EQ(end.stderrText.find('\n'), end.stderrText.size() - 1) << "one line: " << end.stderrText;
            } else {
                EXPECT_EQ(end.stderrText, "") << which;
            }
            EXPECT_FALSE(ShowsGraphics()) << which;
            EXPECT_EQ(Screen(), before) << which;
            EXPECT_EQ(ReadFile("td.bmp"), kEarlier) << which;
            EXPECT_EQ(ListDir("."), std::vector<std::string>{"td.bmp"}) << which;
            EXPECT_EQ(OpenFdCount(), fdsBefore) << which;
        }
        OverridePictureSource("");
    }
}

// Without a test's file the picture comes from the running program itself,
// wherever it was started from; this test program carries no picture, so the
// stop names its real path.
TEST(PictureFaults, ThePictureIsReadFromTheRunningExecutable)
{
    TempDir workDir;
    ScopedCwd cwd(workDir.path);
    WriteFile("vox1.exe", MakeExecutable(MakePictureBlock()));   // not looked at
    TestHost host;
    RunEnd end = RunOnPc(host, [] { ExtractPicture(); });

    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(end.code, 100);
    EXPECT_TRUE(StartsWith(end.stderrText, std::string(self) + " holds no")) << end.stderrText;
    EXPECT_EQ(ListDir("."), std::vector<std::string>{"vox1.exe"});
}

struct DiskCase {
    const char* name;
    int code;
    const char* reason;   // the start of the sentence on standard error
};

void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.name; }

class DiskFault : public testing::TestWithParam<DiskCase> { };

// Puts a directory's mode back so that it can be removed.
struct ModeBack {
    std::string path;
    ~ModeBack() { ::chmod(path.c_str(), 0755); }
};

// The copy fails where "td.bmp" is to be written: a directory that takes no
// new file (5, the system's code for a file that cannot be created) and a
// disk that fills up half way (101). An earlier "td.bmp" survives and no
// temporary file is left behind.
TEST_P(DiskFault, TheEarlierFileSurvivesAndNoTemporaryIsLeft)
{
    const DiskCase c = GetParam();
    TempDir programDir;
    const std::string exe = programDir / "reader.bin";
    WriteFile(exe, MakeExecutable(MakePictureBlock()));

    TempDir workDir;
    ModeBack modeBack{workDir.path};
    const bool full = c.code == 101;
    ScopedTmpfs disk(workDir.path, full ? "size=32k" : "size=1m");
    if (!disk.mounted && (full || ::geteuid() == 0)) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    WriteFile(workDir / "td.bmp", kEarlier);
    if (!full) {
        // Root passes over permission bits, so for root only a read-only
        // mount refuses the new file.
        if (disk.mounted ? !disk.RemountReadOnly() : ::chmod(workDir.path.c_str(), 0555) != 0) {
            GTEST_SKIP() << "cannot make a read-only directory";
        }
    }
    OverridePictureSource(exe);
    {
        ScopedCwd cwd(workDir.path);
        const int fdsBefore = OpenFdCount();
        TestHost host;
        RunEnd end = RunOnPc(host, [] { ExtractPicture(); });
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.code, c.code);
        EXPECT_TRUE(StartsWith(end.message, "Runtime error " + std::to_string(1000 + c.code).substr(1) + " at ")) << end.message;
        // One sentence says what the system said, as for a bad picture.
        EXPECT_TRUE(StartsWith(end.stderrText, c.reason)) << end.stderrText;
        EXPECT_EQ(std::count(end.stderrText.begin(), end.stderrText.end(), '\n'), 1) << end.stderrText;
        EXPECT_EQ(ReadFile("td.bmp"), kEarlier);
        EXPECT_EQ(ListDir("."), std::vector<std::string>{"td.bmp"});
        EXPECT_EQ(OpenFdCount(), fdsBefore);
    }
    OverridePictureSource("");
}

INSTANTIATE_TEST_SUITE_P(PictureFaults, DiskFault,
                         testing::Values(DiskCase{"ReadOnlyDirectory", 5, "access to a file was denied: "},
                                         DiskCase{"FullDisk", 101, "a file could not be written in full: "}),
                         [](const testing::TestParamInfo<DiskCase>& p) { return std::string(p.param.name); });

// The executable is only read, so an installed program that its reader may
// not write still shows and copies its picture. Root passes over the mode
// bits, so for root the file lies on a read-only mount instead.
TEST(PictureFaults, AReadOnlyExecutableIsShownAndCopied)
{
    TempDir programDir;
    ScopedTmpfs disk(programDir.path, "size=1m");
    if (!disk.mounted && ::geteuid() == 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    const std::string exe = programDir / "reader.bin";
    const Bytes block = MakePictureBlock();
    WriteFile(exe, MakeExecutable(block));
    ASSERT_EQ(::chmod(exe.c_str(), 0444), 0);
    if (disk.mounted && !disk.RemountReadOnly()) {
        GTEST_SKIP() << "cannot make the mount read-only";
    }
    OverridePictureSource(exe);
    TempDir workDir;
    ScopedCwd cwd(workDir.path);
    for (auto key : {&ShowPicture, &ExtractPicture}) {
        TestHost host;
        host.onWait = [] { PushKey({' ', 0x39}); };
        RunEnd end = RunOnPc(host, [&] { key(); });
        EXPECT_FALSE(end.exited) << end.message;
    }
    EXPECT_EQ(ReadFile("td.bmp"), block);
    OverridePictureSource("");
}

// The header check looks at the fields that fix the picture's shape and at
// nothing else.
TEST(PictureFaults, TheHeaderCheckCoversTheShapeFieldsOnly)
{
    const Bytes good = MakePictureBlock();
    EXPECT_EQ(PictureHeaderFault(good.data()), "");
    struct Field {
        size_t at;
        std::vector<uint8_t> value;
        bool rejected;
    };
    const std::vector<Field> fields = {
        {0, {'M'}, true}, {1, {'B'}, true},   {2, {0x37}, true},         {6, {1}, false},     {10, {0x37}, true},
        {14, {12}, true}, {18, {0x41}, true}, {22, {0xC9}, true},        {26, {2}, true},     {28, {24}, true},
        {30, {2}, true},  {34, {0}, false},   {38, {0xFF, 0xFF}, false}, {46, {0x10}, false}, {50, {0x10}, false},
    };
    for (const Field& f : fields) {
        Bytes header = WithField(good, f.at, f.value);
        EXPECT_EQ(!PictureHeaderFault(header.data()).empty(), f.rejected) << "offset " << f.at;
    }
}

}   // namespace
