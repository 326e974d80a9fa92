// The vox1 program in a real terminal: tmux runs it, sends keys and shows
// what the pane holds; the terminal's settings must come back on every way out.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "content/issue.h"
#include "process_helpers.h"

namespace {

namespace fs = std::filesystem;

// One tmux server of our own, with one 100x30 pane running a shell command.
class Tmux {
public:
    explicit Tmux(const std::string& command)
        : socket_("vox1-test-" + std::to_string(getpid()) + "-" + std::to_string(counter_++)),
          dir_(fs::temp_directory_path() / socket_)
    {
        fs::create_directories(dir_);
        const std::string script = "stty -g > " + Path("before") + "; " + command + "; echo $? > " + Path("rc") +
                                   "; stty -g > " + Path("after") + "; sleep 600";
        std::ofstream(dir_ / "run.sh") << script << '\n';
        Shell("tmux -L " + socket_ + " -f /dev/null new-session -d -x 100 -y 30 'sh " + Path("run.sh") + "'");
    }
    ~Tmux()
    {
        Shell("tmux -L " + socket_ + " kill-server 2>/dev/null");
        fs::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Capture(bool escapes = false) const
    {
        return Shell("tmux -L " + socket_ + " capture-pane -p " + (escapes ? "-e " : "") + "-t 0");
    }
    std::string Display(const std::string& format) const
    {
        return Shell("tmux -L " + socket_ + " display -p -t 0 '" + format + "'");
    }
    void Keys(const std::string& keys) const { Shell("tmux -L " + socket_ + " send-keys -t 0 " + keys); }
    // Copies every byte the program writes to the pane into `file`.
    void PipeOutputTo(const std::string& file) const
    {
        Shell("tmux -L " + socket_ + " pipe-pane -o -t 0 'cat >> " + file + "'");
    }

    bool WaitFor(const std::function<bool()>& done, int seconds = 15) const
    {
        for (int i = 0; i < seconds * 20; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool WaitForText(const std::string& text) const
    {
        return WaitFor([&] { return Capture().find(text) != std::string::npos; });
    }
    bool WaitForExit() const
    {
        return WaitFor([&] { return fs::exists(Path("after")) && !ReadFile(Path("after")).empty(); });
    }
    int ExitCode() const { return std::stoi(ReadFile(Path("rc"))); }
    bool SettingsRestored() const
    {
        const std::string before = ReadFile(Path("before"));
        return !before.empty() && before == ReadFile(Path("after"));
    }

private:
    static inline int counter_ = 0;
    std::string socket_;
    fs::path dir_;
};

bool HaveTmux() { return Shell("command -v tmux").find("tmux") != std::string::npos; }

std::string Line(const std::string& screen, int number)
{
    std::istringstream lines(screen);
    std::string line;
    for (int i = 0; i < number && std::getline(lines, line); ++i) {}
    return line;
}

// The background colours a captured line of the menu uses inside the box of
// entries (up to its second vertical line; the author box has its own).
std::set<std::string> Backgrounds(const std::string& captured)
{
    static const std::regex kBackground("48;(5;[0-9]+|2;[0-9]+;[0-9]+;[0-9]+)");
    const std::string bar = "\xE2\x94\x82";
    const size_t first = captured.find(bar);
    const size_t second = first == std::string::npos ? first : captured.find(bar, first + 1);
    const std::string line = captured.substr(0, second);
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), kBackground); it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

// The first row of the screen the program leaves behind, from a headless run.
std::string HeadlessBanner()
{
    const std::string dump = fs::temp_directory_path() / ("vox1-banner-" + std::to_string(getpid()) + ".jsonl");
    Shell(std::string(VOX1_PROGRAM) + " --headless --keys 'Enter Esc' --dump " + dump);
    const std::string text = ReadFile(dump);
    fs::remove(dump);
    const std::string last = text.substr(text.rfind("{\"seq\""));
    const size_t at = last.find("\"rows\":[\"");
    if (at == std::string::npos) return {};
    std::string row;
    for (size_t i = at + 9; i < last.size() && last[i] != '"'; ++i) row += last[i] == '\\' ? last[++i] : last[i];
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

constexpr char kPrompt[] = "Podaj";   // the intro's password prompt
constexpr char kMenuTitle[] = "spis";

TEST(Tmux, MenuAppearsDownMovesTheBarEscapeLeavesTheBanner)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::string banner = HeadlessBanner();
    ASSERT_FALSE(banner.empty());

    Tmux tmux(std::string(VOX1_PROGRAM) + " --terminal");
    ASSERT_TRUE(tmux.WaitForText(kPrompt)) << tmux.Capture();
    EXPECT_EQ(tmux.Display("#{alternate_on}"), "1\n");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText(kMenuTitle)) << tmux.Capture();

    // The bar is the background only the highlighted entry's row has.
    const auto barOn = [&](int line) {
        const std::string screen = tmux.Capture(true);
        std::set<std::string> here = Backgrounds(Line(screen, line)), other = Backgrounds(Line(screen, line == 8 ? 9 : 8));
        for (const auto& colour : here) {
            if (!other.count(colour)) return true;
        }
        return false;
    };
    ASSERT_TRUE(tmux.WaitFor([&] { return barOn(8); })) << tmux.Capture(true);
    EXPECT_FALSE(barOn(9));
    tmux.Keys("Down");
    EXPECT_TRUE(tmux.WaitFor([&] { return barOn(9) && !barOn(8); })) << tmux.Capture(true);

    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Capture();
    EXPECT_EQ(tmux.ExitCode(), 0);
    EXPECT_TRUE(tmux.SettingsRestored());
    EXPECT_EQ(tmux.Display("#{alternate_on}"), "0\n");
    std::string first = Line(tmux.Capture(), 1);
    while (!first.empty() && first.back() == ' ') first.pop_back();
    EXPECT_EQ(first, banner);
}

TEST(Tmux, CtrlCIsCtrlBreakAndEndsWith255)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    Tmux tmux(std::string(VOX1_PROGRAM) + " --terminal");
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
        Tmux tmux("sh -c 'echo $$ > " + pidFile + "; exec " + VOX1_PROGRAM + " --terminal'");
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

TEST(TmuxSignals, SuspendGivesTheTerminalBackWhileStopped)
{
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    // With job control on, the shell gets the terminal back when the program
    // stops, records its settings and goes on: they must be the shell's.
    const std::string pidFile = (fs::temp_directory_path() / ("vox1-pid-tstp-" + std::to_string(getpid()))).string();
    Tmux tmux("set -m; sh -c 'echo $$ > " + pidFile + "; exec " + VOX1_PROGRAM + " --terminal'");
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
    int pictureArticle = 0;
    for (int k = 1; k <= ArticleCount() && pictureArticle == 0; ++k) {
        for (int n = 1; n <= PageCount(CatalogueArticle(k)); ++n) {
            if (ArticlePage(CatalogueArticle(k), n).offersPicture) pictureArticle = k;
        }
    }
    ASSERT_NE(pictureArticle, 0);
    for (const std::string mute : {"", " --mute"}) {
        SCOPED_TRACE("vox1 --terminal" + mute);
        const fs::path work = fs::temp_directory_path() / ("vox1-bell-" + std::to_string(getpid()));
        fs::create_directories(work);
        Tmux tmux("cd " + work.string() + " && " + VOX1_PROGRAM + " --terminal" + mute);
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
        ASSERT_TRUE(tmux.WaitFor([&] { return fs::exists(work / "td.bmp"); })) << tmux.Capture();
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

TEST(TerminalFrontEnd, NotATerminalIsRefusedWithExitCode2)
{
    const std::string out = Shell(std::string(VOX1_PROGRAM) + " --terminal < /dev/null 2>&1 > /dev/null; echo rc=$?");
    EXPECT_NE(out.find("needs a terminal"), std::string::npos) << out;
    EXPECT_NE(out.find("rc=2"), std::string::npos) << out;
}

}  // namespace
