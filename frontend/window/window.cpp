// window.cpp - the window's module: the table the program drives it through
// (module.h); the window itself, its scaling and fullscreen, are screen.cpp.
//
// The program sleeps in the table's sleep, which waits on the X connection
// itself, and pumps SDL's events only when the connection has something:
// an idle window reads nothing from the display; it also wakes for the
// program's own descriptor (its end signals' pipe). Closing the window (the
// window manager's close button or shortcut, or the window destroyed by
// another program) is an event the program ends with 0. An error the X
// server reports ends the program at the next look with 129 (x11.h).
#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "frontend/window/audio.h"
#include "frontend/window/keys.h"
#include "frontend/window/module.h"
#include "frontend/window/screen.h"
#include "frontend/window/x11.h"

namespace {

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// SDL falls back to drivers that show nothing (offscreen, dummy) when it
// finds no display; those only count when asked for by name.
bool InvisibleDriver(const char* name)
{
    return name != nullptr && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// The table's side of the module: one window at a time.
struct Module {
    WindowScreen screen;
    WindowSpeaker speaker;
    int displayFd = -1;   // the display's connection, waited on in sleep
    bool invisible = false;   // a driver that shows nothing: nothing comes from it
    int wakeFd = -1;   // the program's own, waited on in sleep too
    std::vector<PixelRect> changed;
    explicit Module(bool mute) : speaker(mute) { }
};
Module* module = nullptr;

int Open(const Vox1WindowOpen* options, char* error, int errorSize)
{
    const auto fail = [&](const std::string& why) {
        std::snprintf(error, static_cast<size_t>(errorSize), "%s", why.c_str());
        return 1;
    };
    // Only X11 when only an X display is named: no noise from a Wayland probe.
    if (!Set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // The end signals are the program's, not a quit event of SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window takes keys as scan codes and composes no text, but the
    // input method Xlib opens for SDL first parses the locale's whole
    // Compose table, thousands of lines and half the time to the first
    // frame. It parses an empty one instead, unless the user named one.
    const bool emptyCompose = !Set("XCOMPOSEFILE") && setenv("XCOMPOSEFILE", "/dev/null", 1) == 0;
    const int initialised = SDL_Init(SDL_INIT_VIDEO);
    if (emptyCompose) unsetenv("XCOMPOSEFILE");
    if (initialised != 0) return fail(std::string("cannot open a window here (") + SDL_GetError() + ")");
    if (!Set("SDL_VIDEODRIVER") && InvisibleDriver(SDL_GetCurrentVideoDriver())) {
        SDL_Quit();
        return fail("cannot open a window here (no display answers)");
    }
    // From the moment the display is open, so a server that goes away while
    // the window opens ends the program the same way; again once it is open,
    // over whatever SDL set meanwhile.
    InstallDisplayErrorHandlers(options->last_words);
    module = new Module(options->mute != 0);
    std::string why;
    if (!module->screen.Open(*options, why)) {
        delete module;
        module = nullptr;
        SDL_Quit();
        return fail(why);
    }
    InstallDisplayErrorHandlers(options->last_words);
    module->displayFd = DisplayConnection(module->screen.Window());
    module->invisible = InvisibleDriver(SDL_GetCurrentVideoDriver());
    module->wakeFd = options->wake_fd;
    WatchForDestruction(module->screen.Window());
    return 0;
}

void Present(const uint32_t* pixels, int width, int height, const int* rects, int count)
{
    module->changed.clear();
    for (int i = 0; i < count; ++i) {
        const int* r = rects + 4 * i;
        module->changed.push_back({r[0], r[1], r[2], r[3]});
    }
    module->screen.Present(pixels, width, height, module->changed);
}

// SDL reads the X connection only when it has something: events already in
// Xlib's queue, or bytes on the socket.
void PumpIfPending()
{
    if (module->displayFd < 0 || DisplayQueued()) {
        SDL_PumpEvents();
        return;
    }
    pollfd p{module->displayFd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) SDL_PumpEvents();
}

int Poll(Vox1WindowEvent* events, int capacity)
{
    if (DisplayFailed()) {
        events[0] = {kVox1DisplayGone, 0, 0, 0};
        return 1;
    }
    PumpIfPending();
    int count = 0;
    SDL_Event event;
    while (count < capacity && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (event.type) {
        case SDL_QUIT: events[count++] = {kVox1Close, 0, 0, 0}; break;
        case SDL_SYSWMEVENT: NoteDestruction(event); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) events[count++] = {kVox1Close, 0, 0, 0};
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                module->screen.Redraw();
            }
            if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                module->screen.NotePlacement();
            }
            break;
        case SDL_KEYDOWN:
            events[count++] = {kVox1Key, static_cast<int>(event.key.keysym.scancode), WindowModifierBits(event.key.keysym.mod),
                               event.key.repeat != 0 ? 1 : 0};
            break;
        default: break;
        }
    }
    // Destroyed from outside, whether its DestroyNotify came or a request
    // on it failed: as closed, and the last thing the program hears.
    if (WindowDestroyed()) {
        events[0] = {kVox1Close, 0, 0, 0};
        return 1;
    }
    return count;
}

