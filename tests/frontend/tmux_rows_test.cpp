// The vox1 program in a terminal of 24 rows, the size of a new xterm or
// GNOME Terminal and of an 80x25 tmux under its status line: each screen is
// there whole but for one row that shows nothing at that moment, and the
// keys work. One column or row less and the request to enlarge the terminal
// stands in place of the screen, and keys typed meanwhile do nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/tmux.h"

namespace {

const std::string kProgram = std::string(VOX1_PROGRAM) + " --terminal";

// The expected screen's 25 rows, trimmed, with row `leftOut` (from 1)
// taken out and, where `skip` is given, that row (from 1) blanked in both.
std::vector<std::string> Expected(const std::string& name, int leftOut)
{
    Snapshot screen;
    std::string error;
    if (!ReadScreen(name, screen, error)) ADD_FAILURE() << error;
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) {
        if (row != leftOut) rows.push_back(Trimmed(screen.rows[static_cast<size_t>(row - 1)]));
    }
    return rows;
}

std::vector<std::string> Shown(const TmuxPane& pane)
{
    std::vector<std::string> lines;
    for (const std::string& line : Lines(pane.Capture())) lines.push_back(Trimmed(line));
    lines.resize(24);
    return lines;
}

// `shown` equals `expected` but for line `except` (from 1, 0 for none).
bool SameBut(std::vector<std::string> shown, std::vector<std::string> expected, int except)
{
    if (except > 0) shown[static_cast<size_t>(except - 1)] = expected[static_cast<size_t>(except - 1)] = "";
    return shown == expected;
}

TEST(TmuxRows, In80x24EachScreenIsWholeButForOneBlankRow)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane(RecordingSettings(kProgram), 80, 24);
    // The intro's prompt without its blank row 1.
    const std::vector<std::string> prompt = Expected("intro-prompt", 1);
    EXPECT_TRUE(WaitFor([&] { return Shown(pane) == prompt; })) << pane.Capture();
    pane.Keys("Enter");
    // The menu without its blank row 25; its ticker (row 24) moves on.
    const std::vector<std::string> menu = Expected("menu", 25);
    ASSERT_TRUE(WaitFor([&] { return SameBut(Shown(pane), menu, 24); })) << pane.Capture();
    // A page without its blank row 1: its status line is the last line.
    pane.Keys("Enter");
    const std::vector<std::string> page = Expected(PageScreen(1, 1), 1);
    EXPECT_TRUE(WaitFor([&] { return Shown(pane) == page; })) << pane.Capture();
    pane.Keys("Down");
    const std::vector<std::string> next = Expected(PageScreen(1, 2), 1);
    EXPECT_TRUE(WaitFor([&] { return Shown(pane) == next; })) << pane.Capture();
    pane.Keys("Escape");
    ASSERT_TRUE(WaitFor([&] { return SameBut(Shown(pane), menu, 24); })) << pane.Capture();
    pane.Keys("Escape");
    ASSERT_TRUE(pane.WaitForExit()) << pane.Capture();
    EXPECT_EQ(pane.ExitCode(), 0);
    EXPECT_TRUE(pane.SettingsRestored());
}

TEST(TmuxRows, In79x24TheRequestStandsAndKeysDoNothing)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane(RecordingSettings(kProgram), 80, 24);
    const std::vector<std::string> prompt = Expected("intro-prompt", 1);
    ASSERT_TRUE(WaitFor([&] { return Shown(pane) == prompt; })) << pane.Capture();
    pane.Resize(79, 24);
    ASSERT_TRUE(pane.WaitForText("Powiększ terminal do co najmniej 80x24 (teraz ma 79x24).")) << pane.Capture();
    // Enter would end the intro's password: typed now, it is dropped.
    pane.Keys("Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pane.Resize(80, 24);
    EXPECT_TRUE(WaitFor([&] { return Shown(pane) == prompt; })) << pane.Capture();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Shown(pane), prompt) << pane.Capture();
    pane.Keys("C-c");
    ASSERT_TRUE(pane.WaitForExit()) << pane.Capture();
    EXPECT_EQ(pane.ExitCode(), 255);
    EXPECT_TRUE(pane.SettingsRestored());
}

}   // namespace
