// loader.cpp - opens the window's module when a window is shown, and
// presents through it.
//
// The module is looked for beside the program's own executable (the build
// tree) and then in the program's library folder, found from the
// executable's folder as it is installed (VOX1_WINDOW_MODULE_DIR, relative
// to it). Nothing from the environment or the current folder decides which
// file is loaded: where the executable's folder cannot be told, there is no
// window.
//
// The program's side of the window is a presenter like the terminal's: it
// renders the frames the real-time host asks for and hands the picture's
// pixels to the module, reads the module's events as keys, waits on the
// display's descriptor and its own end signals, and saves F12's
// screenshots itself.
#include "base/exit_status.h"
#include "frontend/window/window.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/auxv.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/shown.h"
#include "base/staged_file.h"
#include "content/picture_block.h"
#include "frontend/core/end_signals.h"
#include "frontend/core/issue_watch.h"
#include "frontend/core/pixel_presenter.h"
#include "frontend/core/realtime_host.h"
#include "frontend/core/render.h"
#include "frontend/core/screenshot.h"
#include "frontend/window/config.h"
#include "frontend/window/module.h"
#include "frontend/window/notice.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The folder of the running executable, with its final slash; empty when
// it cannot be told (content/picture_block.h: /proc, else AT_EXECFN made
// absolute at start). Never a bare name, which dlopen would look for along
// LD_LIBRARY_PATH.
std::string ProgramFolder()
{
    const std::string exe = ExecutablePath();
    if (exe.empty() || exe[0] != '/') return {};
    return exe.substr(0, exe.rfind('/') + 1);
}

bool IsFile(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// No window, in one line: where one was asked for, the end (exit 2);
// where the program only prefers one, on to the terminal.
int NoWindow(const std::string& why, bool orTerminal)
{
    if (orTerminal) {
        std::fprintf(stderr, "vox1: %s; the magazine runs in the terminal instead\n", why.c_str());
        return kNoWindowHere;
    }
    std::fprintf(stderr, "vox1: %s; try --terminal\n", why.c_str());
    return kExitUsage;
}

class WindowPresenter final : public PixelPresenter {
public:
    // `wakeFd`: the end signals' pipe, waited on beside the display (-1: none).
    WindowPresenter(const Vox1WindowTable& window, int wakeFd) : window_(window), wakeFd_(wakeFd) { }

private:
    void Show(const Image& picture, const int* rects, int count, int64_t /*frame*/) override
    {
        window_.present(picture.pixels.data(), picture.width, picture.height, rects, count);
    }

    bool Poll(int64_t nowNs, std::vector<HostKey>& keys) override
    {
        if (EndSignal() != 0) throw ProgramExit{ExitForSignal(EndSignal())};
        Vox1WindowEvent events[16];
        for (int n; (n = window_.poll(events, 16)) > 0;) {
            for (int i = 0; i < n; ++i) {
                const Vox1WindowEvent& e = events[i];
                if (e.kind == kVox1DisplayGone) throw ProgramExit{kExitHangUp};
                // Closed from the desktop: the run ends there, as leaving
                // the menu does, without the outro.
                if (e.kind == kVox1Close) throw ProgramExit{kExitWindowClosed};
                if (e.kind != kVox1Key) continue;
                AddHostKey(keys, HostKeyFor(e.usage, WindowModifiers(e.mods)), e.repeat != 0);
            }
            if (n < 16) break;
        }
        if (noticeEndsNs_ != kNever && nowNs >= noticeEndsNs_) {
            noticeEndsNs_ = kNever;
            ShowIssueNotice();
        }
        return false;
    }

    // The watched issue's notice stays, in the title and over the window,
    // until the next change is taken; F12's has the place for its moment.
    void IssueNotice(const std::string& line) override
    {
        issueNotice_ = line;
        if (noticeEndsNs_ == kNever) ShowIssueNotice();
    }

    // The issue's notice, or none.
    void ShowIssueNotice()
    {
        if (issueNotice_.empty()) {
            window_.notice(nullptr, nullptr, 0, 0);
            return;
        }
        const Image notice = NoticeImage(issueNotice_);
        window_.notice(issueNotice_.c_str(), notice.pixels.data(), notice.width, notice.height);
    }

    void Sleep(int64_t ns) override { Wait(static_cast<int>(std::min<int64_t>(SleepMs(ns), 1'000'000))); }

    // Up to `ms` milliseconds (-1: however long) for the display to have
    // something or an end signal to come; in the module's own sleep where
    // its display gives no descriptor.
    void Wait(int ms)
    {
        const int display = window_.display_fd();
        if (display == kVox1DisplayReady) return;
        if (display < 0) {
            window_.sleep(ms);
            return;
        }
        pollfd fds[2];
        nfds_t count = 0;
        if (wakeFd_ >= 0) fds[count++] = {wakeFd_, POLLIN, 0};
        fds[count++] = {display, POLLIN, 0};
        poll(fds, count, ms);
    }

    void Speaker(bool on, int64_t /*nowNs*/) override { window_.sound(on ? 1 : 0); }
    void ToggleFullscreen() override { window_.fullscreen(); }

    // Saves the screen and says where, in the title for a moment and on
    // standard error.
    void Screenshot(int64_t nowNs) override
    {
        constexpr int64_t kNoticeNs = 2'000'000'000;
        const SavedScreenshot shot = SaveScreenshot(Picture(), std::time(nullptr));
        const std::string note = shot.note.empty() ? "" : " (" + shot.note + ")";
        std::string title;
        if (shot.saved) {
            const std::string shown = ShownValue(shot.path, kShownPathBytes);
            std::fprintf(stderr, "vox1: screenshot %s%s\n", shown.c_str(), note.c_str());
            title = "screenshot saved: " + shown + (shot.note.empty() ? "" : " (in the current folder)");
        } else {
            std::fprintf(stderr, "vox1: %s\n", shot.note.c_str());
            title = "no screenshot: " + shot.note;
        }
        // Over the window as well as in its title: fullscreen hides the title.
        const Image notice = NoticeImage(title);
        window_.notice(title.c_str(), notice.pixels.data(), notice.width, notice.height);
        noticeEndsNs_ = nowNs + kNoticeNs;
    }

    int64_t NextWake(int64_t /*nowNs*/) override { return noticeEndsNs_; }

    const Vox1WindowTable& window_;
    const int wakeFd_;
    int64_t noticeEndsNs_ = kNever;   // F12's notice goes then
    std::string issueNotice_;   // --watch: what the last change not taken said
};

// Writes down the window as it is now, for the next run.
void KeepWindow(const Vox1WindowTable& window, const WindowOptions& chosen, const std::string& configPath)
{
    Vox1WindowPlacement now{};
    window.placement(&now);
    WindowConfig kept;
    if (now.width > 0 && now.height > 0) {
        kept.width = now.width;
        kept.height = now.height;
    }
    if (now.placed != 0) {
        kept.x = now.x;
        kept.y = now.y;
    }
    kept.fullscreen = now.fullscreen != 0;
    kept.maximised = now.maximised != 0;
    kept.aspect43 = chosen.aspect43;
    kept.mute = chosen.mute;
    // Ended by a signal: the last resort's second does not cut the file
    // short (its temporary is removed on any way out all the same).
    const EndTimerHeld held;
    WriteWindowConfig(configPath, kept);
}

}   // namespace

