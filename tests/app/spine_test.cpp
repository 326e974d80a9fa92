// The program's spine: start-up, the way out and what it leaves behind.
#include <gtest/gtest.h>

#include "app/program.h"
#include "content/issue.h"
#include "frontend/headless/headless.h"
#include "tests/support/checks.h"
#include "tests/support/run.h"

namespace {

// The palette holds three bytes per entry, so entry 7 starts at index 21; only its first component
// is read.
uint8_t DacEntry7(const Snapshot& s) { return s.dac[7 * 3]; }

TEST(Spine, EscapeInTheMenuPlaysTheOutroAndExitsWithZero)
{
    const HeadlessResult result = RunScript("Enter Esc", RunMagazine);
    EXPECT_EQ(result.exitStatus, 0);
    ASSERT_FALSE(result.records.empty());
    const Snapshot& exit = result.records.back();
    EXPECT_EQ(exit.why, "exit");
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_EQ(exit.mode, 3);   // the banner it shows is in the table of expected screens
    EXPECT_EQ(exit.cursorColumn, 1);
    EXPECT_EQ(exit.cursorRow, 2);
    EXPECT_EQ(exit.dac[21], 42);
    EXPECT_EQ(exit.dac[22], 42);
    EXPECT_EQ(exit.dac[23], 42);
    // The national letters stay loaded for the prompt that follows.
    EXPECT_TRUE(NationalLettersLoaded(exit));
    EXPECT_TRUE(result.stdoutText.empty());
}

TEST(Spine, OutroRampsColourSevenFromBlackToGrey)
{
    // This first run only measures when the program exits; the second replays the same script, so
    // both must keep identical timing.
    const int64_t exitNs = RunScript("Enter Esc", RunMagazine).records.back().tNs;
    // The ramp is 43 steps of 20 ms, ending at the exit: an exit at 5000 ms puts its start at
    // 4140. Sampling 5 ms into steps 0, 21 and 42 (4145, 4565, 4985) stays clear of the step
    // boundaries.
    const int64_t rampStartMs = exitNs / 1'000'000 - 43 * 20;
    const HeadlessResult result
        = RunScript("Enter Esc", RunMagazine, {rampStartMs + 5, rampStartMs + 20 * 21 + 5, rampStartMs + 20 * 42 + 5});
    // Three requested snapshots plus the exit record; a shorter list must stop the test before the
    // indexing below.
    ASSERT_EQ(result.records.size(), 4u);
    EXPECT_EQ(DacEntry7(result.records[0]), 0);
    EXPECT_EQ(DacEntry7(result.records[1]), 21);
    EXPECT_EQ(DacEntry7(result.records[2]), 42);
    // The banner text is already in place while colour 7 is still black.
    EXPECT_EQ(result.records[0].Text(1, 1, static_cast<int>(CurrentEdition().outroBanner.size())),
              std::string(CurrentEdition().outroBanner));
}

TEST(Spine, CtrlBreakEndsWithTwoFiftyFive)
{
    const HeadlessResult result = RunScript("Enter Ctrl+Break", RunMagazine);
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_EQ(result.records.back().exitCode, 255);
}

}   // namespace
