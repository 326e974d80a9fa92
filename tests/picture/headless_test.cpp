// headless_test.cpp - the picture page's two keys run headless from the
// page itself: what the dump shows during and after the display, and the
// file the extraction leaves.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/issue.h"
#include "frontend/core/speaker_sound.h"
#include "frontend/headless/headless.h"
#include "picture/source.h"
#include "platform/console.h"
#include "reader/navigation.h"
#include "tests/picture/fixture.h"
#include "tests/support/dump.h"

namespace {

// The picture page on its own: the console starts and the page loop runs.
void PicturePageProgram()
{
    ConsoleStart();
    OpenArticle(PictureArticle());
}

// The issue's own picture where the build made one, else the test picture.
Bytes IssuePicture()
{
#ifdef VOX1_PICTURE_BMP_PATH
    return ReadFile(VOX1_PICTURE_BMP_PATH);
#else
    return MakePictureBlock();
#endif
}

Bytes DacOf(const Bytes& block)
{
    Bytes dac;
    for (size_t i = 0; i < 256; ++i) {
        const uint8_t* entry = &block[54 + 4 * i];
        dac.push_back(static_cast<uint8_t>(entry[2] >> 2));
        dac.push_back(static_cast<uint8_t>(entry[1] >> 2));
        dac.push_back(static_cast<uint8_t>(entry[0] >> 2));
    }
    return dac;
}

Bytes TopRowFirst(const Bytes& block)
{
    Bytes pixels;
    for (size_t y = 0; y < 200; ++y) {
        const auto row = block.begin() + static_cast<std::ptrdiff_t>(1'078 + (199 - y) * 320);
        pixels.insert(pixels.end(), row, row + 320);
    }
    return pixels;
}

class PicturePage : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(PictureArticle(), 0) << "no page offers the picture";
        WriteFile(exe, MakeExecutable(block, 40'000));
        OverridePictureSource(exe);
    }
    void TearDown() override { OverridePictureSource(""); }

    HeadlessResult Run(const std::string& script)
    {
        HeadlessOptions options;
        options.script = script;
        return RunHeadless(options, PicturePageProgram);
    }

    Bytes block = IssuePicture();
    TempDir dir;
    std::string exe = dir / "vox1";
};

// w shows the picture; an extended key ends it and leaves its scan code for
// the page, where Ctrl+Home's 119 shows the picture again; Escape ends that,
// and the page is back as it was first drawn.
TEST_F(PicturePage, ShowsThePictureAndDrawsThePageAgain)
{
    HeadlessResult r = Run("snap w snap Ctrl+Home snap Esc snap");
    ASSERT_EQ(r.records.size(), 5u) << r.stdoutText;
    const Snapshot& page = r.records[0];
    ASSERT_EQ(page.mode, 3);

    for (size_t i : {1u, 2u}) {
        SCOPED_TRACE("display " + std::to_string(i));
        const Snapshot& shown = r.records[i];
        EXPECT_EQ(shown.mode, 0x13);
        EXPECT_EQ(shown.dac, DacOf(block));
        EXPECT_EQ(shown.pixels, TopRowFirst(block));
    }
    const Snapshot& again = r.records[3];
    EXPECT_EQ(again.mode, 3);
    EXPECT_EQ(again.codes, page.codes);
    EXPECT_EQ(again.attrs, page.attrs);
    EXPECT_EQ(again.font, page.font);   // the national letters loaded again
    EXPECT_EQ(again.dac, page.dac);
    EXPECT_EQ(again.cursorStart, page.cursorStart);
    EXPECT_NE(again.cursorStart & 0x20, 0);   // cursor hidden
    EXPECT_EQ(r.records[4].why, "end");
}

// z writes the picture into "td.bmp" and the page is painted over the wiped
// box; a second z writes the same file.
TEST_F(PicturePage, WritesTdBmpAndRepaintsThePage)
{
    TempDir work;
    ScopedCwd cwd(work.path);
    HeadlessResult r = Run("snap z snap z snap");
    ASSERT_EQ(r.records.size(), 4u) << r.stdoutText;
    EXPECT_EQ(ReadFile("td.bmp"), block);
    EXPECT_EQ(ListDir("."), std::vector<std::string>{"td.bmp"});

    const Snapshot& page = r.records[0];
    for (size_t i : {1u, 2u}) {
        SCOPED_TRACE("extraction " + std::to_string(i));
        const Snapshot& after = r.records[i];
        ASSERT_EQ(after.mode, 3);
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                const bool samePage
                    = after.Code(column, row) == page.Code(column, row) && after.Attr(column, row) == page.Attr(column, row);
                const bool wiped = row >= 17 && row <= 19 && column >= 21 && column <= 63 && after.Code(column, row) == ' '
                    && after.Attr(column, row) == 0x00;
                // A carriage return among the last bytes sends the end of the
                // box row to columns 1-8 of row 18; the page may not cover it.
                const bool leftOfBox = row == 18 && column <= 8;
                ASSERT_TRUE(samePage || wiped || leftOfBox) << "column " << column << ", row " << row;
            }
        }
    }
}