bool WindowAvailable() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER"); }

namespace {

// Whether a local socket answers: `path`, or with `abstract` the same name
// in the abstract namespace, where X servers listen as well.
bool Answers(const std::string& path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return connected;
}

}   // namespace

bool DisplayAnswers()
{
    if (Set("SDL_VIDEODRIVER")) return true;   // asked for by name: SDL's to say
    if (Set("WAYLAND_DISPLAY")) {
        const std::string name = std::getenv("WAYLAND_DISPLAY");
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string path = name[0] == '/' ? name : std::string(runtime != nullptr ? runtime : "") + "/" + name;
        if (Answers(path, false)) return true;
    }
    if (!Set("DISPLAY")) return false;
    // A local display, ":N" or ":N.S" or "unix:N": its socket. Any other
    // (over the network, a launchd path) is SDL's to find out.
    std::string display = std::getenv("DISPLAY");
    if (display.rfind("unix:", 0) == 0) display.erase(0, 4);
    if (display.empty() || display[0] != ':') return true;
    const std::string number
        = display.substr(1, display.find('.') == std::string::npos ? std::string::npos : display.find('.') - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return true;
    const std::string socketPath = "/tmp/.X11-unix/X" + number;
    return Answers(socketPath, false) || Answers(socketPath, true);
}

std::unique_ptr<Presenter> MakeWindowPresenter(const Vox1WindowTable& window)
{
    return std::make_unique<WindowPresenter>(window, -1);
}

namespace {

// The window's module: beside the program, else in its library folder;
// empty, with `why`, where neither holds it.
std::string FindWindowModule(std::string& why)
{
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        why = "cannot tell which folder the program is in, so not where its window's module is";
        return {};
    }
    const std::string beside = folder + kWindowModuleName;
    const std::string installed = folder + VOX1_WINDOW_MODULE_DIR "/" + kWindowModuleName;
    if (IsFile(beside)) return beside;
    if (IsFile(installed)) return installed;
    why = "the window's module is not installed (no " + ShownValue(beside, kShownPathBytes) + " nor "
        + ShownValue(installed, kShownPathBytes) + "; Debian's package vox1-window has it)";
    return {};
}

}   // namespace

