// Frame pacing: only new pictures, one per retrace period, blink steps on time.
#include <gtest/gtest.h>

#include "frontend/core/frame_pacer.h"
#include "platform/adapter.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace {

class Pacer : public testing::Test {
protected:
    void SetUp() override { PowerOn(); }
    // Presents whatever is due at `ns`; gives the frame shown, or -1.
    int64_t Step(int64_t ns, bool blinks = false)
    {
        const auto frame = pacer.Due(ns);
        if (!frame) return -1;
        pacer.Presented(*frame, blinks);
        return *frame;
    }
    FramePacer pacer;
};

TEST_F(Pacer, ShowsTheFirstFrameThenOnlyChanges)
{
    EXPECT_EQ(Step(3 * kFrameNs + 5), 3);
    EXPECT_EQ(Step(7 * kFrameNs), -1);   // nothing new
    EXPECT_EQ(pacer.NextWake(7 * kFrameNs), FramePacer::kNever);
    PokeB(kSegmentColourText, 0, 'x');
    EXPECT_EQ(Step(8 * kFrameNs), 8);
    pacer.Force();
    EXPECT_EQ(Step(9 * kFrameNs), 9);
}

TEST_F(Pacer, AChangeInTheFramePresentedWaitsForTheNextRetracePeriod)
{
    ASSERT_EQ(Step(10 * kFrameNs), 10);
    PokeB(kSegmentColourText, 0, 'x');
    EXPECT_EQ(Step(10 * kFrameNs + kFrameNs / 2), -1);
    EXPECT_EQ(pacer.NextWake(10 * kFrameNs + kFrameNs / 2), 11 * kFrameNs);
    EXPECT_EQ(pacer.NextFrameNs(), 11 * kFrameNs);
    EXPECT_EQ(Step(11 * kFrameNs), 11);
}

TEST_F(Pacer, ABlinkingScreenWakesAndPresentsAtEachBlinkStep)
{
    ASSERT_EQ(Step(2 * kFrameNs, true), 2);
    EXPECT_EQ(pacer.NextWake(2 * kFrameNs), kBlinkHalfFrames * kFrameNs);
    EXPECT_EQ(Step(15 * kFrameNs, true), -1);   // same phase, nothing changed
    EXPECT_EQ(Step(16 * kFrameNs, true), 16);
    EXPECT_EQ(pacer.NextWake(16 * kFrameNs), 2 * kBlinkHalfFrames * kFrameNs);
    // Without anything blinking the phase is no reason for a frame.
    ASSERT_EQ(Step(16 * kFrameNs + 1), -1);
    pacer.Force();
    ASSERT_EQ(Step(17 * kFrameNs, false), 17);
    EXPECT_EQ(Step(40 * kFrameNs), -1);
    EXPECT_EQ(pacer.NextWake(40 * kFrameNs), FramePacer::kNever);
}

}   // namespace
