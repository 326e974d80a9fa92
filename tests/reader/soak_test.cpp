// soak_test.cpp - many visits of every article, to the end and back: the
// stack and the heap must look the same on the last visit as on the first.
//
// The heap is measured by counting the bytes live through the global
// operator new of this test program (tests/support/heap_count); the stack
// by the deepest frame seen at any key wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "tests/support/checks.h"
#include "tests/support/golden.h"
#include "tests/support/heap_count.h"
#include "tests/support/host.h"
#include "tests/support/run.h"

namespace {

TEST(Soak, ManyVisitsKeepStackAndHeapFlat)
{
    constexpr int kRounds = 25;
    TestHost host;
    for (int round = 0; round < kRounds; ++round) {
        for (int k = 1; k <= ArticleCount(); ++k) {
            for (int i = 1; i < k; ++i) host.Add(kDownKey);
            host.AddIdle();   // one ticker step
            host.Add(kEnterKey);
            const int m = PageCount(CatalogueArticle(k));
            for (int n = 1; n < m; ++n) host.Add(kDownKey);
            for (int n = 1; n < m; ++n) host.Add(kUpKey);
            host.Add(kEscKey);
        }
    }
    const size_t stepsPerRound = host.steps.size() / kRounds;

    struct Round {
        uintptr_t deepestFrame = UINTPTR_MAX;
        size_t heapAtStart = 0;
        std::vector<uint8_t> menuAtEnd;
    };
    std::vector<Round> rounds(kRounds + 1);
    for (Round& r : rounds) r.menuAtEnd.reserve(2000);   // the test's own records, allocated up front
    host.onWait = [&] {
        const size_t taken = static_cast<size_t>(host.stepsTaken);
        Round& r = rounds[taken / stepsPerRound];
        const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        if (taken % stepsPerRound == 0) {
            r.heapAtStart = LiveHeapBytes();
            if (taken > 0) {
                // The menu again after the round's last Escape; row 24 is the ticker's.
                Round& previous = rounds[taken / stepsPerRound - 1];
                for (int cell = 0; cell < 2000; ++cell) {
                    if (cell / 80 != 23) previous.menuAtEnd.push_back(CellAt(cell % 80, cell / 80).character);
                }
            }
        }
        r.deepestFrame = std::min(r.deepestFrame, frame);
    };
    const RunEnd end = RunOnPc(host, MenuAndPages);
    ASSERT_TRUE(host.ended);
    ASSERT_TRUE(end.exited);
    ASSERT_EQ(end.code, kScriptEndStatus);
    ASSERT_EQ(static_cast<size_t>(host.stepsTaken), stepsPerRound * kRounds);

    for (int round = 1; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(rounds[static_cast<size_t>(round)].deepestFrame, rounds[0].deepestFrame);
        EXPECT_EQ(rounds[static_cast<size_t>(round)].heapAtStart, rounds[1].heapAtStart);
        EXPECT_EQ(rounds[static_cast<size_t>(round)].menuAtEnd, rounds[0].menuAtEnd);
    }
    EXPECT_EQ(HighlightedEntry(CaptureScreen()), 1);
}

}   // namespace
