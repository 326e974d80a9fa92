// The vox1 program in a real terminal: tmux runs it, sends keys and shows
// what the pane holds; the terminal's settings must come back on every way out.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/dump.h"
#include "tests/support/golden.h"
#include "tests/support/run.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;

// Row `index` (from 0) of the last screen of a headless run of `keys`.
std::string HeadlessRow(const std::string& keys, int index)
{
    const std::string dump = fs::temp_directory_path() / ("vox1-banner-" + std::to_string(getpid()) + ".jsonl");
    Shell(std::string(VOX1_PROGRAM) + " --headless --keys '" + keys + "' --dump " + dump);
    const std::vector<Json> records = DumpRecords(ReadFile(dump));
    fs::remove(dump);
    if (records.empty()) return {};
    return Trimmed(DumpRow(records.back(), static_cast<size_t>(index)));
}

// The first row of the screen the program leaves behind.
std::string HeadlessBanner() { return HeadlessRow("Enter Esc", 0); }

TEST(Tmux, MenuAppearsDownMovesTheBarEscapeLeavesTheBanner)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string banner = HeadlessBanner();
    ASSERT_FALSE(banner.empty());

    TmuxPane tmux(RecordingSettings(std::string(VOX1_PROGRAM) + " --terminal"));
    ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
    EXPECT_EQ(tmux.Display("#{alternate_on}"), "1\n");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText(kMenuTitle)) << tmux.Capture();

    ASSERT_TRUE(WaitFor([&] { return BarOn(tmux, 8); })) << tmux.Capture(true);
    EXPECT_FALSE(BarOn(tmux, 9));
    tmux.Keys("Down");
    EXPECT_TRUE(WaitFor([&] { return BarOn(tmux, 9) && !BarOn(tmux, 8); })) << tmux.Capture(true);

    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 0);
    EXPECT_TRUE(tmux.SettingsRestored());
    EXPECT_EQ(tmux.Display("#{alternate_on}"), "0\n");
    const std::vector<std::string> lines = Lines(tmux.Capture());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Trimmed(lines[0]), banner);
}

TEST(Tmux, CtrlCIsCtrlBreakAndEndsWith255)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane tmux(RecordingSettings(std::string(VOX1_PROGRAM) + " --terminal"));
    ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
    tmux.Keys("C-c");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 255);
    EXPECT_TRUE(tmux.SettingsRestored());
    EXPECT_EQ(tmux.Display("#{alternate_on}"), "0\n");
}

TEST(TmuxSignals, TerminateHangUpAndQuitRestoreTheTerminal)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        const std::string pidFile = (fs::temp_directory_path() / ("vox1-pid-" + std::to_string(getpid()))).string();
        fs::remove(pidFile);
        TmuxPane tmux(RecordingSettings("sh -c 'echo $$ > " + pidFile + "; exec " + VOX1_PROGRAM + " --terminal'"));
        ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
        const pid_t pid = std::stoi(ReadFile(pidFile));
        ASSERT_EQ(kill(pid, sig), 0);
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
        EXPECT_EQ(tmux.ExitCode(), 128 + sig);
        EXPECT_TRUE(tmux.SettingsRestored());
        EXPECT_EQ(tmux.Display("#{alternate_on}"), "0\n");
        fs::remove(pidFile);
    }
}

// Ended any way but through the outro, the program leaves the main screen
// as it was, with one line after it (what Ctrl+C echoes, or the shell's
// word for the signal), and nothing of the magazine's pages in it or in the
// scrollback.
TEST(TmuxSignals, CtrlCOrASignalLeavesTheScreenAsItWasAndOneLine)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        const char* name;
        int sig;   // 0: Ctrl+C typed
        int status;
        const char* line;
    };
    const Case cases[] = {
        {"Ctrl+C", 0, 255, "^C"},
        {"SIGINT", SIGINT, 128 + SIGINT, "^C"},
        {"SIGTERM", SIGTERM, 128 + SIGTERM, "Terminated"},
        {"SIGHUP", SIGHUP, 128 + SIGHUP, "Hangup"},
        {"SIGQUIT", SIGQUIT, 128 + SIGQUIT, "Quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pidFile = (fs::temp_directory_path() / ("vox1-pid-line-" + std::to_string(getpid()))).string();
        fs::remove(pidFile);
        TmuxPane tmux("clear; echo 'the shell was here'; "
                      + RecordingSettings("sh -c 'echo $$ > " + pidFile + "; exec " + VOX1_PROGRAM + " --terminal'"));
        ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
        tmux.Keys("Enter");
        ASSERT_TRUE(tmux.WaitForText(kMenuTitle)) << tmux.Capture();
        if (c.sig == 0) {
            tmux.Keys("C-c");
        } else {
            ASSERT_EQ(kill(std::stoi(ReadFile(pidFile)), c.sig), 0);
        }
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
        EXPECT_EQ(tmux.ExitCode(), c.status);
        EXPECT_TRUE(tmux.SettingsRestored());
        EXPECT_EQ(tmux.Display("#{alternate_on}"), "0\n");
        std::vector<std::string> rows;
        for (const std::string& line : Lines(tmux.CaptureWithHistory())) {
            if (!Trimmed(line).empty()) rows.push_back(Trimmed(line));
        }
        EXPECT_EQ(rows, (std::vector<std::string>{"the shell was here", c.line})) << tmux.CaptureWithHistory();
        fs::remove(pidFile);
    }
}

