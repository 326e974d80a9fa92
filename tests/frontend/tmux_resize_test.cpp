// The vox1 program in a terminal that changes under it: made too small, made
// big again, suspended and brought back. tmux runs it; what the pane holds is
// polled with a deadline, never after a fixed sleep.
#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;

// The menu as captured with its colours, without the screen's row 24, where
// the ticker runs and no two captures need agree.
std::vector<std::string> StillMenu(const TmuxPane& pane)
{
    std::vector<std::string> lines = ShownCells(pane.Capture(true), 100);
    if (lines.size() >= kScreenTop + 24) lines.erase(lines.begin() + kScreenTop + 23);
    return lines;
}

constexpr char kRequest[] = "Powiększ terminal do co najmniej 80x24";
const std::string kProgram = std::string(VOX1_PROGRAM) + " --terminal";

// Too small from the start: the request, wrapped to the pane's width, is all
// the pane shows while the intro runs on beneath it; keys typed meanwhile
// would act on a screen nobody sees and are dropped, so once the pane is big
// enough the prompt still waits for its password.
TEST(TmuxResize, TooSmallShowsTheRequestWhileTheProgramRunsOn)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    struct Size {
        int columns, rows;
    };
    const Size sizes[] = {{60, 20}, {79, 30}, {100, 23}, {70, 25}, {20, 10}, {33, 6}};
    std::vector<std::unique_ptr<TmuxPane>> panes;
    for (const Size& size : sizes) {
        panes.push_back(std::make_unique<TmuxPane>(RecordingSettings(kProgram), 100, 30));
        panes.back()->Resize(size.columns, size.rows);
    }
    for (size_t i = 0; i < panes.size(); ++i) {
        const TmuxPane& pane = *panes[i];
        const Size size = sizes[i];
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        const std::string full
            = std::string(kRequest) + " (teraz ma " + std::to_string(size.columns) + "x" + std::to_string(size.rows) + ").";
        // The request's lines from the top, each within the width, then blanks.
        const auto request = [&](std::vector<std::string>* blanksAfter) {
            std::string joined;
            const std::vector<std::string> shown = Lines(pane.Capture());
            size_t n = 0;
            for (; n < shown.size() && !Trimmed(shown[n]).empty(); ++n) {
                // Its width in characters, not in UTF-8 bytes.
                const auto width = std::count_if(shown[n].begin(), shown[n].end(), [](char c) { return (c & 0xC0) != 0x80; });
                if (width > size.columns) return std::string("(too wide) ") + shown[n];
                joined += (n ? " " : "") + Trimmed(shown[n]);
            }
            if (blanksAfter != nullptr) blanksAfter->assign(shown.begin() + static_cast<long>(n), shown.end());
            return joined;
        };
        ASSERT_TRUE(WaitFor([&] { return request(nullptr) == full; })) << pane.Capture();
        std::vector<std::string> rest;
        request(&rest);
        for (const std::string& line : rest) EXPECT_EQ(Trimmed(line), "");
        pane.Keys("Enter Escape");
    }
    for (const auto& pane : panes) {
        pane->Resize(100, 30);
        ASSERT_TRUE(pane->WaitForText(kPrompt)) << pane->Capture();
        pane->Keys("Enter Escape");
    }
    for (const auto& pane : panes) {
        ASSERT_TRUE(WaitFor([&] { return pane->Has("after"); })) << pane->Capture();
        EXPECT_EQ(pane->File("rc"), "0\n");
        EXPECT_EQ(pane->File("after"), pane->File("before"));
    }
}

