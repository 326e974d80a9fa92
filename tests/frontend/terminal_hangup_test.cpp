// The terminal front end on a pseudo-terminal that is not its controlling
// terminal: closing the other end sends no SIGHUP, and the program must still
// end, as a hang-up does, instead of spinning on the dead terminal.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <sys/ioctl.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Waits up to `seconds` for the child; kills it when it is still there.
int WaitOrKill(pid_t pid, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// The terminal front end on the pty `slave`, in a new session without a
// controlling terminal: the pty's hang-up sends it no signal. The child's
// pid, or -1.
pid_t StartOnPty(int master, int slave)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setsid();
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    close(slave);
    setenv("TERM", "xterm-256color", 1);
    execl(VOX1_PROGRAM, VOX1_PROGRAM, "--terminal", static_cast<char*>(nullptr));
    _exit(127);
}

TEST(TerminalHangUp, ClosedTerminalWithoutSighupEndsTheProgramAs129)
{
    // The ways a terminal goes away: its other end closed while the program
    // waits for a key, and while it is drawing the intro.
    struct Case {
        const char* when;
        int msBeforeClose;
    };
    for (const Case& c : {Case{"at once", 0}, Case{"after the first frames", 1500}}) {
        SCOPED_TRACE(c.when);
        int master = -1, slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        const pid_t pid = StartOnPty(master, slave);
        ASSERT_GE(pid, 0);
        close(slave);
        // Read what it draws, so it is not held up by a full pty.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.msBeforeClose + 300);
        char buffer[4096];
        while (std::chrono::steady_clock::now() < until) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(master, &set);
            timeval tv{0, 20'000};
            if (select(master + 1, &set, nullptr, nullptr, &tv) > 0 && read(master, buffer, sizeof buffer) <= 0) break;
        }
        close(master);
        const int status = WaitOrKill(pid, 20);
        ASSERT_NE(status, -1) << "still running after its terminal went away";
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 129);
    }
}

// A terminal that stops reading (nothing reads the pty's other end, which
// fills up within moments of the intro's fades): each end signal still ends
// the program within a second or so, with 128 + the signal, and the
// terminal's settings come back without waiting for the output to drain.
TEST(TerminalStalled, EachEndSignalEndsTheProgramPromptlyAndRestoresTheSettings)
{
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        int master = -1, slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios before{};
        ASSERT_EQ(tcgetattr(slave, &before), 0);
        const pid_t pid = StartOnPty(master, slave);
        ASSERT_GE(pid, 0);
        // Nothing is read: give the program time to fill the pty and block.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended before the signal";
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(pid, sig), 0);
        status = WaitOrKill(pid, 10);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        ASSERT_NE(status, -1) << "still running 10 s after the signal";
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        // A second of grace, and some for a loaded machine running sanitizers.
        EXPECT_LT(took.count(), 1800);
        termios after{};
        ASSERT_EQ(tcgetattr(slave, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        close(master);
        close(slave);
    }
}

// A terminal of 46341x46341 cells, whose cell count no 32-bit int holds:
// the program draws the intro in the middle of it, takes Ctrl+Break and
// leaves the terminal as it found it, with the leave sequence at the end.
// Its memory is reported, not judged (bench/README.md has the figures).
TEST(TerminalSize, AHugeTerminalIsDrawnAndLeftAsItWas)
{
    winsize size{};
    size.ws_col = 46341;
    size.ws_row = 46341;
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) GTEST_SKIP() << "no pseudo-terminal of that size here";
    winsize got{};
    if (ioctl(slave, TIOCGWINSZ, &got) != 0 || got.ws_col != size.ws_col || got.ws_row != size.ws_row) {
        close(master);
        close(slave);
        GTEST_SKIP() << "the pseudo-terminal refuses the size";
    }
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    const pid_t pid = StartOnPty(master, slave);
    ASSERT_GE(pid, 0);
    std::string shown;
    const auto read = [&](int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        char buffer[65536];
        while (std::chrono::steady_clock::now() < until) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(master, &set);
            timeval tv{0, 20'000};
            if (select(master + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) return;
            shown.append(buffer, static_cast<size_t>(n));
        }
    };
    read(3000);
    EXPECT_NE(shown.find("\x1b[?1049h"), std::string::npos) << "the screen was never entered";
    ASSERT_EQ(write(master, "\x03", 1), 1);   // Ctrl+Break
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pid_t ended = 0;
    while (ended == 0 && std::chrono::steady_clock::now() < deadline) {
        read(100);
        ended = wait4(pid, &status, WNOHANG, &usage);
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "still running 20 s after Ctrl+Break";
    }
    read(200);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_NE(shown.rfind("\x1b[?1049l"), std::string::npos) << "the terminal was not given back";
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    RecordProperty("peak_memory_kib", static_cast<int>(usage.ru_maxrss));
    close(master);
    close(slave);
}

}   // namespace
