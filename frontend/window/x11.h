// x11.h - the window's answer to X errors, in place of Xlib's, which
// print and exit() on the spot.
//
// An error the X server reports is written as one line and ends the program
// at the window host's next look, through the program's usual way out, with
// 129 as a hang-up does. A lost connection cannot go back into Xlib at all
// (Xlib ends the process once that handler returns): the handler says so in
// one line and ends the process with 129 at once. Nothing is left half done
// by that: the picture copy has no name until it is complete, and where the
// file system cannot make a nameless file, the program's last words (given
// here, async-signal-safe) remove its named temporary first.
#pragma once

#include <SDL.h>

// Called once the window is open (SDL installs its own while it opens one);
// does nothing when SDL is not on X.
void InstallDisplayErrorHandlers(void (*beforeExit)());
// Whether the X server has reported an error since; the host then ends.
bool DisplayFailed();
// After the window is closed, for a later run in the same process.
void ForgetDisplayFailure();

// The display connection's descriptor, to wait on: X's, or Wayland's
// (through the libwayland-client SDL loaded); -1 for any other driver.
int DisplayConnection(SDL_Window* window);
// Whether the display's library holds events it has read but SDL has not
// taken yet (Xlib's queue, or Wayland's default queue).
bool DisplayQueued();
// Sends what is waiting for the display before the program sleeps: Wayland
// buffers requests on the client's side, X flushes on its own.
void FlushDisplay();

// Asks the window manager which frame it will put around `window`, not yet
// shown (_NET_REQUEST_FRAME_EXTENTS), and waits a moment for the answer in
// _NET_FRAME_EXTENTS, which SDL then reads as the window's borders. Does
// nothing off X, or where no window manager answers such a request.
void AskFrameExtents(SDL_Window* window);

// A window destroyed by another program (xdotool windowclose, a desktop
// tool) is closed as by its close button. SDL does not report that: the X
// events come through as SDL_SYSWMEVENT (on X only) for NoteDestruction,
// and a request on the destroyed window, which may fail before the event
// is read, tells the error handler the same, quietly.
void WatchForDestruction(SDL_Window* window);
void NoteDestruction(const SDL_Event& event);
bool WindowDestroyed();