// Made small at the menu, made big again: the pane shows the very menu a
// run never resized shows.
TEST(TmuxResize, AfterTheResizeBackTheScreenComesBackWhole)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane resized(kProgram + "; echo $? > $D/rc", 100, 30);
    TmuxPane reference(kProgram + "; echo $? > $D/rc", 100, 30);

    ASSERT_TRUE(reference.WaitForText(kPrompt)) << reference.Capture();
    reference.Keys("Enter");
    ASSERT_TRUE(WaitFor([&] { return BarOn(reference, 8); })) << reference.Capture(true);
    const std::vector<std::string> menu = StillMenu(reference);
    ASSERT_NE(Lines(reference.Capture())[kScreenTop + 1].find(kMenuTitle), std::string::npos);

    ASSERT_TRUE(resized.WaitForText(kPrompt)) << resized.Capture();
    resized.Keys("Enter");
    ASSERT_TRUE(resized.WaitForText(kMenuTitle)) << resized.Capture();
    resized.Resize(70, 20);
    ASSERT_TRUE(resized.WaitForText(kRequest)) << resized.Capture();
    // The menu goes on beneath; until the pane is big again only the request shows.
    resized.Resize(100, 30);
    EXPECT_TRUE(WaitFor([&] { return StillMenu(resized) == menu; })) << resized.Capture(true);

    // And once more at the menu, back and forth; the bar still moves.
    resized.Resize(80, 23);
    ASSERT_TRUE(resized.WaitForText(kRequest)) << resized.Capture();
    resized.Resize(100, 30);
    EXPECT_TRUE(WaitFor([&] { return StillMenu(resized) == menu; })) << resized.Capture(true);
    resized.Keys("Down");
    EXPECT_TRUE(WaitFor([&] { return BarOn(resized, 9) && !BarOn(resized, 8); })) << resized.Capture(true);
}

// Suspended at the menu, the shell gets its own terminal back (settings as
// before, main screen); brought back with fg, the menu is drawn whole and
// keys move the bar. Ctrl+Z through the terminal and SIGTSTP sent from
// outside take the same way.
TEST(TmuxSuspend, ForegroundAgainRedrawsTheMenuAndKeysWork)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    for (const bool fromKeyboard : {true, false}) {
        SCOPED_TRACE(fromKeyboard ? "Ctrl+Z" : "SIGTSTP");
        // With job control on, the stopped program is the shell's job; the
        // shell records what it finds and waits for the word to bring it back.
        TmuxPane pane("stty -g > $D/before; set -m; sh -c 'echo $$ > $D/pid; exec " + kProgram
                          + "'; echo $? > $D/stopped; stty -g > $D/during; "
                            "while [ ! -e $D/go ]; do sleep 0.05; done; fg; echo $? > $D/rc; stty -g > $D/after",
                      100, 30);
        ASSERT_TRUE(pane.WaitForText(kPrompt)) << pane.Capture();
        pane.Keys("Enter");
        ASSERT_TRUE(WaitFor([&] { return BarOn(pane, 8); })) << pane.Capture(true);
        const std::vector<std::string> menu = StillMenu(pane);

        if (fromKeyboard) {
            pane.Keys("C-z");
        } else {
            ASSERT_EQ(kill(std::stoi(pane.File("pid")), SIGTSTP), 0);
        }
        ASSERT_TRUE(WaitFor([&] { return pane.Has("during"); })) << pane.Capture();
        EXPECT_EQ(pane.File("stopped"), std::to_string(128 + SIGTSTP) + "\n");
        EXPECT_EQ(pane.File("during"), pane.File("before"));
        EXPECT_EQ(pane.Display("#{alternate_on}"), "0\n");

        pane.Touch("go");
        EXPECT_TRUE(WaitFor([&] { return StillMenu(pane) == menu; })) << pane.Capture(true);
        EXPECT_EQ(pane.Display("#{alternate_on}"), "1\n");
        pane.Keys("Down");
        EXPECT_TRUE(WaitFor([&] { return BarOn(pane, 9) && !BarOn(pane, 8); })) << pane.Capture(true);

        pane.Keys("Escape");
        ASSERT_TRUE(WaitFor([&] { return pane.Has("after"); })) << pane.Capture();
        EXPECT_EQ(pane.File("rc"), "0\n");
        EXPECT_EQ(pane.File("after"), pane.File("before"));
    }
}

}   // namespace
