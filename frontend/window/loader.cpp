// window_loader.cpp - opens the window's module when a window is shown.
//
// The module is looked for beside the program's own executable (the build
// tree) and then in the program's library folder, found from the
// executable's folder as it is installed (VOX1_WINDOW_MODULE_DIR, relative
// to it). Nothing from the environment or the current folder decides which
// file is loaded.
#include "frontend/window/window.h"
#include "platform/exit_status.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kExitNoWindow = kExitUsage;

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
    // Every symbol is bound now, so a missing library or symbol is said here
    // and not in the middle of the run. The module stays loaded to the end.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const std::string error = dlerror();
        if (error.find("libSDL2") != std::string::npos) {
            return NoWindow("the window needs SDL2 (Debian's libsdl2-2.0-0), which cannot be loaded here: " + error);
        }
        return NoWindow("cannot load the window's module: " + error);
    }
    auto* entry = reinterpret_cast<decltype(&vox1_window_run)>(dlsym(handle, kWindowEntryName));
    if (entry == nullptr) return NoWindow("cannot load the window's module: " + std::string(dlerror()));
    return entry(program, &options);
}
