// Palette ranges, the black-out and the fade-in, seen through the DAC and
// the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "clean_pc.h"
#include "effects/palette.h"
#include "platform/bios.h"

namespace {

using PaletteTest = CleanPc;

// A palette whose every byte is different from its neighbours' and from
// the adapter's defaults.
Palette Pattern(uint8_t salt)
{
    Palette pal{};
    for (size_t i = 0; i < pal.size(); ++i) pal[i] = static_cast<uint8_t>((i * 7 + salt) % 64);
    return pal;
}

struct Range {
    uint16_t first, last;
};
constexpr Range kRanges[] = {{0, 0}, {7, 7}, {255, 255}, {10, 20}, {0, 255}, {200, 255}};

bool InRange(size_t byte, Range r) { return byte >= r.first * 3U && byte <= r.last * 3U + 2; }

TEST_F(PaletteTest, SetAndGetTouchOnlyTheBytesOfTheirRange)
{
    for (const Range r : kRanges) {
        PowerOn();
        const std::array<uint8_t, 768> before = vga.dac;
        const Palette source = Pattern(3);
        SetPaletteRange(source, r.first, r.last);
        for (size_t i = 0; i < 768; ++i) {
            EXPECT_EQ(vga.dac[i], InRange(i, r) ? source[i] : before[i]) << r.first << ".." << r.last << " byte " << i;
        }

        Palette read;
        read.fill(0xEE);
        GetPaletteRange(read, r.first, r.last);
        for (size_t i = 0; i < 768; ++i) {
            EXPECT_EQ(read[i], InRange(i, r) ? source[i] : 0xEE) << r.first << ".." << r.last << " byte " << i;
        }
    }
}

TEST_F(PaletteTest, BlackOutRangeBlacksOnlyItsEntries)
{
    vga.dac = Pattern(1);
    const std::array<uint8_t, 768> before = vga.dac;
    BlackOutRange(16, 31);
    for (size_t i = 0; i < 768; ++i) EXPECT_EQ(vga.dac[i], InRange(i, {16, 31}) ? 0 : before[i]) << i;
}

TEST_F(PaletteTest, SetPaletteRangeWaitsOnlyUntilARetraceIsUnderWay)
{
    // Outside a retrace it sleeps until the next one begins ...
    SetPaletteRange(Pattern(0), 0, 255);
    EXPECT_EQ(NowNs(), kRetraceStartNs);
    // ... inside one it goes on at once, so writes can share a retrace.
    host.nowNs = kFrameNs + kRetraceStartNs + kLineNs;
    BlackOutRange(0, 255);
    EXPECT_EQ(NowNs(), kFrameNs + kRetraceStartNs + kLineNs);
}

TEST_F(PaletteTest, GetPaletteRangeAndSetWholePaletteDoNotWait)
{
    Palette read{};
    GetPaletteRange(read, 0, 255);
    PicturePalette = Pattern(5);
    SetWholePalette();
    EXPECT_EQ(NowNs(), 0);
    EXPECT_EQ(vga.dac, PicturePalette);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), DefaultTextDac()));
}

// What each pass of a fade left in the DAC, recorded by the hook.
std::vector<std::array<uint8_t, 768>> passes;
std::vector<int64_t> passTimes;
Palette* changedByHook = nullptr;

void RecordPass()
{
    passes.push_back(vga.dac);
    passTimes.push_back(CurrentHost().NowNs());
    if (changedByHook != nullptr) changedByHook->fill(0);
}

// Paces like the intro ticker: to the end of this retrace, then the next.
void RecordPassAndWaitForNextRetrace()
{
    RecordPass();
    WaitWhileRetrace();
    WaitUntilRetrace();
}

class FadeTest : public CleanPc {
protected:
    void SetUp() override
    {
        CleanPc::SetUp();
        passes.clear();
        passTimes.clear();
        changedByHook = nullptr;
    }
};

TEST_F(FadeTest, OneStepGivesBlackThenTheTarget)
{
    const Palette target = Pattern(9);
    FadeInRange(target, 0, 255, 1, RecordPass);
    ASSERT_EQ(passes.size(), 2U);
    EXPECT_EQ(passes[0], Palette{});
    EXPECT_EQ(passes[1], target);
}

TEST_F(FadeTest, NinetyStepsRiseByTruncatedFractionsOfTheTarget)
{
    Palette target{};
    target[3 * 40 + 0] = 63;
    target[3 * 40 + 1] = 42;
    target[3 * 40 + 2] = 1;
    FadeInRange(target, 40, 40, 90, RecordPass);
    ASSERT_EQ(passes.size(), 91U);

    // The values a component of 63 goes through at the passes that matter.
    const std::pair<int, uint8_t> red[] = {{0, 0}, {1, 0}, {2, 1}, {45, 31}, {89, 62}, {90, 63}};
    for (const auto& [pass, value] : red) EXPECT_EQ(passes[pass][3 * 40], value) << "pass " << pass;
    for (int pass = 0; pass <= 90; ++pass) {
        EXPECT_EQ(passes[pass][3 * 40 + 1], 42 * pass / 90) << "pass " << pass;
        EXPECT_EQ(passes[pass][3 * 40 + 2], pass == 90 ? 1 : 0) << "pass " << pass;
    }
}

TEST_F(FadeTest, LeavesEntriesOutsideTheRangeAlone)
{
    vga.dac = Pattern(2);
    const std::array<uint8_t, 768> before = vga.dac;
    const Palette target = Pattern(30);
    FadeInRange(target, 100, 199, 4, RecordPass);
    for (size_t i = 0; i < 768; ++i) {
        EXPECT_EQ(passes[0][i], InRange(i, {100, 199}) ? 0 : before[i]) << i;
        EXPECT_EQ(vga.dac[i], InRange(i, {100, 199}) ? target[i] : before[i]) << i;
    }
}

TEST_F(FadeTest, WorksFromTheTargetAsItWasOnEntry)
{
    Palette target = Pattern(11);
    const Palette original = target;
    changedByHook = &target;
    FadeInRange(target, 0, 255, 3, RecordPass);
    EXPECT_EQ(vga.dac, original);
}

TEST_F(FadeTest, EachPassWritesInARetraceBeforeItsHook)
{
    const Palette target = Pattern(4);
    FadeInRange(target, 0, 255, 90, RecordPassAndWaitForNextRetrace);
    ASSERT_EQ(passes.size(), 91U);
    for (size_t pass = 0; pass < passes.size(); ++pass) {
        EXPECT_TRUE(InVerticalRetrace(passTimes[pass])) << pass;
        EXPECT_EQ(passes[pass][3 * 17], target[3 * 17] * pass / 90) << pass;
    }
    // One pass a frame: the first write in the first retrace, the last hook
    // returning at the start of the 92nd, 91 frames later.
    EXPECT_EQ(passTimes.front(), kRetraceStartNs);
    EXPECT_EQ(passTimes.back(), kRetraceStartNs + 90 * kFrameNs);
    EXPECT_EQ(NowNs(), kRetraceStartNs + 91 * kFrameNs);
}

TEST_F(FadeTest, WithoutAHookEveryPassLandsInTheSameRetrace)
{
    const Palette target = Pattern(6);
    FadeInRange(target, 0, 255, 90, nullptr);
    EXPECT_EQ(NowNs(), kRetraceStartNs);
    EXPECT_EQ(vga.dac, target);
}

}   // namespace
