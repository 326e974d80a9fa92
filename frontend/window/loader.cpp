// window_loader.cpp - opens the window's module when a window is shown.
//
// The module is looked for beside the program's own executable (the build
// tree) and then in the program's library folder, found from the
// executable's folder as it is installed (VOX1_WINDOW_MODULE_DIR, relative
// to it). Nothing from the environment or the current folder decides which
// file is loaded: where the executable's folder cannot be told, there is no
// window.
#include "frontend/window/window.h"

#include <dlfcn.h>
#include <sys/auxv.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kExitNoWindow = 2;

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The folder of the running executable, with its final slash; empty when
// it cannot be told. /proc names the file itself; without /proc (a
// container, a chroot) the name the kernel was asked to run (AT_EXECFN),
// made absolute: the program has not changed its folder since. Never a
// bare name, which dlopen would look for along LD_LIBRARY_PATH.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    std::string exe;
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        exe.assign(path, static_cast<size_t>(length));
    } else if (const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN)); name != nullptr && *name != '\0') {
        if (realpath(name, path) != nullptr) exe = path;
    }
    if (exe.empty() || exe[0] != '/') return {};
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

}  // namespace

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
    const std::string number = display.substr(1, display.find('.') == std::string::npos ? std::string::npos : display.find('.') - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return true;
    const std::string socketPath = "/tmp/.X11-unix/X" + number;
    return Answers(socketPath, false) || Answers(socketPath, true);
}

int RunInWindow(ProgramFn program, const WindowOptions& options)
{
    if (!WindowAvailable()) return NoWindow("no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set)");

    const std::string folder = ProgramFolder();
    if (folder.empty()) return NoWindow("cannot tell which folder the program is in, so not where its window's module is");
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
