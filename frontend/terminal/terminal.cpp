// terminal.cpp - the PC in the controlling terminal.
//
// Raw mode and the alternate screen are entered in one place (EnterScreen)
// and left in one place (LeaveScreen), whichever way the program ends: the
// regular exit and the runtime-error stop come back as a ProgramExit, Ctrl+C
// is the PC's Ctrl+Break, SIGTERM, SIGINT, SIGHUP and SIGQUIT end the program
// at its next look with exit code 128 + the signal (end_signals.h), a crash
// restores the terminal from its signal handler before dying. SIGTSTP (Ctrl+Z) leaves the screen,
// stops, and draws everything again on SIGCONT; SIGWINCH redraws at the new
// size.
//
// A terminal that goes away without a SIGHUP (it is not our controlling
// terminal, or SIGHUP is blocked) shows as end of input, POLLHUP, or EIO on
// output; each ends the program as SIGHUP does.
//
// Signal handlers only set flags and wake the poll() through a pipe; the
// host acts on them at its next wait.
//
// A terminal that stops reading (a stopped tmux client, a flow-controlled
// serial line) must not hold the program: output goes through a
// non-blocking open of the terminal of our own, so the shell's descriptor
// keeps its flags, and once an end signal is there nothing waits for the
// terminal any more: the rest of the output is dropped and the settings
// come back with TCSANOW, which does not wait for the output to drain.
#include "frontend/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "base/exit_status.h"
#include "base/utf8.h"
#include "frontend/core/end_signals.h"
#include "frontend/core/issue_watch.h"
#include "frontend/core/realtime_host.h"
#include "frontend/core/speaker_sound.h"
#include "frontend/terminal/caps.h"
#include "frontend/terminal/charset.h"
#include "frontend/terminal/keys.h"
#include "frontend/terminal/screen.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace {

