// x11.cpp - X error handlers over SDL's and Xlib's. Xlib is reached
// through the copy SDL has loaded, so the program does not link it itself;
// kept apart because Xlib's header takes names like KeyCode and None.
#include "frontend/window/x11.h"
#include "base/exit_status.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool failed = false;
Display* display = nullptr;
// Wayland's display, reached through the libwayland-client SDL loaded.
struct wl_display* wayland = nullptr;
int (*waylandFlush)(struct wl_display*) = nullptr;
int (*waylandPrepareRead)(struct wl_display*) = nullptr;
void (*waylandCancelRead)(struct wl_display*) = nullptr;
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
    wayland = nullptr;
    windowGone = false;
    ourWindow = 0;
}

namespace {

int WaylandConnection(const SDL_SysWMinfo& info)
{
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    void* client = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (client == nullptr) return -1;
    const auto fd = reinterpret_cast<int (*)(struct wl_display*)>(dlsym(client, "wl_display_get_fd"));
    waylandFlush = reinterpret_cast<int (*)(struct wl_display*)>(dlsym(client, "wl_display_flush"));
    waylandPrepareRead = reinterpret_cast<int (*)(struct wl_display*)>(dlsym(client, "wl_display_prepare_read"));
    waylandCancelRead = reinterpret_cast<void (*)(struct wl_display*)>(dlsym(client, "wl_display_cancel_read"));
    dlclose(client);   // SDL keeps it loaded
    if (fd == nullptr || waylandFlush == nullptr || waylandPrepareRead == nullptr || waylandCancelRead == nullptr
        || info.info.wl.display == nullptr) {
        return -1;
    }
    wayland = info.info.wl.display;
    return fd(wayland);
#else
    (void)info;
    return -1;
#endif
}

}   // namespace

void FlushDisplay()
{
    if (wayland != nullptr) waylandFlush(wayland);
}

int DisplayConnection(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND) return WaylandConnection(info);
#endif
    if (info.subsystem != SDL_SYSWM_X11) return -1;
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

bool DisplayQueued()
{
    if (wayland != nullptr) {
        // Reading may begin only with the default queue empty.
        if (waylandPrepareRead(wayland) != 0) return true;
        waylandCancelRead(wayland);
        return false;
    }
    return display != nullptr && eventsQueued(display, QueuedAlready) > 0;
}

namespace {

// Xlib's functions from the copy SDL loaded.
struct Xlib {
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*getProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                       unsigned char**)
        = nullptr;
    int (*free)(void*) = nullptr;
    int (*flush)(Display*) = nullptr;
    Window (*rootWindow)(Display*) = nullptr;

    bool Load()
    {
        void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (xlib == nullptr) return false;
        internAtom = reinterpret_cast<decltype(internAtom)>(dlsym(xlib, "XInternAtom"));
        sendEvent = reinterpret_cast<decltype(sendEvent)>(dlsym(xlib, "XSendEvent"));
        getProperty = reinterpret_cast<decltype(getProperty)>(dlsym(xlib, "XGetWindowProperty"));
        free = reinterpret_cast<decltype(free)>(dlsym(xlib, "XFree"));
        flush = reinterpret_cast<decltype(flush)>(dlsym(xlib, "XFlush"));
        rootWindow = reinterpret_cast<decltype(rootWindow)>(dlsym(xlib, "XDefaultRootWindow"));
        dlclose(xlib);   // SDL keeps it loaded
        return internAtom && sendEvent && getProperty && free && flush && rootWindow;
    }

    // The property's 32-bit items (longs, as Xlib hands them over).
    std::vector<long> Items(Display* d, Window w, Atom property, Atom type, long most) const
    {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> items;
        if (getProperty(d, w, property, 0, most, False, type, &actual, &format, &count, &after, &data) == Success && format == 32
            && data != nullptr) {
            const auto* values = reinterpret_cast<const long*>(data);
            items.assign(values, values + count);
        }
        if (data != nullptr) free(data);
        return items;
    }
};

}   // namespace

void AskFrameExtents(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Xlib x;
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !x.Load()) return;
    Display* d = info.info.x11.display;
    const Window ours = info.info.x11.window, root = x.rootWindow(d);
    // Only a window manager that says it answers is asked, so none is waited for in vain.
    const Atom request = x.internAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = x.internAtom(d, "_NET_FRAME_EXTENTS", False);
    const std::vector<long> supported = x.Items(d, root, x.internAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 4096);
    if (std::find(supported.begin(), supported.end(), static_cast<long>(request)) == supported.end()) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = ours;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    x.sendEvent(d, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
    x.flush(d);
    // Each look is a round trip; a window manager answers within a few
    // milliseconds, a busy one may take a frame or two.
    constexpr int kLooks = 100, kLookMs = 5;
    for (int look = 0; look < kLooks; ++look) {
        if (x.Items(d, ours, extents, XA_CARDINAL, 4).size() == 4) break;
        poll(nullptr, 0, kLookMs);
    }
    SDL_PumpEvents();   // SDL takes the borders from the property's change
}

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