TEST(TmuxSignals, SuspendGivesTheTerminalBackWhileStopped)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    // With job control on, the shell gets the terminal back when the program
    // stops, records its settings and goes on: they must be the shell's.
    const std::string pidFile = (fs::temp_directory_path() / ("vox1-pid-tstp-" + std::to_string(getpid()))).string();
    TmuxPane tmux(RecordingSettings("set -m; sh -c 'echo $$ > " + pidFile + "; exec " + VOX1_PROGRAM + " --terminal'"));
    ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
    const pid_t pid = std::stoi(ReadFile(pidFile));
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 128 + SIGTSTP);   // stopped, not ended
    EXPECT_TRUE(tmux.SettingsRestored());
    EXPECT_EQ(tmux.Display("#{alternate_on}"), "0\n");
    kill(pid, SIGKILL);
    kill(pid, SIGCONT);
    fs::remove(pidFile);
}

// The picture copy beeps: the terminal's bell rings for the PC's speaker,
// and not at all with --mute.
TEST(Tmux, ThePictureCopyRingsTheTerminalBellUnlessMuted)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    const int pictureArticle = PictureArticle();
    ASSERT_NE(pictureArticle, 0);
    for (const std::string mute : {"", " --mute"}) {
        SCOPED_TRACE("vox1 --terminal" + mute);
        const fs::path work = fs::temp_directory_path() / ("vox1-bell-" + std::to_string(getpid()));
        fs::create_directories(work);
        TmuxPane tmux(RecordingSettings("cd " + work.string() + " && " + VOX1_PROGRAM + " --terminal" + mute));
        tmux.PipeOutputTo((work / "bytes").string());
        ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
        tmux.Keys("Enter");
        ASSERT_TRUE(tmux.WaitForText(kMenuTitle)) << tmux.Capture();
        // The menu takes the last key of each ticker step: one key a step.
        for (int k = 1; k < pictureArticle; ++k) {
            tmux.Keys("Down");
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        tmux.Keys("Enter");
        ASSERT_TRUE(tmux.WaitForText("STRONA")) << tmux.Capture();
        tmux.Keys("z");
        ASSERT_TRUE(WaitFor([&] { return fs::exists(work / "td.bmp"); })) << tmux.Capture();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string bytes = ReadFile(work / "bytes");
        const auto bells = std::count(bytes.begin(), bytes.end(), '\a');
        if (mute.empty()) {
            EXPECT_GE(bells, 1);
        } else {
            EXPECT_EQ(bells, 0);
        }
        tmux.Keys("Escape");
        tmux.Keys("Escape");
        EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
        fs::remove_all(work);
    }
}

