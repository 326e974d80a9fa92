// window.h - the SDL2 window front end.
#pragma once

#include "frontend/run.h"

struct WindowOptions {
    bool aspect43 = false;     // 4:3 as the monitor showed it, kept sharp, instead of whole multiples
    bool fullscreen = false;
    bool mute = false;         // no sound from the PC's speaker
};

// Whether a window can be opened here (built with SDL2, a display present).
bool WindowAvailable();

// Runs the program in a window and returns its exit code.
int RunInWindow(ProgramFn program, const WindowOptions& options);