// Entering: alternate screen, no autowrap (the last cell of the last row
// must not scroll), colours reset, screen cleared, cursor hidden.
constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
// Leaving: colours and cursor shape back to the terminal's, cursor shown,
// autowrap on, main screen back.
constexpr char kLeaveSequence[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

// State the signal handlers may touch.
termios savedTermios;
volatile sig_atomic_t screenEntered = 0;
volatile sig_atomic_t suspendSignal = 0;
volatile sig_atomic_t continueSignal = 0;
volatile sig_atomic_t resizeSignal = 0;
volatile sig_atomic_t hungUp = 0;   // end of input, POLLHUP or a failed write
volatile sig_atomic_t outputDropped = 0;   // the terminal stopped reading and an end signal came
int wakePipe[2] = {-1, -1};
int outFd = STDOUT_FILENO;   // the terminal, opened non-blocking where it can be

// The painter sets tab stops of its own at the screen's edges; tab stops
// belong to the terminal, not to the alternate screen, so on the way out
// they go back to one every eight columns, across the widest the terminal
// has been: clear them all, then a stop after each eight columns.
constexpr int kMostTabColumns = 1024;
char tabReset[8 + 6 * (kMostTabColumns / 8)];
volatile size_t tabResetLength = 0;

void PrepareTabReset(int columns)
{
    columns = std::min(columns, kMostTabColumns);
    size_t length = 0;
    const auto put = [&](const char* text) {
        for (; *text != '\0'; ++text) tabReset[length++] = *text;
    };
    put("\x1b[3g\r");
    for (int column = 8; column < columns; column += 8) put("\x1b[8C\x1bH");
    if (length > tabResetLength) tabResetLength = length;
}

// The terminal on a file description of our own, non-blocking; standard
// output itself where the terminal has no name to open.
int OpenOutput()
{
    const char* name = ttyname(STDOUT_FILENO);
    if (name == nullptr) return STDOUT_FILENO;
    const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat ours {
    }, theirs{};
    if (fd >= 0 && fstat(fd, &ours) == 0 && fstat(STDOUT_FILENO, &theirs) == 0 && ours.st_rdev == theirs.st_rdev) return fd;
    if (fd >= 0) close(fd);
    return STDOUT_FILENO;
}

// Async-signal-safe. Waits for a slow terminal, but not once an end signal
// is there: then what the terminal will not take now is dropped.
void WriteAll(const char* data, size_t size)
{
    while (size > 0 && !outputDropped) {
        const ssize_t n = write(outFd, data, size);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                if (EndSignal() != 0) {
                    outputDropped = 1;
                    return;
                }
                if (errno == EINTR) continue;
                pollfd p[2] = {{outFd, POLLOUT, 0}, {wakePipe[0], POLLIN, 0}};
                if (poll(p, wakePipe[0] >= 0 ? 2 : 1, 100) > 0 && (p[1].revents & POLLIN) != 0) {
                    // Woken by a signal: its flag is what counts, the byte can go.
                    char buffer[64];
                    while (read(wakePipe[0], buffer, sizeof buffer) > 0) { }
                }
                continue;
            }
            hungUp = 1;   // the terminal is gone (EIO after a hang-up): nothing to restore on it
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Async-signal-safe: only write(), poll() and tcsetattr().
void LeaveScreen()
{
    if (!screenEntered) return;
    screenEntered = 0;
    WriteAll(tabReset, tabResetLength);
    WriteAll(kLeaveSequence, sizeof kLeaveSequence - 1);
    // TCSADRAIN waits until the terminal has read everything, which a
    // stopped terminal never does; a signal cuts that wait short too.
    if (outputDropped || EndSignal() != 0 || tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTermios) != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
    }
}

// An end signal's last resort (end_signals.h): the settings back at once,
// and the leave sequence if the terminal takes it now.
void RestoreAtOnce()
{
    if (!screenEntered) return;
    screenEntered = 0;
    if (outFd != STDOUT_FILENO) {
        (void)!write(outFd, tabReset, tabResetLength);
        (void)!write(outFd, kLeaveSequence, sizeof kLeaveSequence - 1);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
}

bool EnterScreen()
{
    termios raw = savedTermios;
    cfmakeraw(&raw);
    // Keep the terminal's signals for Ctrl+Z, but let Ctrl+C and Ctrl+Backslash
    // arrive as bytes: Ctrl+C is the PC's Ctrl+Break.
    raw.c_lflag |= ISIG;
    raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 0;   // read() returns at once with what is there
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) return false;
    screenEntered = 1;
    WriteAll(kEnterSequence, sizeof kEnterSequence - 1);
    return true;
}

void Wake()
{
    const int saved = errno;
    const char byte = 0;
    if (wakePipe[1] >= 0) (void)!write(wakePipe[1], &byte, 1);
    errno = saved;
}

void OnSignal(int sig)
{
    switch (sig) {
    case SIGTSTP: suspendSignal = 1; break;
    case SIGCONT: continueSignal = 1; break;
    case SIGWINCH: resizeSignal = 1; break;
    default: break;
    }
    Wake();
}

// A crash: give the terminal back, then die of the same signal.
void OnFatalSignal(int sig)
{
    LeaveScreen();
    signal(sig, SIG_DFL);
    raise(sig);
}

constexpr int kHandledSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void InstallHandler(int sig, void (*handler)(int))
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;   // no SA_RESTART: a signal cuts a poll() short
    sigaction(sig, &action, nullptr);
}

void InstallHandlers()
{
    CatchEndSignals(wakePipe[1], RestoreAtOnce);
    for (int sig : kHandledSignals) InstallHandler(sig, OnSignal);
    for (int sig : kFatalSignals) InstallHandler(sig, OnFatalSignal);
    signal(SIGPIPE, SIG_IGN);
}

void RemoveHandlers()
{
    ReleaseEndSignals();
    for (int sig : kHandledSignals) signal(sig, SIG_DFL);
    for (int sig : kFatalSignals) signal(sig, SIG_DFL);
}

// An exception nobody catches would end in abort(); the terminal comes back first.
std::terminate_handler previousTerminate = nullptr;
[[noreturn]] void OnTerminate()
{
    LeaveScreen();
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

// The line under the shell's last one for a run ended by Ctrl+Break or an
// end signal: what a terminal echoes for the key, or the shell's word for
// the signal; nothing for any other end.
const char* EndLine(int code)
{
    switch (code) {
    case kExitBreak:
    case ExitForSignal(SIGINT): return "^C\r\n";
    case ExitForSignal(SIGTERM): return "Terminated\r\n";
    case ExitForSignal(SIGHUP): return "Hangup\r\n";
    case ExitForSignal(SIGQUIT): return "Quit\r\n";
    default: return "";
    }
}

// The terminal's size, each side up to kMostTerminalSide: nothing below
// multiplies the two, and frames hold only what is drawn.
void TerminalSize(int& columns, int& rows)
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns = static_cast<int>(std::min<size_t>(size.ws_col, kMostTerminalSide));
        rows = static_cast<int>(std::min<size_t>(size.ws_row, kMostTerminalSide));
    } else {
        columns = kTextColumns;
        rows = kTextRows;
    }
}