int RunInWindow(ProgramFn program, const WindowOptions& options)
{
    if (!WindowAvailable())
        return NoWindow("no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set)", options.orTerminal);

    std::string missing;
    const std::string module = FindWindowModule(missing);
    if (module.empty()) return NoWindow(missing, options.orTerminal);
#if defined(__SANITIZE_ADDRESS__)
    // The display libraries SDL loads keep allocations for the life of the
    // process; a sanitizer build should not report them as our leaks.
    __lsan_disable();
#endif
    std::string error;
    const Vox1WindowTable* window = LoadWindowModule(module, error);
    if (window == nullptr) return NoWindow(error, options.orTerminal);

    // The window as it was left last time, where the command line says nothing.
    WindowOptions chosen = options;
    const std::string configPath = WindowConfigPath();
    // A read-only file, a folder in its place or a home that is no folder:
    // said once now, and the file is left alone at the end.
    const std::string notKept = WindowConfigCannotBeKept(configPath);
    if (!notKept.empty()) {
        std::fprintf(stderr, "vox1: the window's settings are not kept in %s: %s\n",
                     ShownValue(configPath, kShownPathBytes).c_str(), notKept.c_str());
    }
    struct stat kept { };
    if (notKept.empty() || (stat(configPath.c_str(), &kept) == 0 && S_ISREG(kept.st_mode))) {
        ApplyWindowConfig(ReadWindowConfig(configPath, notKept.empty()), chosen);
    }
    Vox1WindowOpen open{};
    open.aspect43 = chosen.aspect43 ? 1 : 0;
    open.fullscreen = chosen.fullscreen ? 1 : 0;
    open.maximised = chosen.maximised ? 1 : 0;
    open.mute = chosen.mute ? 1 : 0;
    open.width = chosen.width;
    open.height = chosen.height;
    open.remembered = chosen.width > 0 ? 1 : 0;
    open.placed = chosen.placed ? 1 : 0;
    open.x = chosen.x;
    open.y = chosen.y;
    // SIGTERM, SIGINT, SIGHUP and SIGQUIT end the run with 128 + the signal
    // (end_signals.h), from the moment the display is opened; the wait,
    // ours or the module's sleep, wakes for them through the pipe. A lost X
    // connection ends the process inside the module, which removes the
    // named temporaries first.
    int wake[2] = {-1, -1};
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) wake[0] = wake[1] = -1;
    CatchEndSignals(wake[1], nullptr);
    const auto release = [&wake] {
        ReleaseEndSignals();
        for (int& fd : wake) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    };
    open.wake_fd = wake[0];
    open.last_words = RemoveStagedTemporaries;
    char why[512] = "";
    if (window->open(&open, why, sizeof why) != 0) {
        release();
        return NoWindow(why, options.orTerminal);
    }
    // Sound asked for on the command line and none to be had: said once.
    if (options.given.mute && !options.mute && window->sound_check(why, sizeof why) != 0) {
        std::fprintf(stderr, "vox1: no sound: %s\n", why);
    }
    ProgramExit end;
    {
        WindowPresenter presenter(*window, wake[0]);
        end = options.watch != nullptr ? RunWatchedRealTime(presenter, program, *options.watch, false)
                                       : RunRealTime(presenter, program);
    }
    if (end.code != kExitHangUp && notKept.empty()) KeepWindow(*window, chosen, configPath);
    window->close();   // still under the end signals' last resort, should the display hang
    release();
    PrintProgramEnd(end, true);
    return end.code;
}

const Vox1WindowTable* LoadWindowModule(const std::string& path, std::string& error)
{
    // Every symbol is bound now, so a missing library or symbol is said here
    // and not in the middle of the run. The module stays loaded to the end.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // The system's words name the module's path: escaped like any name.
        const std::string why = ShownValue(dlerror(), 2 * kShownPathBytes);
        if (why.find("libSDL2") != std::string::npos) {
            error = "the window needs SDL2 (Debian's libsdl2-2.0-0), which cannot be loaded here: " + why;
        } else {
            error = "cannot load the window's module: " + why;
        }
        return nullptr;
    }
    using TableFn = const Vox1WindowTable* (*)();
    const auto entry = reinterpret_cast<TableFn>(dlsym(handle, kWindowTableName));
    if (entry == nullptr) {
        error = "cannot load the window's module: " + ShownValue(dlerror(), 2 * kShownPathBytes);
        return nullptr;
    }
    const Vox1WindowTable* table = entry();
    if (table == nullptr || table->version != kWindowTableVersion) {
        error = "the window's module " + ShownValue(path, kShownPathBytes) + " speaks version "
            + std::to_string(table == nullptr ? 0 : table->version) + " of its table, this program "
            + std::to_string(kWindowTableVersion) + " (a module from another build)";
        return nullptr;
    }
    return table;
}