// The menu's ticker in a pane of 80x25, where tab stops can be set: once
// it runs across the whole row, each step is a carriage return, a delete of
// the first cell, a tab to the last column and the character that comes in
// (6 bytes for an ASCII one), and the pane shows the menu as it should be.
TEST(Tmux, AFullWidthTickerStepIsSixBytes)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    Snapshot menu;
    std::string error;
    ASSERT_TRUE(ReadScreen("menu", menu, error)) << error;
    const fs::path work = fs::temp_directory_path() / ("vox1-ticker-" + std::to_string(getpid()));
    fs::create_directories(work);
    TmuxPane tmux(RecordingSettings(std::string(VOX1_PROGRAM) + " --terminal"), 80, 25);
    ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText(kMenuTitle)) << tmux.Capture();
    // The ticker comes in from the right; once its text reaches column 1
    // every step moves the whole row.
    constexpr int kTickerLine = 24;
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> lines = Lines(tmux.Capture());
        return lines.size() >= kTickerLine && !lines[kTickerLine - 1].empty() && lines[kTickerLine - 1][0] != ' ';
    })) << tmux.Capture();
    tmux.PipeOutputTo((work / "bytes").string());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    tmux.PipeOutputTo("/dev/null");   // a second pipe-pane -o closes the first
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string bytes = ReadFile(work / "bytes");

    // Step by step, from one carriage return to the next; the first and
    // the last may be cut by the pipe's start and end.
    std::vector<std::string> steps;
    for (size_t at = bytes.find('\r'); at != std::string::npos;) {
        const size_t next = bytes.find('\r', at + 1);
        steps.push_back(bytes.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    if (!steps.empty()) steps.pop_back();
    ASSERT_GE(steps.size(), 5U) << bytes.size() << " bytes";
    const std::string move = "\r\x1b[P\t";
    size_t ascii = 0;
    for (const std::string& step : steps) {
        ASSERT_EQ(step.substr(0, move.size()), move) << step;
        const std::string character = step.substr(move.size());
        // One character, in UTF-8: a byte, or a lead byte and its followers.
        ASSERT_FALSE(character.empty()) << step;
        const auto lead = static_cast<unsigned char>(character[0]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        EXPECT_EQ(character.size(), length) << step;
        if (length == 1) {
            EXPECT_LE(step.size(), 6U) << step;
            ++ascii;
        }
    }
    EXPECT_GT(ascii, 0U);

    // What the pane shows is the menu's screen, but for the ticker's line.
    std::vector<std::string> shown = Lines(tmux.Capture());
    shown.resize(25);
    for (int row = 1; row <= 25; ++row) {
        if (row == kTickerLine) continue;
        EXPECT_EQ(Trimmed(shown[static_cast<size_t>(row - 1)]), Trimmed(menu.rows[static_cast<size_t>(row - 1)]))
            << "line " << row;
    }
    tmux.Keys("Escape");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 0);
    fs::remove_all(work);
}

// In a terminal larger than 80x25 the screen sits in the middle: in 120x40
// its row 1 is line 8 and its column 1 is column 21.
TEST(Tmux, TheScreenIsCentredIn120x40)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string title = HeadlessRow("Enter snap", 1);
    ASSERT_NE(title.find("VOX"), std::string::npos) << title;
    TmuxPane tmux(RecordingSettings(std::string(VOX1_PROGRAM) + " --terminal"), 120, 40);
    ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
    tmux.Keys("Enter");
    const std::string expected = std::string(20, ' ') + title;
    const auto line = [&](int n) { return Trimmed(Lines(tmux.Capture())[static_cast<size_t>(n - 1)]); };
    EXPECT_TRUE(WaitFor([&] { return line(9) == expected; })) << tmux.Capture();
    for (int n : {1, 7, 33, 40}) EXPECT_EQ(line(n), "") << "line " << n;
    tmux.Keys("Escape");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 0);
}

// A Polish terminal that is not UTF-8 gets the screen in its own set: the
// letters as ISO-8859-2 bytes, box lines as ASCII, and never a byte of the
// PC's code page or a UTF-8 sequence. The locale is made for the test where
// the system's definitions are there; else the program goes by its name.
TEST(Tmux, AnIso88592TerminalGetsIso88592Bytes)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    const fs::path work = fs::temp_directory_path() / ("vox1-latin2-" + std::to_string(getpid()));
    fs::create_directories(work);
    Shell("localedef -i pl_PL -f ISO-8859-2 " + (work / "pl_PL.ISO-8859-2").string() + " 2>/dev/null");
    TmuxPane tmux(RecordingSettings("LOCPATH=" + work.string() + " LC_ALL=pl_PL.ISO-8859-2 " + VOX1_PROGRAM + " --terminal"));
    tmux.PipeOutputTo((work / "bytes").string());
    ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
    tmux.Keys("Enter");
    // The menu's title: "spis treści" with ś at B6h.
    const std::string title = "VOX #1 - spis tre\xB6"
                              "ci zina";
    EXPECT_TRUE(WaitFor([&] { return ReadFile(work / "bytes").find(title) != std::string::npos; }))
        << ReadFile(work / "bytes").substr(0, 2000);
    EXPECT_NE(ReadFile(work / "bytes").find("+-----------------------------------+"), std::string::npos);
    tmux.Keys("Escape");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 0);
    const std::string bytes = ReadFile(work / "bytes");
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        ASSERT_FALSE(byte >= 0x80 && byte < 0xA0) << "byte " << int{byte} << " at " << i;
    }
    EXPECT_EQ(bytes.find("\xE2\x94"), std::string::npos);
    fs::remove_all(work);
}