class TerminalPresenter final : public Presenter {
public:
    TerminalPresenter(const TerminalAbilities& abilities, bool mute, const TerminalCharset& charset)
        : painter_(abilities, charset),
          decoder_(charset),
          charset_(charset),
          mute_(mute),
          tabStops_(abilities.tabStops),
          blinks_(abilities.blink),
          saveCursor_(abilities.saveCursor)
    {
        TerminalSize(columns_, rows_);
        if (tabStops_) PrepareTabReset(columns_);
    }

    // The last text screen shown, for the main screen after the end.
    TerminalFrame LastTextScreen()
    {
        if (!ShowsGraphics()) BuildTerminalFrame(lastText_, kTextColumns, kTextRows, 0);
        return lastText_;
    }

private:
    // Handles signals and reads keys.
    bool Poll(int64_t nowNs, std::vector<HostKey>& keys) override
    {
        if (EndSignal() != 0) throw ProgramExit{ExitForSignal(EndSignal())};
        if (hungUp) throw ProgramExit{kExitHangUp};
        bool lost = false;
        if (suspendSignal) {
            Suspend();
            lost = true;
        }
        if (continueSignal) {
            // Stopped and continued from outside (SIGSTOP): someone may have
            // used the terminal meanwhile.
            continueSignal = 0;
            EnterScreen();
            painter_.Cleared();
            lost = true;
        }
        if (resizeSignal) {
            resizeSignal = 0;
            TerminalSize(columns_, rows_);
            if (tabStops_) PrepareTabReset(columns_);
            painter_.Cleared();
            WriteAll("\x1b[0m\x1b[2J", 8);
            lost = true;
        }
        LookForInput();
        if (hungUp) throw ProgramExit{kExitHangUp};
        if (pipeReady_) DrainWakePipe();
        ReadKeys(nowNs, keys);
        if (lost) noticeShown_.clear();   // the terminal was cleared, or used by others meanwhile
        return lost;
    }

    // The terminal's bell stands in for the PC's speaker.
    void Speaker(bool on, int64_t nowNs) override
    {
        if (on && ringer_.RingNow(SpeakerSpans().size(), nowNs) && !mute_) WriteAll("\a", 1);
    }

    void Suspend()
    {
        suspendSignal = 0;
        LeaveScreen();
        signal(SIGTSTP, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(SIGTSTP);   // stops here until SIGCONT
        InstallHandler(SIGTSTP, OnSignal);
        continueSignal = 0;
        EnterScreen();
        painter_.Cleared();
    }

    void DrainWakePipe()
    {
        char buffer[64];
        while (read(wakePipe[0], buffer, sizeof buffer) > 0) { }
    }

    // What poll() said at the last wake-up, or, for a look that follows no
    // wait (the start of each wait, a look during long output), what it says
    // now without waiting: nothing is read that poll() did not report.
    void LookForInput()
    {
        if (!polled_) Poll(0);
        polled_ = false;
    }

    void Poll(int ms)
    {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        inputReady_ = pipeReady_ = false;
        const int n = poll(fds, 2, ms);
        polled_ = n >= 0;   // cut short by a signal: look again at the next service
        if (n <= 0) return;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) hungUp = 1;
        inputReady_ = (fds[0].revents & POLLIN) != 0;
        pipeReady_ = (fds[1].revents & POLLIN) != 0;
    }