// Waits on the display's connection and the program's descriptor; SDL
// reads the connection only at the next poll, and only when it has
// something. A driver without a connection to wait on (neither X nor
// Wayland, nor one that shows nothing) is waited on through SDL's own
// wait, a slice at a time, so the program's descriptor is still heard.
void Sleep(int ms)
{
    if (WindowDestroyed() || SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    if (module->displayFd >= 0 && DisplayQueued()) return;
    FlushDisplay();
    pollfd fds[2];
    int count = 0;
    if (module->wakeFd >= 0) fds[count++] = {module->wakeFd, POLLIN, 0};
    if (module->displayFd >= 0) fds[count++] = {module->displayFd, POLLIN, 0};
    if (module->displayFd >= 0 || module->invisible) {
        poll(fds, static_cast<nfds_t>(count), ms);
        return;
    }
    constexpr int kSliceMs = 10;
    for (int left = ms; ms < 0 || left > 0; left -= kSliceMs) {
        if (SDL_WaitEventTimeout(nullptr, ms < 0 ? kSliceMs : std::min(left, kSliceMs)) != 0) return;
        if (count > 0 && poll(fds, 1, 0) > 0) return;
    }
}

void Sound(int on) { module->speaker.Update(on != 0); }
void Fullscreen() { module->screen.ToggleFullscreen(); }
void Notice(const char* text) { module->screen.ShowNotice(text == nullptr ? "" : text); }

void Close()
{
    // A window destroyed from outside is not freed through SDL, which would
    // only send requests on a dead id; SDL's shutdown would too. The X
    // server frees what is left with the connection, when the process ends.
    const bool destroyed = WindowDestroyed();
    if (destroyed) module->screen.Abandon();
    delete module;
    module = nullptr;
    if (!destroyed) SDL_Quit();
    ForgetDisplayFailure();
}

int ReadBack(uint32_t* pixels, int capacity, int* width, int* height)
{
    Image image;
    if (!module->screen.ReadBack(image)) return 0;
    *width = image.width;
    *height = image.height;
    if (capacity >= image.width * image.height) std::memcpy(pixels, image.pixels.data(), image.pixels.size() * 4);
    return 1;
}

int OnSurface() { return module->screen.OnSurface() ? 1 : 0; }
void* Window() { return module->screen.Window(); }
void Placement(Vox1WindowPlacement* out)
{
    // What the desktop did last (maximised it, moved it) may not have been
    // read yet: the window as it is now.
    if (!WindowDestroyed()) SDL_PumpEvents();
    *out = module->screen.Placement();
}
void Overlay(const uint32_t* pixels, int width, int height) { module->screen.SetOverlay(pixels, width, height); }

int SoundCheck(char* error, int errorSize)
{
    const std::string why = module->speaker.Ready();
    if (why.empty()) return 0;
    std::snprintf(error, static_cast<size_t>(errorSize), "%s", why.c_str());
    return 1;
}

constexpr Vox1WindowTable kTable = {
    kWindowTableVersion, Open,   Present,   Poll,    Sleep,      Sound, Fullscreen, Notice, Close, ReadBack,
    OnSurface,           Window, Placement, Overlay, SoundCheck,
};

}   // namespace

extern "C" __attribute__((visibility("default"))) const Vox1WindowTable* vox1_window_table(void) { return &kTable; }
