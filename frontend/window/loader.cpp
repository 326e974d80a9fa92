// loader.cpp - opens the window's module when a window is shown, and
// presents through it.
//
// The module is looked for beside the program's own executable (the build
// tree) and then in the program's library folder, found from the
// executable's folder as it is installed (VOX1_WINDOW_MODULE_DIR, relative
// to it). Nothing from the environment or the current folder decides which
// file is loaded.
//
// The program's side of the window is a presenter like the terminal's: it
// renders the frames the real-time host asks for and hands the picture's
// pixels to the module, reads the module's events as keys, and saves F12's
// screenshots itself.
#include "frontend/window/window.h"
#include "platform/exit_status.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "frontend/core/realtime_host.h"
#include "frontend/core/render.h"
#include "frontend/core/screenshot.h"
#include "frontend/window/module.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kExitNoWindow = kExitUsage;
constexpr int kExitDisplayGone = kExitHangUp;   // as the X error handlers end

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The folder of the running executable, with its final slash.
std::string ProgramFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string exe(path, static_cast<size_t>(length));
    return exe.substr(0, exe.rfind('/') + 1);
}

bool IsFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int NoWindow(const std::string& why)
{
    std::fprintf(stderr, "vox1: %s; try --terminal\n", why.c_str());
    return kExitNoWindow;
}

class WindowPresenter final : public Presenter {
public:
    explicit WindowPresenter(const Vox1WindowTable& window) : window_(window) {}

private:
    bool Present(int64_t frame) override
    {
        const std::vector<PixelRect>& changed = renderer_.Render(frame);
        if (changed.empty()) return renderer_.Blinks();   // the same pixels as on show
        rects_.clear();
        for (const PixelRect& r : changed) rects_.insert(rects_.end(), {r.x, r.y, r.width, r.height});
        const Image& picture = renderer_.Picture();
        window_.present(picture.pixels.data(), picture.width, picture.height, rects_.data(),
                        static_cast<int>(changed.size()));
        return renderer_.Blinks();
    }

    bool Poll(int64_t nowNs, std::vector<HostKey>& keys) override
    {
        Vox1WindowEvent events[16];
        for (int n; (n = window_.poll(events, 16)) > 0;) {
            for (int i = 0; i < n; ++i) {
                const Vox1WindowEvent& e = events[i];
                if (e.kind == kVox1DisplayGone) throw ProgramExit{kExitDisplayGone};
                if (e.kind == kVox1Close) keys.push_back({HostKey::Break, {}});
                if (e.kind != kVox1Key) continue;
                const HostKey key = HostKeyFor(e.usage, WindowModifiers(e.mods));
                const bool own = key.kind == HostKey::Fullscreen || key.kind == HostKey::Screenshot;
                if (!(own && e.repeat != 0)) keys.push_back(key);
            }
            if (n < 16) break;
        }
        if (noticeEndsNs_ != kNever && nowNs >= noticeEndsNs_) {
            window_.notice(nullptr);
            noticeEndsNs_ = kNever;
        }
        return false;
    }

    void Sleep(int64_t ns) override
    {
        // Round up, so the wait does not wake a little early and spin.
        window_.sleep(ns < 0 ? -1 : static_cast<int>(std::min<int64_t>((ns + 999'999) / 1'000'000, 1'000'000)));
    }

    void Speaker(bool on, int64_t /*nowNs*/) override { window_.sound(on ? 1 : 0); }
    void ToggleFullscreen() override { window_.fullscreen(); }

    // Saves the screen and says where, in the title for a moment and on
    // standard error.
    void Screenshot(int64_t nowNs) override
    {
        constexpr int64_t kNoticeNs = 2'000'000'000;
        const SavedScreenshot shot = SaveScreenshot(renderer_.Picture(), std::time(nullptr));
        const std::string note = shot.note.empty() ? "" : " (" + shot.note + ")";
        std::string title;
        if (shot.saved) {
            std::fprintf(stderr, "vox1: screenshot %s%s\n", shot.path.c_str(), note.c_str());
            title = "screenshot saved: " + shot.path + (shot.note.empty() ? "" : " (in the current folder)");
        } else {
            std::fprintf(stderr, "vox1: %s\n", shot.note.c_str());
            title = "no screenshot: " + shot.note;
        }
        window_.notice(title.c_str());
        noticeEndsNs_ = nowNs + kNoticeNs;
    }

    int64_t NextWake(int64_t /*nowNs*/) override { return noticeEndsNs_; }

    const Vox1WindowTable& window_;
    ScreenRenderer renderer_;
    std::vector<int> rects_;
    int64_t noticeEndsNs_ = kNever;
};

}  // namespace

bool WindowAvailable() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER"); }

int RunInWindow(ProgramFn program, const WindowOptions& options)
{
    if (!WindowAvailable()) return NoWindow("no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set)");

    const std::string folder = ProgramFolder();
    const std::string beside = folder + kWindowModuleName;
    const std::string installed = folder + VOX1_WINDOW_MODULE_DIR "/" + kWindowModuleName;
    const std::string module = IsFile(beside) ? beside : installed;
    if (!IsFile(module)) {
        return NoWindow("the window's module is not installed (no " + beside + " nor " + installed + ")");
    }
#if defined(__SANITIZE_ADDRESS__)
    // The display libraries SDL loads keep allocations for the life of the
    // process; a sanitizer build should not report them as our leaks.
    __lsan_disable();
#endif
    std::string error;
    const Vox1WindowTable* window = LoadWindowModule(module, error);
    if (window == nullptr) return NoWindow(error);

    Vox1WindowOpen open{};
    open.aspect43 = options.aspect43 ? 1 : 0;
    open.fullscreen = options.fullscreen ? 1 : 0;
    open.mute = options.mute ? 1 : 0;
    char why[512] = "";
    if (window->open(&open, why, sizeof why) != 0) return NoWindow(why);
    ProgramExit end;
    {
        WindowPresenter presenter(*window);
        end = RunRealTime(presenter, program);
    }
    window->close();
    std::fwrite(end.message.data(), 1, end.message.size(), stdout);
    if (!end.errorText.empty()) std::fputs(end.errorText.c_str(), stderr);
    return end.code;
}

const Vox1WindowTable* LoadWindowModule(const std::string& path, std::string& error)
{
    // Every symbol is bound now, so a missing library or symbol is said here
    // and not in the middle of the run. The module stays loaded to the end.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const std::string why = dlerror();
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
        error = "cannot load the window's module: " + std::string(dlerror());
        return nullptr;
    }
    const Vox1WindowTable* table = entry();
    if (table == nullptr || table->version != kWindowTableVersion) {
        error = "the window's module " + path + " speaks version " +
                std::to_string(table == nullptr ? 0 : table->version) + " of its table, this program " +
                std::to_string(kWindowTableVersion) + " (a module from another build)";
        return nullptr;
    }
    return table;
}
