// x11.cpp - X error handlers over SDL's and Xlib's. Xlib is reached
// through the copy SDL has loaded, so the program does not link it itself;
// kept apart because Xlib's header takes names like KeyCode and None.
#include "frontend/window/x11.h"
#include "base/exit_status.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

bool failed = false;
Display* display = nullptr;
int (*eventsQueued)(Display*, int) = nullptr;
bool windowGone = false;   // destroyed from outside: what SDL still asks of it fails, and does not matter
unsigned long ourWindow = 0;   // its X id
void (*lastWords)() = nullptr;

int OnXError(Display*, XErrorEvent* event)
{
    if (windowGone) return 0;
    // A request on our window that no longer exists: it was destroyed from
    // outside, before its DestroyNotify was read.
    if (ourWindow != 0 && event->resourceid == ourWindow
        && (event->error_code == BadWindow || event->error_code == BadDrawable)) {
        windowGone = true;
        return 0;
    }
    if (!failed) {
        // Straight to the descriptor: the module takes nothing from the
        // program, not even the C library's stderr it holds a copy of.
        dprintf(STDERR_FILENO, "vox1: the X display reported error %d on request %d\n", event->error_code, event->request_code);
    }
    failed = true;
    return 0;
}

[[noreturn]] int OnXIoError(Display*)
{
    static constexpr char kMessage[] = "vox1: the X display went away\n";
    (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    // No clean-up runs after this: the program's last words (a half-written
    // temporary removed) come now.
    if (lastWords != nullptr) lastWords();
    _exit(kExitHangUp);
}

}   // namespace

void InstallDisplayErrorHandlers(void (*beforeExit)())
{
    lastWords = beforeExit;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    using SetError = XErrorHandler (*)(XErrorHandler);
    using SetIoError = XIOErrorHandler (*)(XIOErrorHandler);
    if (auto set = reinterpret_cast<SetError>(dlsym(xlib, "XSetErrorHandler"))) set(OnXError);
    if (auto set = reinterpret_cast<SetIoError>(dlsym(xlib, "XSetIOErrorHandler"))) set(OnXIoError);
    dlclose(xlib);   // SDL keeps it loaded
}

bool DisplayFailed() { return failed; }

void ForgetDisplayFailure()
{
    failed = false;
    display = nullptr;
    windowGone = false;
    ourWindow = 0;
}

int DisplayConnection(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return -1;
    using ConnectionNumber = int (*)(Display*);
    const auto number = reinterpret_cast<ConnectionNumber>(dlsym(xlib, "XConnectionNumber"));
    eventsQueued = reinterpret_cast<int (*)(Display*, int)>(dlsym(xlib, "XEventsQueued"));
    dlclose(xlib);   // SDL keeps it loaded
    if (number == nullptr || eventsQueued == nullptr) return -1;
    display = info.info.x11.display;
    return number(display);
}

bool DisplayQueued() { return display != nullptr && eventsQueued(display, QueuedAlready) > 0; }

void WatchForDestruction(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    ourWindow = info.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void NoteDestruction(const SDL_Event& event)
{
    if (ourWindow == 0 || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr
        || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == ourWindow) windowGone = true;
}

bool WindowDestroyed() { return windowGone; }