// A terminal that cannot place its cursor is refused in one line before
// anything is sent to it or set on it.
TEST(Tmux, DumbOrUnknownTermIsRefusedAndTheTerminalLeftAlone)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    for (const char* env : {"TERM=dumb", "-u TERM"}) {
        SCOPED_TRACE(env);
        TmuxPane tmux(RecordingSettings(std::string("env ") + env + " " + VOX1_PROGRAM + " --terminal 2> $D/err"));
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
        EXPECT_EQ(tmux.ExitCode(), 2);
        EXPECT_TRUE(tmux.SettingsRestored());
        EXPECT_EQ(tmux.Display("#{alternate_on}"), "0\n");
        const std::string message = tmux.File("err");
        EXPECT_EQ(message.rfind("vox1: ", 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
        EXPECT_NE(message.find("TERM"), std::string::npos) << message;
    }
}

// The SGR parameters a captured line sets, in the order they come.
std::vector<int> SgrParameters(const std::string& line)
{
    std::vector<int> found;
    for (size_t at = line.find("\x1b["); at != std::string::npos; at = line.find("\x1b[", at + 2)) {
        const size_t end = line.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || line[end] != 'm') continue;
        std::istringstream params(line.substr(at + 2, end - at - 2));
        for (std::string p; std::getline(params, p, ';');) found.push_back(p.empty() ? 0 : std::stoi(p));
    }
    return found;
}

bool Sets(const std::vector<int>& params, int value) { return std::find(params.begin(), params.end(), value) != params.end(); }

// Terminals without colours, and one terminfo does not know, at the menu:
// where there are no colours (vt100, NO_COLOR) not one is sent and the
// highlighted entry stands apart in reverse; an unknown TERM gets the ANSI
// sixteen colours (the highlight magenta, 45), never 256 of them by guess.
TEST(Tmux, WithoutColoursOrTerminfoTheHighlightedEntryStillStandsApart)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        const char* env;
        bool colours;
    };
    const Case cases[] = {{"TERM=vt100", false}, {"NO_COLOR=1", false}, {"TERM=no-such-terminal", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        TmuxPane tmux(RecordingSettings(std::string("env ") + c.env + " " + VOX1_PROGRAM + " --terminal 2> $D/err"));
        ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
        tmux.Keys("Enter");
        ASSERT_TRUE(tmux.WaitForText(kMenuTitle)) << tmux.Capture();
        const int mark = c.colours ? 45 : 7;
        std::vector<std::string> lines;
        ASSERT_TRUE(WaitFor([&] {
            lines = Lines(tmux.Capture(true));
            return lines.size() > kScreenTop + 8 && Sets(SgrParameters(lines[kScreenTop + 7]), mark);
        })) << tmux.Capture(true);
        EXPECT_FALSE(Sets(SgrParameters(lines[kScreenTop + 8]), mark)) << lines[kScreenTop + 8];
        for (const std::string& line : lines) {
            for (const int p : SgrParameters(line)) {
                // tmux itself resets to the default colours (39, 49) at the
                // start and end of runs.
                const bool colour = (p >= 30 && p <= 48 && p != 39) || (p >= 90 && p <= 107);
                EXPECT_FALSE(colour && !c.colours) << p << " in " << line;
                EXPECT_FALSE(p == 38 || p == 48) << "not one of 256 or 24-bit colours: " << line;
            }
        }
        tmux.Keys("Escape");
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
        EXPECT_EQ(tmux.ExitCode(), 0);
        EXPECT_EQ(tmux.File("err"), "");
        EXPECT_TRUE(tmux.SettingsRestored());
    }
}

// No front end chosen and a DISPLAY nobody serves (left from a session
// that is gone): the magazine runs in the terminal, not into exit 2.
TEST(Tmux, AStaleDisplayFallsBackToTheTerminal)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane tmux(
        RecordingSettings("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4093 " + std::string(VOX1_PROGRAM) + " 2> $D/err"));
    ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
    tmux.Keys("C-c");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 255);
    EXPECT_EQ(tmux.File("err"), "");
    EXPECT_TRUE(tmux.SettingsRestored());
}

// No front end chosen and a display named where no window opens (a video
// driver SDL does not have): one line says why, and the magazine runs in
// the terminal.
TEST(Tmux, AWindowThatCannotOpenFallsBackToTheTerminalInOneLine)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane tmux(RecordingSettings("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=no-such-driver "
                                    + std::string(VOX1_PROGRAM) + " 2> $D/err"));
    ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
    tmux.Keys("C-c");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 255);
    EXPECT_TRUE(tmux.SettingsRestored());
    const std::string message = tmux.File("err");
    EXPECT_EQ(message.rfind("vox1: cannot open a window here", 0), 0u) << message;
    EXPECT_NE(message.find("; the magazine runs in the terminal instead\n"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
}

TEST(TerminalFrontEnd, NotATerminalIsRefusedWithExitCode2)
{
    const std::string out = Shell(std::string(VOX1_PROGRAM) + " --terminal < /dev/null 2>&1 > /dev/null; echo rc=$?");
    EXPECT_NE(out.find("needs a terminal"), std::string::npos) << out;
    EXPECT_NE(out.find("rc=2"), std::string::npos) << out;
}

}   // namespace