    void ReadKeys(int64_t nowNs, std::vector<HostKey>& keys)
    {
        uint8_t buffer[256];
        bool more = inputReady_, first = true;
        while (more) {
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) break;
            if (n < 0) throw ProgramExit{kExitHangUp};   // the terminal went away
            if (n == 0) {
                // Nothing there (VMIN 0); on the read poll() asked for, the
                // end of the terminal's input.
                if (first) throw ProgramExit{kExitHangUp};
                break;
            }
            for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buffer[i], keys_);
            escapeSinceNs_ = nowNs;
            first = false;
            more = n == static_cast<ssize_t>(sizeof buffer);
        }
        inputReady_ = false;
        if (decoder_.Pending() && nowNs - escapeSinceNs_ >= kLoneEscapeNs) decoder_.Timeout(keys_);
        // While the request to enlarge the terminal stands in place of the
        // text screen, a key would act on a screen nobody sees: only
        // Ctrl+Break gets through.
        const bool unseen = !ShowsGraphics() && TerminalTooSmall(columns_, rows_);
        for (const TerminalKey& key : keys_) {
            if (key.kind == TerminalKey::Break)
                keys.push_back({HostKey::Break, {}});
            else if (!unseen)
                keys.push_back({HostKey::Key, key.code});
        }
        keys_.clear();
    }

    bool Present(int64_t frame) override
    {
        const bool usesBlink = builder_.Build(frame_, columns_, rows_, frame, &lastText_, &leftOutRow_, blinks_);
        const std::string bytes = painter_.Update(frame_);
        WriteAll(bytes.data(), bytes.size());
        PutIssueNotice();
        // A terminal too small for the text screen shows a request instead.
        if (!ShowsGraphics() && TerminalTooSmall(columns_, rows_)) {
            BuildTerminalFrame(lastText_, kTextColumns, kTextRows, 0);
        }
        return usesBlink;
    }

    void IssueNotice(const std::string& line) override
    {
        issueNotice_ = line;
        PutIssueNotice();
    }

    // The watched issue's notice in the row under the drawn part, where the
    // terminal has one (it is taller than the screen), from the screen's
    // left edge: written past the painter, with the cursor's place and looks
    // saved before and brought back after, so the painter's account of them
    // stays true.
    void PutIssueNotice()
    {
        const std::array<int, 6> place{frame_.columns, frame_.rows, frame_.left, frame_.top, frame_.width, frame_.height};
        if (place != noticePlace_ || painter_.WholeErases() != noticeErases_) {
            // The painter drew the terminal anew: nothing of an old notice is left.
            noticePlace_ = place;
            noticeErases_ = painter_.WholeErases();
            noticeShown_.clear();
        }
        const int row = frame_.top + frame_.height;
        const bool room = saveCursor_ && row < frame_.rows && frame_.width > 0;
        const std::string want = room ? InTerminalsSet(issueNotice_, frame_.columns - frame_.left) : "";
        if (want == noticeShown_) return;
        std::string out = "\x1b"
                          "7\x1b["
            + std::to_string(row + 1) + ";" + std::to_string(frame_.left + 1) + "H\x1b[0m";
        // On the margin's background, which the painter's erase gave it.
        if (painter_.MarginBackground() != kDefaultColour) {
            out += "\x1b[";
            painter_.AppendColour(out, true, painter_.MarginBackground());
            out += 'm';
        }
        out += want;
        out += "\x1b[K\x1b"
               "8";
        WriteAll(out.data(), out.size());
        noticeShown_ = want;
    }

    // An escaped UTF-8 line in the terminal's own set, at most `columns`
    // characters: where the set is not UTF-8, a character beyond ASCII
    // becomes its stand-in, or '?'.
    std::string InTerminalsSet(const std::string& line, int columns) const
    {
        std::string out;
        int used = 0;
        for (std::string_view rest = line; !rest.empty() && used < columns; ++used) {
            const Utf8Step step = DecodeUtf8Step(rest);
            const size_t length = std::max<size_t>(step.length, 1);
            if (step.kind == Utf8Step::Char && (step.c < 0x80 || charset_.IsUtf8())) {
                out.append(rest.substr(0, length));
            } else {
                const char standIn = step.kind == Utf8Step::Char ? AsciiStandIn(step.c) : 0;
                out += standIn != 0 ? standIn : '?';
            }
            rest.remove_prefix(std::min(length, rest.size()));
        }
        return out;
    }

    // The end of the lone-Escape wait.
    int64_t NextWake(int64_t /*nowNs*/) override { return decoder_.Pending() ? escapeSinceNs_ + kLoneEscapeNs : kNever; }

    void Sleep(int64_t ns) override
    {
        // Round up, so the wait does not wake a little early and spin.
        Poll(ns < 0 ? -1 : static_cast<int>(std::min<int64_t>((ns + 999'999) / 1'000'000, 1'000'000)));
    }

    TerminalPainter painter_;
    TerminalFrameBuilder builder_;
    TerminalKeyDecoder decoder_;
    const TerminalCharset& charset_;
    std::vector<TerminalKey> keys_;
    TerminalFrame frame_;
    TerminalFrame lastText_;
    int columns_ = kTextColumns, rows_ = kTextRows;
    int leftOutRow_ = -1;   // the row a 24-row terminal leaves out
    int64_t escapeSinceNs_ = 0;
    bool polled_ = false;   // poll() has told what is there since the last service
    bool inputReady_ = false;   // the last poll() reported input on the terminal
    bool pipeReady_ = false;   // ... and a signal's byte in the wake pipe
    bool mute_ = false;
    bool tabStops_ = false;
    bool blinks_ = false;   // the terminal blinks text itself
    bool saveCursor_ = false;
    std::string issueNotice_;   // --watch: what the last change not taken said (escaped UTF-8)
    std::string noticeShown_;   // what the terminal shows of it, in its own set
    std::array<int, 6> noticePlace_{};   // the frame's size and place when it was written
    uint64_t noticeErases_ = 0;   // and the painter's count of whole erases
    SpeakerRinger ringer_;
};

}   // namespace

// A terminal whose other end closed before the program took it answers
// with EIO: that is a hang-up, not a missing terminal.
static int TerminalGoneAtStart()
{
    std::fprintf(stderr, "vox1: the terminal went away before the program could start on it\n");
    return kExitHangUp;
}

int RunInTerminal(ProgramFn program, const TerminalOptions& options)
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        if (errno == EIO) return TerminalGoneAtStart();
        std::fprintf(stderr,
                     "vox1: the terminal front end needs a terminal on standard input and output (try --window or --headless)\n");
        return kExitUsage;
    }
    // Before anything is sent or set: a terminal that cannot place the
    // cursor is left exactly as it was.
    if (const std::string problem = TerminalCannotAddressCursor(); !problem.empty()) {
        std::fprintf(stderr,
                     "vox1: the terminal front end needs a terminal that can move its cursor (%s); try --window or --headless\n",
                     problem.c_str());
        return kExitUsage;
    }
    // The screen's characters go out in the terminal's own set, as the locale names it.
    const TerminalCharset charset = TerminalCharset::FromEnvironment();
    if (tcgetattr(STDIN_FILENO, &savedTermios) != 0 || pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        if (errno == EIO) return TerminalGoneAtStart();
        std::fprintf(stderr, "vox1: cannot set up the terminal: %s\n", std::strerror(errno));
        return kExitUsage;
    }
    outFd = OpenOutput();
    outputDropped = 0;
    InstallHandlers();
    previousTerminate = std::set_terminate(OnTerminate);
    const TerminalAbilities abilities = TerminalAbilitiesFromEnvironment();
    tabResetLength = 0;
    if (!EnterScreen()) {
        const int enterError = errno;
        RemoveHandlers();
        if (enterError == EIO) return TerminalGoneAtStart();
        errno = enterError;
        std::fprintf(stderr, "vox1: cannot put the terminal into raw mode: %s\n", std::strerror(errno));
        return kExitUsage;
    }

    // The terminal comes back whichever way the run ends; an exception (no
    // memory left) goes on to its one line only after that.
    const auto restore = [] {
        LeaveScreen();
        RemoveHandlers();
        std::set_terminate(previousTerminate);
        close(wakePipe[0]);
        close(wakePipe[1]);
        wakePipe[0] = wakePipe[1] = -1;
        suspendSignal = 0;
        continueSignal = 0;
        resizeSignal = 0;
        hungUp = 0;
    };
    ProgramExit end;
    TerminalFrame lastText;
    try {
        TerminalPresenter terminal(abilities, options.mute, charset);
        end = options.watch != nullptr ? RunWatchedRealTime(terminal, program, *options.watch, true)
                                       : RunRealTime(terminal, program);
        lastText = terminal.LastTextScreen();
    } catch (...) {
        restore();
        if (outFd != STDOUT_FILENO) close(outFd);
        outFd = STDOUT_FILENO;
        outputDropped = 0;
        throw;
    }
    restore();

    // Left through the outro, the main screen as a DOS prompt would leave
    // it, with the outro's banner; any other way, the main screen as it was
    // and one line saying how it ended: the runtime-error line, or the
    // break or signal as the shell would put it.
    std::string after
        = end.code == 0 ? "\x1b[0m\r\x1b[J" + TextScreenForShell(lastText, abilities, charset) : std::string(EndLine(end.code));
    WriteAll(after.data(), after.size());
    if (!end.message.empty()) {
        std::string message;
        for (char c : end.message) {
            if (c == '\n') message += '\r';
            message += c;
        }
        WriteAll(message.data(), message.size());
    }
    if (outFd != STDOUT_FILENO) close(outFd);
    outFd = STDOUT_FILENO;
    outputDropped = 0;
    if (!end.errorText.empty()) std::fputs(end.errorText.c_str(), stderr);
    return end.code;
}