// The copy sends every byte of the picture through the console: each 07h is
// a bell, the speaker sounds from the copy until a bell's time after it (all
// bells of the copy come at one moment of the virtual clock), drawing the page
// rings none, and the WAV file holds the tone exactly where the speaker
// sounded and silence everywhere else, from start to the end of the run.
TEST_F(PicturePage, TheCopyRingsABellForEvery07hByteAndTheWavFileHoldsIt)
{
    TempDir work;
    ScopedCwd cwd(work.path);
    const auto bells = static_cast<uint64_t>(std::count(block.begin(), block.end(), uint8_t{7}));
    ASSERT_GT(bells, 0u) << "the picture has no 07h byte to ring with";

    HeadlessResult first = Run("snap z snap");
    ASSERT_EQ(first.records.size(), 3u) << first.stdoutText;
    const int64_t copyNs = first.records[0].tNs;   // z is taken, and copied, at the snapshot's moment
    const int64_t bellNs = int64_t{kBellMs} * 1'000'000;

    HeadlessOptions options;
    options.script = "snap z snap";
    // Just after the copy, and just after the bell's time has run out.
    options.snapAtMs = {copyNs / 1'000'000 + 1, (copyNs + bellNs) / 1'000'000 + 1};
    options.wavPath = "speaker.wav";
    HeadlessResult r = RunHeadless(options, PicturePageProgram);
    ASSERT_EQ(r.records.size(), 5u) << r.stdoutText << r.error;
    EXPECT_EQ(r.exitStatus, 124);
    const auto record = [&](const std::string& why, size_t nth) {
        return *std::find_if(r.records.begin(), r.records.end(), [&](const Snapshot& s) { return s.why == why && nth-- == 0; });
    };
    EXPECT_EQ(record("snap", 0).bells, 0u);
    EXPECT_FALSE(record("snap", 0).speaker);
    EXPECT_EQ(record("time", 0).bells, bells);
    EXPECT_TRUE(record("time", 0).speaker);
    EXPECT_FALSE(record("time", 1).speaker);
    EXPECT_EQ(record("snap", 1).bells, bells);   // the page drawn again rings none
    const Json ringing = DumpRecord(SnapshotJson(record("time", 0)));
    EXPECT_EQ(ringing["bells"], bells);
    EXPECT_EQ(ringing["speaker"], true);

    const Bytes wav = ReadFile("speaker.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    const auto le = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | wav[at + static_cast<size_t>(i)];
        return v;
    };
    EXPECT_EQ(le(22, 2), 1u);   // mono
    EXPECT_EQ(le(34, 2), 16u);   // 16 bits
    const uint32_t rate = le(24, 4);
    ASSERT_EQ(rate, static_cast<uint32_t>(kWavRate));
    // A sample at time n / rate: the first at or after each moment.
    const auto sampleAt = [&](int64_t ns) { return (ns * rate + 999'999'999) / 1'000'000'000; };
    const int64_t samples = static_cast<int64_t>(le(40, 4)) / 2;
    EXPECT_EQ(samples, sampleAt(r.records.back().tNs));
    ASSERT_EQ(wav.size(), 44u + static_cast<size_t>(samples) * 2);
    const int64_t on = sampleAt(copyNs), off = sampleAt(copyNs + bellNs);
    int64_t wrong = 0;
    for (int64_t n = 0; n < samples; ++n) {
        const bool loud = le(44 + static_cast<size_t>(n) * 2, 2) != 0;
        wrong += loud != (n >= on && n < off);
    }
    EXPECT_EQ(wrong, 0) << "samples that are loud where the speaker was off, or silent where it sounded";
    EXPECT_EQ(ListDir("."), (std::vector<std::string>{"speaker.wav", "td.bmp"}));
}

}   // namespace
